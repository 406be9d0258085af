// What a file rename does when the target exists.
#pragma once

#include "support/JsonMember.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct RenameFileOptions {
    std::optional<bool> overwrite;
    std::optional<bool> ignoreIfExists;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("overwrite", &RenameFileOptions::overwrite),
                          jsonrpc::Member("ignoreIfExists", &RenameFileOptions::ignoreIfExists)};
    }
};

} // namespace quorvale::languageserver::protocol
