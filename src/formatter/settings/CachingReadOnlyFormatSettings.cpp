/*
 * Answers reads from an array slot per known setting, indexed by ordinal, or from a map for other
 * spellings, and asks the wrapped source only on the first read. Misses are kept like hits.
 * Removal and code-action questions bypass both stores and go to the source each time.
 */
#include "formatter/settings/CachingReadOnlyFormatSettings.h"

#include "formatter/settings/FormatSettingsProvider.h"
#include "text/Exceptions.h"

namespace quorvale::php::formatter::settings {

CachingReadOnlyFormatSettings::CachingReadOnlyFormatSettings(std::shared_ptr<IFormatSettings> settings)
    : settings_(std::move(settings)) {
    // Tests the member because the parameter has already been moved from.
    if (!settings_)
        throw ArgumentNullException("settings");
}

// The pointer leads into the slot itself, so it holds for as long as this object lives.
const SettingValue* CachingReadOnlyFormatSettings::Find(const IFormatSettingDefinition& setting) {
    // The ordinal is not range-checked here; it must lie below KnownSettings::Count.
    Slot& slot = slots_[static_cast<std::size_t>(setting.Ordinal())];
    // The state is assigned after the source returns, so a source that throws leaves the slot
    // Unasked and the next read asks again.
    if (slot.State == SlotState::Unasked)
        slot.State = settings_->TryGetSettingValue(setting, slot.Value) ? SlotState::Found : SlotState::Missing;
    return slot.State == SlotState::Found ? &slot.Value : nullptr;
}

bool CachingReadOnlyFormatSettings::TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
    const SettingValue* found = Find(setting);
    if (found == nullptr)
        return false;
    value = *found;
    return true;
}

bool CachingReadOnlyFormatSettings::TryGetSettingValue(std::u16string_view name, SettingValue& value) {
    if (name.empty())
        return false;
    // Only the exact spelling shares the definition's slot: a source may read
    // another spelling differently (the .editorconfig source's "NewLine").
    const IFormatSettingDefinition* setting = FormatSettingsProvider::FindDefinition(name);
    if (setting != nullptr && setting->Name() == name)
        return TryGetSettingValue(*setting, value);
    // Keys are case-sensitive, so two spellings of one name get separate entries.
    auto it = others_.find(std::u16string(name));
    if (it == others_.end()) {
        Answer answer;
        answer.Found = settings_->TryGetSettingValue(name, answer.Value);
        it = others_.emplace(std::u16string(name), answer).first;
    }
    if (it->second.Found)
        value = it->second.Value;
    return it->second.Found;
}

bool CachingReadOnlyFormatSettings::RemoveSettingValue(std::u16string_view name) {
    return settings_->RemoveSettingValue(name);
}

void CachingReadOnlyFormatSettings::SetSettingValue(std::u16string_view, SettingValue) {
    throw NotSupportedException();
}

bool CachingReadOnlyFormatSettings::IsRecommendedCodeAction(std::u16string_view name) {
    IFormatCodeActions* actions = settings_->CodeActions();
    return actions != nullptr && actions->IsRecommendedCodeAction(name);
}

} // namespace quorvale::php::formatter::settings
