/*
 * Compares equal-length slices through EqualsIgnoreCase for prefix, suffix and search, and hashes
 * text by its upper-cased code units.
 */
#include "project/InvariantText.h"

namespace quorvale::utils {

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t IndexOfIgnoreCase(std::u16string_view text, std::u16string_view needle, std::size_t from) noexcept {
    if (needle.size() > text.size())
        return std::u16string_view::npos;
    // An empty needle matches at `from` itself, provided that lies within the text or at its end.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
        if (EqualsIgnoreCase(text.substr(i, needle.size()), needle))
            return i;
    return std::u16string_view::npos;
}

// Must fold case compatibly with EqualsIgnoreCase: keys that compare equal need equal hashes, or
// unordered containers miss them.
std::size_t HashIgnoreCase(std::u16string_view text) noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char16_t c : text) {
        h ^= text::ToUpperSimple(c);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace quorvale::utils
