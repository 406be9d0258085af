// The editor's indentation preferences.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>

namespace quorvale::php::languageserver::protocol::custom {

struct EditorOptions {
    bool InsertSpaces = false;
    int32_t TabSize = 0;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("insertSpaces", &EditorOptions::InsertSpaces),
                          rpc::Member("tabSize", &EditorOptions::TabSize)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom
