// Typed reads and writes of settings, layering, code styles, new-line names
// and .editorconfig rule names.
#pragma once

#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingDefinition.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/settings/NewLineType.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::editorconfig {
class IConventionContext;
}

namespace quorvale::php::formatter::settings {

class FormatSettingExtensions2 {
public:
    /// The value the settings report when its type is exactly T (an optional
    /// int also takes a plain int); otherwise the definition's default.
    template <class T>
    static T GetSettingValue(IFormatSettings& settings, const FormatSettingDefinition<T>& setting) {
        SettingValue value;
        if (settings.TryGetSettingValue(setting, value))
            if (auto typed = FromSettingValue<T>(value))
                return *typed;
        return setting.DefaultValue();
    }

    template <class T>
    static void SetSettingValue(IFormatSettings& settings, const FormatSettingDefinition<T>& setting, T value) {
        settings.SetSettingValue(setting, ToSettingValue(value));
    }

    /// `other` over `settings`; either alone when the other is missing; a new
    /// empty `FormatSettings` when both are.
    static std::shared_ptr<IFormatSettings> With(std::shared_ptr<IFormatSettings> settings,
                                                 std::shared_ptr<IFormatSettings> other);
    /// A layer of the style's values over `settings`; Off gives `settings`
    /// itself; a style outside Off to PER fails naming "style".
    static std::shared_ptr<IFormatSettings> With(std::shared_ptr<IFormatSettings> settings, CodeStyle style);
    /// The .editorconfig source over `settings`; without conventions a
    /// read-only layer over them.
    static std::shared_ptr<IFormatSettings> With(std::shared_ptr<IFormatSettings> settings,
                                                 std::shared_ptr<editorconfig::IConventionContext> conventions);

    /// The text of the NewLine setting; none for no settings or Inherit.
    static std::optional<std::u16string_view> NewLineString(IFormatSettings* settings);
    static bool TryGetNewLineString(NewLineType type, std::u16string_view& text) noexcept;
    /// "cr", "lf", "crlf" and their escaped spellings, ignoring case.
    static bool TryGetNewLineType(std::u16string_view text, NewLineType& type) noexcept;
    /// Stores NewLine when the text is a new-line name; otherwise nothing.
    static bool TrySetNewLineString(IFormatSettings& settings, std::u16string_view text);

    /// "php_format_" and the name in snake case; a General setting's name
    /// with its first letter lower-cased.
    static std::u16string EditorConfigRuleName(const IFormatSettingDefinition& setting);
    /// "force" or "autofix", ignoring case.
    static bool IsCodeActionRecommended(std::u16string_view value) noexcept;
};

} // namespace quorvale::php::formatter::settings
