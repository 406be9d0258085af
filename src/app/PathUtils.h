#pragma once

#include <string>
#include <string_view>

namespace quorvale::php::languageserver {

struct PathUtils {
    /// True and the final target's full path when `path` is a symbolic link
    /// whose target (all links followed) is an existing folder; false on
    /// anything else, failures included.
    static bool TryResolveLinkTarget(std::u16string_view path, std::u16string& target);
};

} // namespace quorvale::php::languageserver
