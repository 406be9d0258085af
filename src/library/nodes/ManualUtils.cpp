/*
 * Turns a declaration name into the spelling that manual page names use, in one pass over its
 * characters.
 */
#include "library/nodes/ManualUtils.h"

#include "text/Unicode.h"

namespace quorvale::php::library {

std::optional<std::u16string> ManualUtils::F1HelpNormalizeName(std::optional<std::u16string_view> name) {
    if (!name)
        return std::nullopt;
    std::u16string_view text = *name;
    // One prefix at most is dropped: "__construct" gives "construct", "array_map" gives
    // "array-map".
    if (text.starts_with(u"__"))
        text.remove_prefix(2);
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text)
        result.push_back(c == u'_' || c == u'\\' ? u'-' : text::ToLowerSimple(c));
    return result;
}

} // namespace quorvale::php::library
