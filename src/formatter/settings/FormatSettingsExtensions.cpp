/*
 * Measures the leading whitespace of a text and builds the strings that indent a line. Both
 * measuring methods stop at the first character that is neither a space nor a tab, and take the
 * tab size from the settings passed in. GetIndentationString checks its arguments, reads the
 * settings and leaves the arithmetic to IndentationString.
 */
#include "formatter/settings/FormatSettingsExtensions.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::formatter::settings {

int32_t FormatSettingsExtensions::CountIndent(IFormatSettings& settings, std::u16string_view text, int32_t& remainder) {
    int32_t spaces = 0;
    int32_t tabs = 0;
    for (char16_t c : text) {
        if (c == u' ')
            ++spaces;
        else if (c == u'\t')
            ++tabs;
        else
            break;
    }
    int32_t size = FormatSettingExtensions2::GetSettingValue(settings, KnownSettings::TabSize);
    // Keeps the division below valid for sizes of 0 or less. With size 4, two tabs and five spaces
    // give 2 + 5 / 4 = 3 and a remainder of 1.
    if (size < 2)
        size = 1;
    remainder = spaces % size;
    return tabs + spaces / size;
}

int32_t FormatSettingsExtensions::CountLeadingWhitespaceSize(IFormatSettings& settings, std::u16string_view text) {
    const int32_t tabSize = FormatSettingExtensions2::GetSettingValue(settings, KnownSettings::TabSize);
    int32_t width = 0;
    for (char16_t c : text) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += tabSize;
        else
            break;
    }
    return width;
}

std::u16string FormatSettingsExtensions::TabString(int32_t count) {
    // Checked before the cast, which would turn -1 into a huge length.
    if (count < 0)
        throw ArgumentOutOfRangeException("tabs");
    return std::u16string(static_cast<std::size_t>(count), u'\t');
}

std::u16string FormatSettingsExtensions::SpaceString(int32_t count) {
    if (count < 0)
        throw ArgumentOutOfRangeException("spaces");
    return std::u16string(static_cast<std::size_t>(count), u' ');
}

std::u16string FormatSettingsExtensions::IndentationString(int32_t levels, int32_t extra, bool insertSpaces,
                                                           int32_t size) {
    // Computed in 64 bits because levels * size can exceed 32. A negative `extra` may bring the
    // total to 0 or below, which gives an empty string.
    const int64_t total = static_cast<int64_t>(extra) + static_cast<int64_t>(levels) * size;
    if (total <= 0)
        return {};
    if (insertSpaces)
        return std::u16string(static_cast<std::size_t>(total), u' ');
    // A tab size of 0 (".editorconfig" may say so) must not divide by zero.
    const int64_t tabWidth = std::max<int64_t>(size, 1);
    // Two levels of size 4 with 3 extra make 11 columns: two tabs and three spaces.
    std::u16string text(static_cast<std::size_t>(total / tabWidth), u'\t');
    text.append(static_cast<std::size_t>(total % tabWidth), u' ');
    return text;
}

std::u16string FormatSettingsExtensions::GetIndentationString(IFormatSettings* settings, int32_t levels) {
    if (settings == nullptr)
        throw ArgumentNullException("settings");
    if (levels < 0)
        throw ArgumentOutOfRangeException("levels");
    const int32_t tabSize = FormatSettingExtensions2::GetSettingValue(*settings, KnownSettings::TabSize);
    if (levels == 0 || tabSize <= 0)
        return {};
    const bool insertSpaces = FormatSettingExtensions2::GetSettingValue(*settings, KnownSettings::InsertSpaces);
    return IndentationString(levels, 0, insertSpaces, tabSize);
}

} // namespace quorvale::php::formatter::settings
