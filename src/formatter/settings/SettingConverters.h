// Reading a setting's value from text (.editorconfig values) with the
// converter of the setting's value type.
#pragma once

#include "formatter/settings/IFormatSettingDefinition.h"

#include <string_view>

namespace quorvale::php::formatter::settings {

class SettingConverters {
public:
    /// False when the text gives no value of the setting's type (an optional
    /// int or an enumeration member that does not parse); a bool or an int
    /// always converts (to false or 0 when the text is no such value).
    static bool TryConvert(FormatValueType type, std::u16string_view text, SettingValue& value);
};

} // namespace quorvale::php::formatter::settings
