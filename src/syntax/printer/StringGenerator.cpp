/*
 * Writes text as PHP string literals. The double-quoted form scans the text first and copies it
 * unchanged when nothing needs an escape, otherwise it goes through AppendAsPhpDoubleQuotedString,
 * which callers can also use alone to add to a string of their own. The single-quoted form escapes
 * only quotes and those backslashes that would otherwise be misread.
 */
#include "syntax/printer/StringGenerator.h"

#include "text/Exceptions.h"

namespace quorvale::php::syntax::printer {

namespace {
// Has to cover every character that AppendAsPhpDoubleQuotedString escapes. One missing here would
// be written raw whenever the text holds nothing else to escape.
bool NeedsDoubleQuotedEscape(char16_t c) noexcept {
    return c < 32 || c == u'"' || c == u'\\' || c == u'$';
}
} // namespace

void StringGenerator::AppendAsPhpDoubleQuotedString(std::u16string* result, std::u16string_view text) {
    if (!result)
        throw ArgumentNullException("result");
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    for (char16_t c : text) {
        switch (c) {
        case 0:
            result->append(u"\\0");
            break;
        case 9:
            result->append(u"\\t");
            break;
        case 10:
            result->append(u"\\n");
            break;
        case 11:
            result->append(u"\\v");
            break;
        case 12:
            result->append(u"\\f");
            break;
        case 13:
            result->append(u"\\r");
            break;
        case 27:
            result->append(u"\\e");
            break;
        case u'"':
            result->append(u"\\\"");
            break;
        // An unescaped dollar could start a variable inside the literal. As it is escaped each
        // time, a brace before it needs no escape of its own.
        case u'$':
            result->append(u"\\$");
            break;
        case u'\\':
            result->append(u"\\\\");
            break;
        default:
            if (c < 32) {
                // Both hex digits are written even for small values, because PHP reads at most two
                // and a following letter or digit then stays separate. 31 gives 31 >> 4 = 1 and 31
                // & 15 = 15, so \x1F.
                result->append(u"\\x");
                result->push_back(Hex[c >> 4]);
                result->push_back(Hex[c & 15]);
            } else {
                result->push_back(c);
            }
        }
    }
}

std::u16string StringGenerator::EscapeAsDoubleQuotedString(std::u16string_view text) {
    if (text.empty())
        return u"\"\"";
    std::u16string result;
    result.reserve(text.size() + 2);
    result.push_back(u'"');
    bool plain = true;
    for (char16_t c : text)
        if (NeedsDoubleQuotedEscape(c)) {
            plain = false;
            break;
        }
    if (plain)
        result.append(text);
    else
        AppendAsPhpDoubleQuotedString(&result, text);
    result.push_back(u'"');
    return result;
}

std::u16string StringGenerator::EscapeAsSingleQuotedString(std::u16string_view text) {
    if (text.empty())
        return u"''";
    std::u16string result;
    result.reserve(text.size() + 2);
    result.push_back(u'\'');
    if (text.find_first_of(u"'\\") == std::u16string_view::npos) {
        result.append(text);
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            if (c == u'\'') {
                result.append(u"\\'");
            } else if (c == u'\\') {
                // PHP keeps a backslash before any other character, so only one
                // that could pair with what follows is doubled.
                bool pairs = i + 1 == text.size() || text[i + 1] == u'\\' || text[i + 1] == u'\'';
                // A final backslash is doubled, or it would escape the closing quote; the one in
                // C:\dir stays single. For two backslashes before an x, the first is doubled and
                // the second kept, and PHP reads the three written as two.
                result.append(pairs ? u"\\\\" : u"\\");
            } else {
                result.push_back(c);
            }
        }
    }
    result.push_back(u'\'');
    return result;
}

} // namespace quorvale::php::syntax::printer
