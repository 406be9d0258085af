// Two sources read as one: the first, then the second.
#pragma once

#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"

#include <memory>

namespace quorvale::php::formatter::settings {

class MergedFormatSettings final : public IFormatSettings, public IFormatCodeActions {
public:
    /// Both are required (argument errors naming "settings", then "other").
    MergedFormatSettings(std::shared_ptr<IFormatSettings> settings, std::shared_ptr<IFormatSettings> other);

    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override;
    bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) override;
    /// Removes from the first, and only when nothing was removed there, from the second.
    bool RemoveSettingValue(std::u16string_view name) override;
    /// Writes to the first.
    void SetSettingValue(std::u16string_view name, SettingValue value) override;
    using IFormatSettings::SetSettingValue;
    /// True when either recommends it.
    bool IsRecommendedCodeAction(std::u16string_view name) override;
    IFormatCodeActions* CodeActions() noexcept override { return this; }

private:
    std::shared_ptr<IFormatSettings> first_;
    std::shared_ptr<IFormatSettings> second_;
};

} // namespace quorvale::php::formatter::settings
