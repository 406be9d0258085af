// A source of formatting setting values. A source may answer that a setting
// is not set, so that its parent or the definition's default applies.
#pragma once

#include "formatter/settings/IFormatSettingDefinition.h"
#include "formatter/settings/SettingValue.h"

#include <string_view>

namespace quorvale::php::formatter::settings {

class IFormatCodeActions;

class IFormatSettings {
public:
    virtual ~IFormatSettings() = default;

    /// The value stored for `name` (compared ignoring case), here or below.
    virtual bool TryGetSettingValue(std::u16string_view name, SettingValue& value) = 0;
    virtual bool RemoveSettingValue(std::u16string_view name) = 0;
    virtual void SetSettingValue(std::u16string_view name, SettingValue value) = 0;

    /// The same as asking by the definition's name; sources override it to
    /// skip the name lookup.
    virtual bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
        return TryGetSettingValue(setting.Name(), value);
    }
    virtual void SetSettingValue(const IFormatSettingDefinition& setting, SettingValue value) {
        SetSettingValue(setting.Name(), value);
    }

    /// The code-action side of this source, when it has one.
    virtual IFormatCodeActions* CodeActions() noexcept { return nullptr; }
};

} // namespace quorvale::php::formatter::settings
