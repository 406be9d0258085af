// A class declared in an open document whose method overrides are wanted.
#pragma once

#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol::custom {

struct ImplementOverridesParams {
    ::quorvale::languageserver::protocol::TextDocumentIdentifier document;
    ::quorvale::languageserver::protocol::Range range;
    /// The class's fully qualified name.
    std::optional<std::u16string> FQN;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("document", &ImplementOverridesParams::document),
                          rpc::Member("range", &ImplementOverridesParams::range),
                          rpc::Member("FQN", &ImplementOverridesParams::FQN)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom
