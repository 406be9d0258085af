// The formatter settings that apply to one document: the editor's options,
// the code-style preset, the user's rules, the project's conventions and the
// document's PHP level, layered in that order; and the option texts read
// into code styles and enumeration values.
#pragma once

#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatValueType.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/settings/SettingValue.h"
#include "protocol/FormattingOptions.h"
#include "syntax/LanguageFeatures.h"

#include <memory>
#include <optional>
#include <string_view>

namespace quorvale::editorconfig {
class IConventionContext;
}

namespace quorvale::languageserver::utils {

/// What the server's options hold for formatting, read once per request.
struct FormatOptionsSnapshot {
    /// "files.eol", "files.insertFinalNewline" and the editor's indentation.
    std::shared_ptr<php::formatter::settings::IFormatSettings> EditorSettings;
    /// The "php.format.rules." values.
    std::shared_ptr<php::formatter::settings::IFormatSettings> Rules;
    php::formatter::settings::CodeStyle Style = php::formatter::settings::CodeStyle::PSR12;
};

class FormatSettingsExtension {
public:
    FormatSettingsExtension() = delete;

    /// Spaces and "-" removed, then a member name (ignoring case) or number
    /// of the enumeration; none for no text, an empty one or no member.
    static std::optional<php::formatter::settings::SettingValue>
    ParseEnumOption(php::formatter::settings::FormatValueType type, std::optional<std::u16string_view> text);
    /// Stores the options' InsertSpaces and TabSize in `settings`.
    static php::formatter::settings::IFormatSettings& Apply(php::formatter::settings::IFormatSettings& settings,
                                                            const protocol::FormattingOptions* options);
    /// "K&R" is KaR, "wp" WordPress, "psr" PSR2, "none" Off; anything else,
    /// and no text, PSR12.
    static php::formatter::settings::CodeStyle ResolveCodeStyle(std::optional<std::u16string_view> text);
    /// The `UseSortFlags` of a sort or clean-up of a use block: kinds kept
    /// apart, alphabetic, the settings' case sensitivity (the option
    /// `caseSensitiveOption` when they hold none) and ordering; 0 when
    /// neither is asked for.
    static int32_t ResolveSortUsesFlags(bool caseSensitiveOption, php::formatter::settings::IFormatSettings* settings,
                                        bool sort, bool removeUnused);

    /// Without options the parent; otherwise a layer over it with the
    /// options' indentation (and their final new line when they carry one).
    static std::shared_ptr<php::formatter::settings::IFormatSettings>
    GetFormatSettings(const protocol::FormattingOptions* options,
                      std::shared_ptr<php::formatter::settings::IFormatSettings> parent);
    /// The whole stack of one document. Without features the level is unknown
    /// and no setting is hidden.
    static std::shared_ptr<php::formatter::settings::IFormatSettings>
    GetFormatSettings(const FormatOptionsSnapshot& options, const protocol::FormattingOptions* editorOptions,
                      std::shared_ptr<editorconfig::IConventionContext> conventions,
                      std::optional<php::syntax::LanguageFeatures> features);
};

} // namespace quorvale::languageserver::utils
