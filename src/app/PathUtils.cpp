/*
 * Resolves a symbolic link to the folder at its end; a failed file-system query gives false and
 * leaves the target untouched.
 */
#include "app/PathUtils.h"

#include "text/Utf.h"

#include <filesystem>

namespace quorvale::php::languageserver {

bool PathUtils::TryResolveLinkTarget(std::u16string_view path, std::u16string& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path link(text::Utf16ToUtf8(path));
    // symlink_status inspects the link itself, where status would follow it and never report a
    // link.
    if (!fs::is_symlink(fs::symlink_status(link, error)) || error)
        return false;
    fs::path resolved = fs::canonical(link, error);
    if (error || !fs::is_directory(resolved, error) || error)
        return false;
    target = text::Utf8ToUtf16(resolved.string());
    return true;
}

} // namespace quorvale::php::languageserver
