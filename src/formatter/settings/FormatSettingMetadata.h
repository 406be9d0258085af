// What the editor's settings pages show of one setting, and its
// .editorconfig rule name.
#pragma once

#include "formatter/settings/IFormatSettingDefinition.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::formatter::settings {

/// A sample of PHP code formatted with the setting at `Value`.
struct CodePreview {
    SettingValue Value;
    std::u16string_view Preview;
};

class FormatSettingMetadata {
public:
    FormatSettingMetadata(const IFormatSettingDefinition& definition, std::u16string_view displayName,
                          std::u16string_view description, std::u16string_view category,
                          std::span<const CodePreview> codePreviews);

    const IFormatSettingDefinition& Definition() const noexcept { return *definition_; }
    std::u16string_view Name() const noexcept { return definition_->Name(); }
    /// None when the setting has no display name.
    std::optional<std::u16string_view> DisplayName() const noexcept { return displayName_; }
    std::u16string_view Description() const noexcept { return description_; }
    std::u16string_view Category() const noexcept { return category_; }
    std::span<const CodePreview> CodePreviews() const noexcept { return codePreviews_; }
    bool Browsable() const noexcept { return definition_->Browsable(); }
    /// "php_format_" and the snake-case name; for a General setting the name
    /// with its first letter lower-cased.
    const std::u16string& EditorConfigRuleName() const noexcept { return editorConfigRuleName_; }

    /// The name, " {group: ", the group, ", category: ", the category and "}".
    std::u16string ToString() const;

private:
    const IFormatSettingDefinition* definition_;
    std::optional<std::u16string_view> displayName_;
    std::u16string_view description_;
    std::u16string_view category_;
    std::span<const CodePreview> codePreviews_;
    std::u16string editorConfigRuleName_;
};

} // namespace quorvale::php::formatter::settings
