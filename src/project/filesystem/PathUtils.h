// Path text helpers for the project readers. Paths are model text (UTF-16);
// both "\" and "/" count as separators, as in paths that editors send.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::utils::filesystem {

bool IsDirectorySeparator(char16_t c) noexcept;
/// The absolute, normalised form of `path` ("." and ".." resolved, no
/// repeated separators), relative to the current folder when not absolute.
std::u16string GetFullPath(std::u16string_view path);
/// The folder part of `path`, or none for a root or a bare name.
std::optional<std::u16string> GetDirectoryName(std::u16string_view path);
/// `folder` and `name` joined with "/".
std::u16string Combine(std::u16string_view folder, std::u16string_view name);
std::u16string_view TrimEndSeparators(std::u16string_view path) noexcept;

} // namespace quorvale::utils::filesystem
