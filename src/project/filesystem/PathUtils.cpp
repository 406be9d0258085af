/*
 * Splits, joins and normalises path text and keeps no state. GetFullPath alone asks the system,
 * for the current folder, and goes through UTF-8 to do so.
 */
#include "project/filesystem/PathUtils.h"

#include "text/Utf.h"

#include <filesystem>

namespace quorvale::utils::filesystem {

bool IsDirectorySeparator(char16_t c) noexcept {
    return c == u'\\' || c == u'/';
}

std::u16string GetFullPath(std::u16string_view path) {
    std::filesystem::path p(text::Utf16ToUtf8(path));
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(p, ec);
    // When no absolute form can be had, the path as given is normalised instead and the failure is
    // not reported.
    if (ec)
        absolute = p;
    std::u16string full = text::Utf8ToUtf16(absolute.lexically_normal().string());
    // Normalising keeps a final separator, so "/a/b/" is cut to "/a/b"; the size test leaves the
    // root "/" whole.
    while (full.size() > 1 && IsDirectorySeparator(full.back()))
        full.pop_back();
    return full;
}

std::optional<std::u16string> GetDirectoryName(std::u16string_view path) {
    path = TrimEndSeparators(path);
    std::size_t i = path.size();
    while (i > 0 && !IsDirectorySeparator(path[i - 1]))
        --i;
    if (i == 0)
        return std::nullopt;
    std::u16string_view folder = path.substr(0, i);
    std::u16string_view trimmed = TrimEndSeparators(folder);
    // For "/a" the folder part "/" trims to nothing, so its first character is returned as the
    // root.
    if (trimmed.empty())
        return path.size() > i ? std::optional<std::u16string>(std::u16string(folder.substr(0, 1))) : std::nullopt;
    return std::u16string(trimmed);
}

std::u16string Combine(std::u16string_view folder, std::u16string_view name) {
    std::u16string joined(folder);
    if (!joined.empty() && !IsDirectorySeparator(joined.back()))
        joined += u'/';
    joined += name;
    return joined;
}

std::u16string_view TrimEndSeparators(std::u16string_view path) noexcept {
    while (!path.empty() && IsDirectorySeparator(path.back()))
        path.remove_suffix(1);
    return path;
}

} // namespace quorvale::utils::filesystem
