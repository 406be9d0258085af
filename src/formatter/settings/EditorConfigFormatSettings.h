// The formatter's own .editorconfig keys of one document as a read-only
// settings source: "php_format_" and a setting's snake-case name (a General
// setting under its name with the first letter lower-cased), "end_of_line"
// for NewLine, and "php_" and a code action's snake-case name for the
// actions the conventions recommend.
#pragma once

#include "formatter/settings/CodeActionName.h"
#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"
#include "project/editorconfig/FileContext.h"

#include <memory>
#include <span>

namespace quorvale::php::formatter::settings {

class EditorConfigFormatSettings final : public IFormatSettings, public IFormatCodeActions {
public:
    /// The code actions the source may recommend. The default gives the
    /// actions the code styles name; the refactoring area installs its
    /// catalogue instead.
    using KnownCodeActionsFunction = std::span<const CodeActionName> (*)();
    static void SetKnownCodeActions(KnownCodeActionsFunction function) noexcept;
    static std::span<const CodeActionName> GetKnownCodeActions();

    /// `conventions` is required (argument error naming "conventions");
    /// `parent` may be null.
    EditorConfigFormatSettings(std::shared_ptr<editorconfig::IConventionContext> conventions,
                               std::shared_ptr<IFormatSettings> parent);

    /// A key that holds a value answers for its setting, also when the value
    /// does not convert: then the answer is false and the parent is not asked.
    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override;
    bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) override;
    /// Fail with `NotSupportedException`.
    bool RemoveSettingValue(std::u16string_view name) override;
    void SetSettingValue(std::u16string_view name, SettingValue value) override;
    using IFormatSettings::SetSettingValue;

    /// A known action whose rule key holds "force" or "autofix"; otherwise the parent's answer.
    bool IsRecommendedCodeAction(std::u16string_view name) override;
    IFormatCodeActions* CodeActions() noexcept override { return this; }

private:
    bool Lookup(const IFormatSettingDefinition* setting, std::u16string_view name, SettingValue& value);

    std::shared_ptr<editorconfig::IConventionContext> conventions_;
    std::shared_ptr<IFormatSettings> parent_;
};

} // namespace quorvale::php::formatter::settings
