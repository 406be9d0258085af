// A symbol of the workspace in the flat form, with its location.
#pragma once

#include "protocol/Location.h"
#include "protocol/SymbolKind.h"
#include "protocol/SymbolTag.h"
#include "support/IJsonSerializable.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct SymbolInformation final : jsonrpc::IJsonSerializable {
    std::optional<std::u16string> Name;
    // Value-initialised to 0, which no SymbolKind enumerator has, so whoever builds a symbol must
    // set it.
    SymbolKind Kind{};
    // The type is qualified because the member takes the same name and hides it within the class.
    protocol::Location Location;
    std::optional<std::u16string> ContainerName;
    std::optional<std::vector<SymbolTag>> Tags;

    SymbolInformation() = default;
    SymbolInformation(const SymbolInformation&) = default;
    // Spelled out because the declared destructor below would otherwise suppress the implicit
    // moves. Being noexcept also lets a growing std::vector move its symbols instead of copying
    // them.
    SymbolInformation(SymbolInformation&&) noexcept = default;
    SymbolInformation& operator=(const SymbolInformation&) = default;
    SymbolInformation& operator=(SymbolInformation&&) noexcept = default;
    ~SymbolInformation() = default;

    /// {"name","kind","location","containerName"[,"tags"]}: the texts as null
    /// when missing, "tags" only when there is one.
    void Serialize(jsonrpc::JsonWriter& writer) const override;

    // Names the same five keys that Serialize writes by hand, so a key added or renamed in one
    // place has to be changed in the other.
    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("name", &SymbolInformation::Name),
                          jsonrpc::Member("kind", &SymbolInformation::Kind),
                          jsonrpc::Member("location", &SymbolInformation::Location),
                          jsonrpc::Member("containerName", &SymbolInformation::ContainerName),
                          jsonrpc::Member("tags", &SymbolInformation::Tags)};
    }
};

} // namespace quorvale::languageserver::protocol
