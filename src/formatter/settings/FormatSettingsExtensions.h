// Indentation arithmetic over the TabSize and InsertSpaces settings, and the
// tab and space strings it writes.
#pragma once

#include "formatter/settings/IFormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::formatter::settings {

class FormatSettingsExtensions {
public:
    /// Over the leading spaces and tabs: tabs + spaces / size, where size is
    /// TabSize (1 below 2); `remainder` gets spaces % size.
    static int32_t CountIndent(IFormatSettings& settings, std::u16string_view text, int32_t& remainder);
    /// The width of the leading spaces and tabs, a tab counting TabSize.
    static int32_t CountLeadingWhitespaceSize(IFormatSettings& settings, std::u16string_view text);
    /// `count` tabs; a negative count fails naming "tabs".
    static std::u16string TabString(int32_t count);
    /// `count` spaces; a negative count fails naming "spaces".
    static std::u16string SpaceString(int32_t count);
    /// extra + levels * size columns: spaces, or tabs of `size` columns and
    /// spaces for the rest. A size below 1 counts as 1 for the tabs.
    static std::u16string IndentationString(int32_t levels, int32_t extra, bool insertSpaces, int32_t size);
    /// `levels` levels of TabSize columns; "" for 0 levels or TabSize <= 0.
    /// Fails naming "levels" when negative.
    static std::u16string GetIndentationString(IFormatSettings* settings, int32_t levels);
};

} // namespace quorvale::php::formatter::settings
