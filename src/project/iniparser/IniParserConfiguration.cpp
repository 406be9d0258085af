/*
 * Holds the characters of the INI dialect and the two patterns the parser uses. Each setter
 * rebuilds the pattern that depends on its value, so text and pattern change together.
 */
#include "project/iniparser/IniParserConfiguration.h"

#include "project/InvariantText.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <unicode/uchar.h>

namespace quorvale::iniparser {

namespace {

constexpr std::u16string_view kPatternSpecials = u"[]\\^$.|?*+()";

// Puts a backslash before pattern characters so that they match literally: "*" becomes "\*", while
// ";" stays as it is.
std::u16string Escape(std::u16string_view value) {
    std::u16string escaped;
    for (char16_t c : value) {
        if (kPatternSpecials.find(c) != std::u16string_view::npos)
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

IniParserConfiguration::IniParserConfiguration() {
    // Comes before the section delimiters because their check looks into the comment string.
    SetCommentString(u";");
    SetSectionStartChar(u'[');
    SetSectionEndChar(u']');
    KeyValueAssigmentChar = u'=';
    AssigmentSpacer = u" ";
    NewLineStr = u"\r\n";
}

char16_t IniParserConfiguration::CommentChar() const {
    if (commentString_.empty())
        throw IndexOutOfRangeException();
    return commentString_[0];
}

void IniParserConfiguration::SetCommentChar(char16_t value) {
    SetCommentString(std::u16string(1, value));
}

void IniParserConfiguration::SetCommentString(const std::u16string& value) {
    std::u16string escaped = Escape(value);
    // For ";" the pattern is "^;(.*)". It is built before either field changes, so a failure here
    // leaves both old values in place.
    commentRegex_ = std::make_shared<const utils::Regex>(u"^" + escaped + u"(.*)");
    commentString_ = std::move(escaped);
}

// Compares with the comment string and assignment character as they are at this moment; changing
// those later does not repeat the check.
void IniParserConfiguration::CheckSectionChar(char16_t value) const {
    bool refused = u_charType(value) == U_CONTROL_CHAR || utils::IsWhiteSpace(value) ||
                   commentString_.find(value) != std::u16string::npos || value == KeyValueAssigmentChar;
    if (refused)
        throw ArgumentException("", "Invalid character for section delimiter: '" +
                                        text::Utf16ToUtf8(std::u16string_view(&value, 1)));
}

void IniParserConfiguration::SetSectionStartChar(char16_t value) {
    // Checked first, so a refused character leaves the delimiter and its pattern untouched.
    CheckSectionChar(value);
    sectionStartChar_ = value;
    RebuildSectionRegex();
}

void IniParserConfiguration::SetSectionEndChar(char16_t value) {
    CheckSectionChar(value);
    sectionEndChar_ = value;
    RebuildSectionRegex();
}

void IniParserConfiguration::RebuildSectionRegex() {
    // Word characters and digits are spelled out as Unicode categories: the
    // engine's own \w would also take other numerals.
    auto delimiter = [](char16_t c) {
        std::u16string text;
        // A delimiter of zero adds nothing to the pattern.
        if (c == 0)
            return text;
        if (kPatternSpecials.find(c) != std::u16string_view::npos)
            text += u'\\';
        text += c;
        return text;
    };
    // The name needs at least one character, so "[]" is no header. A space counts as one: "[ ]"
    // matches, and the parser then refuses its empty name. The end anchor rejects "[a]b".
    std::u16string pattern = u"^(\\s*?)" + delimiter(sectionStartChar_) +
                             u"{1}\\s*[\\p{L}\\p{P}\\p{M}_\\\"\\'\\{\\}\\#\\+\\;\\*\\%\\(\\)\\=\\?\\&\\$\\,\\:\\/"
                             u"\\.\\-\\p{Mn}\\p{Nd}\\p{Pc}\\s\\\\\\~]+\\s*" +
                             delimiter(sectionEndChar_) + u"(\\s*?)$";
    sectionRegex_ = std::make_shared<const utils::Regex>(pattern);
}

} // namespace quorvale::iniparser
