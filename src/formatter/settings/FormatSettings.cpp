/*
 * Holds one layer of settings and answers reads through a chain of such layers. A name is first
 * resolved to its definition: a known setting lives in the slot of its ordinal, any other name in
 * the map. A read copies the own value under the shared lock, lets go of the lock, asks the parent
 * if nothing was found, and last applies this layer's language filter. Setting writes and removals
 * check the read-only flag and take the lock exclusively.
 */
#include "formatter/settings/FormatSettings.h"

#include "formatter/settings/FormatSettingsProvider.h"
#include "text/Exceptions.h"

#include <mutex>

namespace quorvale::php::formatter::settings {

FormatSettings::FormatSettings(std::shared_ptr<IFormatSettings> parent, bool readOnly,
                               std::optional<syntax::LanguageFeatures> features)
    : parent_(std::move(parent)), readOnly_(readOnly), features_(features.value_or(AllFeatures)) {}

bool FormatSettings::TryGetOwn(const IFormatSettingDefinition* setting, std::u16string_view name,
                               SettingValue& value) const {
    std::shared_lock lock(mutex_);
    if (setting != nullptr) {
        const Slot& slot = known_[static_cast<std::size_t>(setting->Ordinal())];
        // A stored null counts as not found, which is what sends the caller on to the parent.
        // Present still marks it as written, for RemoveSettingValue and GetSettingValues.
        if (!slot.Present || IsNull(slot.Value))
            return false;
        value = slot.Value;
        return true;
    }
    auto it = values_.find(name);
    if (it == values_.end() || IsNull(it->second))
        return false;
    value = it->second;
    return true;
}

bool FormatSettings::Hidden(const IFormatSettingDefinition* setting) const noexcept {
    if (features_ == AllFeatures || setting == nullptr || !setting->Features())
        return false;
    const auto needed = static_cast<int32_t>(*setting->Features());
    // Every needed bit must be in features_. Needed 6 with features 2 leaves 2, which is not 6, so
    // the setting is hidden.
    return (needed & static_cast<int32_t>(features_)) != needed;
}

bool FormatSettings::TryGetSettingValue(std::u16string_view name, SettingValue& value) {
    const IFormatSettingDefinition* setting = FormatSettingsProvider::FindDefinition(name);
    // TryGetOwn has released the lock when the parent is asked, so no lock is held up the chain.
    // For a hidden setting `value` is already overwritten although the result is false.
    if (!TryGetOwn(setting, name, value) && !(parent_ && parent_->TryGetSettingValue(name, value)))
        return false;
    return !Hidden(setting);
}

bool FormatSettings::TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
    if (!TryGetOwn(&setting, setting.Name(), value) && !(parent_ && parent_->TryGetSettingValue(setting, value)))
        return false;
    return !Hidden(&setting);
}

void FormatSettings::SetSettingValue(std::u16string_view name, SettingValue value) {
    // Null passes because it adds no value of its own: a read-only layer starts empty and so never
    // holds a non-null one.
    if (readOnly_ && !IsNull(value))
        throw InvalidOperationException("The settings are read-only.");
    const IFormatSettingDefinition* setting = FormatSettingsProvider::FindDefinition(name);
    std::unique_lock lock(mutex_);
    if (setting != nullptr) {
        known_[static_cast<std::size_t>(setting->Ordinal())] = {true, value};
        return;
    }
    // Looking up first builds a key string only for a new name; an existing entry keeps the letter
    // case of its first write.
    auto it = values_.find(name);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::u16string(name), value);
}

void FormatSettings::SetSettingValue(const IFormatSettingDefinition& setting, SettingValue value) {
    if (readOnly_ && !IsNull(value))
        throw InvalidOperationException("The settings are read-only.");
    std::unique_lock lock(mutex_);
    known_[static_cast<std::size_t>(setting.Ordinal())] = {true, value};
}

bool FormatSettings::RemoveSettingValue(std::u16string_view name) {
    const IFormatSettingDefinition* setting = FormatSettingsProvider::FindDefinition(name);
    std::unique_lock lock(mutex_);
    if (setting != nullptr) {
        Slot& slot = known_[static_cast<std::size_t>(setting->Ordinal())];
        if (!slot.Present)
            return false;
        if (readOnly_ && !IsNull(slot.Value))
            throw InvalidOperationException("The settings are read-only.");
        // Clears Present too, so the setting leaves GetSettingValues, which writing a null would
        // not do.
        slot = {};
        return true;
    }
    auto it = values_.find(name);
    if (it == values_.end())
        return false;
    if (readOnly_ && !IsNull(it->second))
        throw InvalidOperationException("The settings are read-only.");
    values_.erase(it);
    return true;
}

bool FormatSettings::IsRecommendedCodeAction(std::u16string_view name) {
    {
        // The block ends the lock before the parent is asked. A stored false is an answer too and
        // stops the search.
        std::shared_lock lock(mutex_);
        auto it = codeActions_.find(name);
        if (it != codeActions_.end())
            return it->second;
    }
    IFormatCodeActions* parentActions = parent_ ? parent_->CodeActions() : nullptr;
    return parentActions != nullptr && parentActions->IsRecommendedCodeAction(name);
}

void FormatSettings::SetRecommendedCodeAction(std::u16string_view name, bool recommended) {
    std::unique_lock lock(mutex_);
    codeActions_.insert_or_assign(std::u16string(name), recommended);
}

void FormatSettings::SetCodeActionSeverity(std::u16string_view ruleKey, std::u16string severity) {
    std::unique_lock lock(mutex_);
    severities_.insert_or_assign(std::u16string(ruleKey), std::move(severity));
}

std::optional<std::u16string> FormatSettings::TryGetCodeActionSeverity(std::u16string_view ruleKey) const {
    std::shared_lock lock(mutex_);
    auto it = severities_.find(ruleKey);
    if (it == severities_.end())
        return std::nullopt;
    return it->second;
}

// Known settings come first in table order, then the other names in no fixed order. Stored nulls
// are included and the language filter is not applied.
std::vector<std::pair<std::u16string, SettingValue>> FormatSettings::GetSettingValues() const {
    std::vector<std::pair<std::u16string, SettingValue>> pairs;
    std::shared_lock lock(mutex_);
    for (const auto* setting : KnownSettings::All) {
        const Slot& slot = known_[static_cast<std::size_t>(setting->Ordinal())];
        if (slot.Present)
            pairs.emplace_back(std::u16string(setting->Name()), slot.Value);
    }
    pairs.insert(pairs.end(), values_.begin(), values_.end());
    return pairs;
}

} // namespace quorvale::php::formatter::settings
