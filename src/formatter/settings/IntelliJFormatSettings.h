// The ij_php_* keys that IDEs write into .editorconfig, as a read-only
// settings source over one document's conventions. Each rule maps one key to
// one setting; two keys feed two settings each.
#pragma once

#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"
#include "project/editorconfig/FileContext.h"
#include "text/Exceptions.h"

#include <memory>
#include <span>
#include <string_view>

namespace quorvale::php::formatter::settings {

class IntelliJFormatSettings final : public IFormatSettings, public IFormatCodeActions {
public:
    /// How a rule reads the IDE's text.
    enum class Transform : uint8_t {
        /// The converter of the setting's value type.
        None,
        /// "off", "normal", "on_every_item", "always" to `Wrap`.
        WrapWords,
        /// "off" and "dont_sort", "alphabetic", "by_length" to `UseSorting`.
        SortingWords,
        /// "end_of_line" false; "next_line", "next_line_if_wrapped", "gnu",
        /// "whitesmiths" true (the brace goes on a new line).
        BraceStyle,
        /// true Uppercase, false Lowercase, otherwise a `Casing` member name.
        CasingWords,
    };

    struct IntelliJRuleMeta {
        /// `ijName` must not be empty (argument error naming "ijName").
        constexpr IntelliJRuleMeta(std::u16string_view ijName, Transform transform = Transform::None)
            : IjName(ijName.empty() ? throw ArgumentNullException("ijName") : ijName), TransformKind(transform) {}

        std::u16string_view IjName;
        Transform TransformKind;
    };

    struct Rule {
        const IFormatSettingDefinition* Setting;
        IntelliJRuleMeta Meta;
    };

    /// The 74 rules.
    static std::span<const Rule> Rules() noexcept;
    /// The rule of a setting, or null.
    static const IntelliJRuleMeta* TryGetRule(const IFormatSettingDefinition& setting) noexcept;

    /// `conventions` is required (argument error naming "conventions").
    IntelliJFormatSettings(std::shared_ptr<editorconfig::IConventionContext> conventions,
                           std::shared_ptr<IFormatSettings> parent);

    /// A key with a non-empty value answers for its setting, also when the
    /// value does not convert (false, the parent not asked).
    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override;
    bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) override;
    /// Fail with `NotSupportedException`.
    bool RemoveSettingValue(std::u16string_view name) override;
    void SetSettingValue(std::u16string_view name, SettingValue value) override;
    using IFormatSettings::SetSettingValue;
    /// The parent's answer.
    bool IsRecommendedCodeAction(std::u16string_view name) override;
    IFormatCodeActions* CodeActions() noexcept override { return this; }

    /// The value of a rule's text; false when it does not convert.
    static bool TryReadValue(const IFormatSettingDefinition& setting, const IntelliJRuleMeta& rule,
                             std::u16string_view text, SettingValue& value);

private:
    bool Lookup(const IFormatSettingDefinition* setting, std::u16string_view name, SettingValue& value);

    std::shared_ptr<editorconfig::IConventionContext> conventions_;
    std::shared_ptr<IFormatSettings> parent_;
};

} // namespace quorvale::php::formatter::settings
