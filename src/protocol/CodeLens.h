// A command shown above a declaration. Its "data" is the server's own
// record, sent back by the editor to resolve the lens.
#pragma once

#include "protocol/Command.h"
#include "protocol/Range.h"
#include "syntax/NodeKind.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct CodeLens {
    enum class CodeLensCommand : int32_t {
        None = 0,
        References = 1,
        BaseImplementation = 2,
        Implementations = 3,
        TraitUses = 4,
    };

    struct Data {
        /// The document the lens belongs to.
        std::optional<std::u16string> uri;
        CodeLensCommand codeLensCmd = CodeLensCommand::None;
        protocol::NodeKind nodeKind = protocol::NodeKind::Unknown;
        std::optional<std::u16string> elementName;
        /// For a type member: the containing type's name.
        std::optional<std::u16string> containingType;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("uri", &Data::uri), jsonrpc::Member("codeLensCmd", &Data::codeLensCmd),
                              jsonrpc::Member("nodeKind", &Data::nodeKind),
                              jsonrpc::Member("elementName", &Data::elementName),
                              jsonrpc::Member("containingType", &Data::containingType)};
        }
    };

    Range range;
    std::optional<Command> command;
    std::optional<Data> data;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("range", &CodeLens::range), jsonrpc::Member("command", &CodeLens::command),
                          jsonrpc::Member("data", &CodeLens::data)};
    }
};

} // namespace quorvale::languageserver::protocol
