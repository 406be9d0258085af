/*
 * Resolves a setting in a fixed order: end_of_line for NewLine, then the setting's own rule key,
 * then the parent. Both public reads funnel into Lookup, one bringing a definition and the other a
 * name. Code actions follow a similar path over a process-wide list of known actions, which can be
 * swapped at run time.
 */
#include "formatter/settings/EditorConfigFormatSettings.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsProvider.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingConverters.h"
#include "project/InvariantText.h"
#include "text/Exceptions.h"

#include <atomic>

namespace quorvale::php::formatter::settings {

namespace {

std::span<const CodeActionName> PresetCodeActions() {
    return codeactions::PresetActions;
}

// Never holds null, because the setter replaces null with the preset function; the getter
// therefore calls it unchecked. The release store pairs with the acquire load, so data prepared
// before installing a function is visible to the threads that call it.
std::atomic<EditorConfigFormatSettings::KnownCodeActionsFunction> knownCodeActions{&PresetCodeActions};

} // namespace

void EditorConfigFormatSettings::SetKnownCodeActions(KnownCodeActionsFunction function) noexcept {
    knownCodeActions.store(function ? function : &PresetCodeActions, std::memory_order_release);
}

std::span<const CodeActionName> EditorConfigFormatSettings::GetKnownCodeActions() {
    return knownCodeActions.load(std::memory_order_acquire)();
}

EditorConfigFormatSettings::EditorConfigFormatSettings(std::shared_ptr<editorconfig::IConventionContext> conventions,
                                                       std::shared_ptr<IFormatSettings> parent)
    : conventions_(std::move(conventions)), parent_(std::move(parent)) {
    if (!conventions_)
        throw ArgumentNullException("conventions");
}

// `setting` may be null for an unknown name, in which case only the parent can answer.
bool EditorConfigFormatSettings::Lookup(const IFormatSettingDefinition* setting, std::u16string_view name,
                                        SettingValue& value) {
    std::optional<std::u16string> text;
    // A key found without a text counts as absent, and the search moves on to the setting's own
    // rule key.
    if (name == KnownSettings::NewLine.Name() && conventions_->TryGetConvention(u"end_of_line", text) && text) {
        NewLineType type;
        const bool known = FormatSettingExtensions2::TryGetNewLineType(*text, type);
        // On an unknown text `type` was never assigned, so Inherit is stored instead. For example,
        // "crlf" gives CRLF and true, while "foo" gives Inherit and false.
        value = ToSettingValue(known ? type : NewLineType::Inherit);
        return known;
    }
    if (setting != nullptr) {
        const std::u16string& key = FormatSettingsProvider::GetMetadata(*setting).EditorConfigRuleName();
        if (conventions_->TryGetConvention(key, text) && text)
            return SettingConverters::TryConvert(setting->Type(), *text, value);
    }
    if (!parent_)
        return false;
    // Another spelling is passed on as the caller wrote it, so that the parent applies its own
    // rules to it.
    return setting != nullptr && setting->Name() == name ? parent_->TryGetSettingValue(*setting, value)
                                                         : parent_->TryGetSettingValue(name, value);
}

bool EditorConfigFormatSettings::TryGetSettingValue(std::u16string_view name, SettingValue& value) {
    return Lookup(FormatSettingsProvider::FindDefinition(name), name, value);
}

bool EditorConfigFormatSettings::TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
    return Lookup(&setting, setting.Name(), value);
}

bool EditorConfigFormatSettings::RemoveSettingValue(std::u16string_view) {
    throw NotSupportedException();
}

void EditorConfigFormatSettings::SetSettingValue(std::u16string_view, SettingValue) {
    throw NotSupportedException();
}

bool EditorConfigFormatSettings::IsRecommendedCodeAction(std::u16string_view name) {
    for (const CodeActionName& action : GetKnownCodeActions()) {
        if (!utils::EqualsIgnoreCase(action.Name, name))
            continue;
        std::optional<std::u16string> text;
        if (conventions_->TryGetConvention(action.RuleKey, text) && text &&
            FormatSettingExtensions2::IsCodeActionRecommended(*text))
            return true;
        // A rule key with some other value does not veto the action: the parent is still asked.
        break;
    }
    IFormatCodeActions* parentActions = parent_ ? parent_->CodeActions() : nullptr;
    return parentActions != nullptr && parentActions->IsRecommendedCodeAction(name);
}

} // namespace quorvale::php::formatter::settings
