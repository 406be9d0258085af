/*
 * Rewrites a type written with the keyword parent into one that names the actual parent class, by
 * scanning the written text word by word.
 */
#include "types/QualifiedNameSpec.h"

#include "text/Unicode.h"

#include <string>
#include <string_view>

namespace quorvale::php::nodes::typeref {

namespace {

constexpr std::u16string_view ParentWord = u"parent";

bool IsWordSeparator(char16_t c) noexcept {
    return c == u' ' || c == u',' || c == u'<' || c == u'>' || c == u'|';
}

} // namespace

QualifiedNameSpec QualifiedNameSpec::ReplaceParent(const syntax::QualifiedName& parentName) const {
    if (!name_.IsSimpleName() || !name_.IsParentClassName())
        return *this;
    std::u16string_view source = written_.Text();
    // The leading backslash marks the name as fully qualified. With parent class Base,
    // "parent<int|parent>" becomes "\Base<int|\Base>".
    std::u16string replacement = u"\\" + parentName.ToString();
    std::u16string result;
    result.reserve(source.size() + replacement.size());
    std::size_t i = 0;
    while (i < source.size()) {
        // Copy separators as they are; look at each word as a whole.
        if (IsWordSeparator(source[i])) {
            result.push_back(source[i++]);
            continue;
        }
        std::size_t end = i;
        // The word runs up to the next separator or the end, so "parents" is compared whole and
        // stays unchanged. At least one character is consumed, which keeps the outer loop moving.
        while (end < source.size() && !IsWordSeparator(source[end]))
            ++end;
        std::u16string_view word = source.substr(i, end - i);
        if (text::EqualsIgnoreCase(word, ParentWord))
            result += replacement;
        else
            result += word;
        i = end;
    }
    return QualifiedNameSpec(parentName, TypeSpec(std::u16string_view(result)));
}

} // namespace quorvale::php::nodes::typeref
