// The one comparison of file paths in the project model: it keys the node
// store of a project, the per-file table caches and the sources of dynamic
// properties. It follows the file system: on Linux two paths are the same file
// only when they are equal character by character (A.php and a.php are two
// files), except that "\" and "/" both separate folders, since editors and
// archives write either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvale::php::nodes::project {

class FilePathComparer {
public:
    /// Letter case distinguishes files on this file system.
    static constexpr bool IgnoreCase = false;

    static constexpr char16_t Normalize(char16_t c) noexcept {
        if (c == u'\\')
            return u'/';
        if constexpr (IgnoreCase)
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
        return c;
    }

    static bool Equals(std::u16string_view a, std::u16string_view b) noexcept {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Normalize(a[i]) != Normalize(b[i]))
                return false;
        return true;
    }

    /// Agrees with `Equals` (FNV-1a over the normalised characters).
    static std::size_t Hash(std::u16string_view path) noexcept {
        uint64_t h = 14695981039346656037ull;
        for (char16_t c : path) {
            h ^= static_cast<uint64_t>(Normalize(c));
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }

    /// `path` is `directory` itself or lies below it: it starts with the
    /// directory (trailing separators of the directory ignored) and either
    /// ends there or continues with a separator. src2/a.php is not in src.
    static bool IsInDirectory(std::u16string_view path, std::u16string_view directory) noexcept {
        while (!directory.empty() && (directory.back() == u'/' || directory.back() == u'\\'))
            directory.remove_suffix(1);
        if (path.size() < directory.size() || !Equals(path.substr(0, directory.size()), directory))
            return false;
        return path.size() == directory.size() || path[directory.size()] == u'/' || path[directory.size()] == u'\\';
    }

    /// Transparent hash and equality for unordered containers keyed by paths.
    struct HashFn {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view path) const noexcept { return Hash(path); }
    };
    struct EqualFn {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return Equals(a, b); }
    };
};

} // namespace quorvale::php::nodes::project
