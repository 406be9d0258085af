/*
 * Turns token types and tokens into readable text; the string form of a token puts the type name
 * from the lookup in front of the span.
 */
#include "blade/BladeToken.h"

namespace quorvale::php::blade {

// ContentTextClose has no case because it shares the value 9 with TextClose; a second label for 9
// would not compile. The returned views refer to string literals, so they never dangle.
std::u16string_view BladeTokenTypeName(BladeTokenType type) noexcept {
    switch (type) {
    case BladeTokenType::EOL:
        return u"EOL";
    case BladeTokenType::HTML:
        return u"HTML";
    case BladeTokenType::Tag:
        return u"Tag";
    case BladeTokenType::At:
        return u"At";
    case BladeTokenType::Attribute:
        return u"Attribute";
    case BladeTokenType::TextOpen:
        return u"TextOpen";
    case BladeTokenType::TextClose:
        return u"TextClose";
    case BladeTokenType::EscapedTextOpen:
        return u"EscapedTextOpen";
    case BladeTokenType::EscapedTextClose:
        return u"EscapedTextClose";
    case BladeTokenType::RawTextOpen:
        return u"RawTextOpen";
    case BladeTokenType::RawTextClose:
        return u"RawTextClose";
    case BladeTokenType::ContentTextOpen:
        return u"ContentTextOpen";
    case BladeTokenType::CommentOpen:
        return u"CommentOpen";
    case BladeTokenType::CommentClose:
        return u"CommentClose";
    case BladeTokenType::PhpOpen:
        return u"PhpOpen";
    case BladeTokenType::PhpClose:
        return u"PhpClose";
    }
    // Reached by a number without an enumerator, such as 5.
    return u"";
}

// Argument is left out, so two unequal tokens can print the same text.
std::u16string BladeToken::ToString() const {
    std::u16string result = u"[";
    result += BladeTokenTypeName(Type);
    result += u"] (";
    result += Span.ToString();
    result += u")";
    return result;
}

} // namespace quorvale::php::blade
