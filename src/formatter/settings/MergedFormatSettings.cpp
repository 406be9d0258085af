#include "formatter/settings/MergedFormatSettings.h"

#include "text/Exceptions.h"

namespace quorvale::php::formatter::settings {

MergedFormatSettings::MergedFormatSettings(std::shared_ptr<IFormatSettings> settings,
                                           std::shared_ptr<IFormatSettings> other)
    : first_(std::move(settings)), second_(std::move(other)) {
    if (!first_)
        throw ArgumentNullException("settings");
    if (!second_)
        throw ArgumentNullException("other");
}

bool MergedFormatSettings::TryGetSettingValue(std::u16string_view name, SettingValue& value) {
    return first_->TryGetSettingValue(name, value) || second_->TryGetSettingValue(name, value);
}

bool MergedFormatSettings::TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
    return first_->TryGetSettingValue(setting, value) || second_->TryGetSettingValue(setting, value);
}

bool MergedFormatSettings::RemoveSettingValue(std::u16string_view name) {
    return first_->RemoveSettingValue(name) || second_->RemoveSettingValue(name);
}

void MergedFormatSettings::SetSettingValue(std::u16string_view name, SettingValue value) {
    first_->SetSettingValue(name, value);
}

bool MergedFormatSettings::IsRecommendedCodeAction(std::u16string_view name) {
    IFormatCodeActions* first = first_->CodeActions();
    IFormatCodeActions* second = second_->CodeActions();
    return (first != nullptr && first->IsRecommendedCodeAction(name)) ||
           (second != nullptr && second->IsRecommendedCodeAction(name));
}

} // namespace quorvale::php::formatter::settings
