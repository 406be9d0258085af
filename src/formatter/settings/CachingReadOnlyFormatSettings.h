// The settings of one formatting run: every answer of the wrapped source is
// asked once and kept. The composers read settings for every token, so a read
// by definition is an array index: no lock, no allocation.
//
// Threads: belongs to one run on one thread and takes no lock; the wrapped
// source may be shared and guards itself.
#pragma once

#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/settings/KnownSettings.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

namespace quorvale::php::formatter::settings {

class CachingReadOnlyFormatSettings final : public IFormatSettings, public IFormatCodeActions {
public:
    /// `settings` is required (argument error naming "settings").
    explicit CachingReadOnlyFormatSettings(std::shared_ptr<IFormatSettings> settings);

    /// The empty name gives false.
    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override;
    bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) override;
    /// Passes through to the wrapped source.
    bool RemoveSettingValue(std::u16string_view name) override;
    /// Fails with `NotSupportedException`.
    void SetSettingValue(std::u16string_view name, SettingValue value) override;
    using IFormatSettings::SetSettingValue;
    bool IsRecommendedCodeAction(std::u16string_view name) override;
    IFormatCodeActions* CodeActions() noexcept override { return this; }

    /// The cached value of a known setting, or nullptr when it is not set.
    const SettingValue* Find(const IFormatSettingDefinition& setting);

private:
    enum class SlotState : uint8_t { Unasked, Found, Missing };
    struct Slot {
        SlotState State = SlotState::Unasked;
        SettingValue Value;
    };
    struct Answer {
        bool Found = false;
        SettingValue Value;
    };

    std::shared_ptr<IFormatSettings> settings_;
    std::array<Slot, KnownSettings::Count> slots_;
    std::unordered_map<std::u16string, Answer> others_;
};

} // namespace quorvale::php::formatter::settings
