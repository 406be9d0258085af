// A symbol of one document in the hierarchical form.
#pragma once

#include "protocol/Range.h"
#include "protocol/SymbolKind.h"
#include "protocol/SymbolTag.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

// Forms a tree through the children member, so a class can hold its methods. The nested vector
// works because std::vector accepts an element type that is still incomplete here.
struct DocumentSymbol {
    std::optional<std::u16string> name;
    SymbolKind kind{};
    std::optional<std::vector<SymbolTag>> Tags;
    std::optional<std::u16string> detail;
    // Covers the whole symbol, body included, while selectionRange covers the part to select, such
    // as the name. The protocol requires selectionRange to lie inside range.
    Range range;
    Range selectionRange;
    /// Written when present, even empty.
    std::optional<std::vector<DocumentSymbol>> children;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("name", &DocumentSymbol::name),
                          jsonrpc::Member("kind", &DocumentSymbol::kind),
                          jsonrpc::Member("tags", &DocumentSymbol::Tags),
                          jsonrpc::Member("detail", &DocumentSymbol::detail),
                          jsonrpc::Member("range", &DocumentSymbol::range),
                          jsonrpc::Member("selectionRange", &DocumentSymbol::selectionRange),
                          jsonrpc::Member("children", &DocumentSymbol::children)};
    }
};

} // namespace quorvale::languageserver::protocol
