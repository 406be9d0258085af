// What every formatting setting definition answers, whatever its value type.
// Definitions live in the constant table `KnownSettings`; a definition is
// identified by its address, and its ordinal (its row in the table) indexes
// per-run caches.
#pragma once

#include "formatter/settings/FormatSettingGroup.h"
#include "formatter/settings/FormatValueType.h"
#include "formatter/settings/SettingValue.h"
#include "syntax/LanguageFeatures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::formatter::settings {

class IFormatSettingDefinition {
public:
    IFormatSettingDefinition(const IFormatSettingDefinition&) = delete;
    IFormatSettingDefinition& operator=(const IFormatSettingDefinition&) = delete;

    constexpr FormatValueType Type() const noexcept { return type_; }
    constexpr std::u16string_view Name() const noexcept { return name_; }
    constexpr FormatSettingGroup Group() const noexcept { return group_; }
    /// The language level the setting needs; none when any level will do.
    constexpr std::optional<syntax::LanguageFeatures> Features() const noexcept { return features_; }
    /// The row of the definition in `KnownSettings::All`.
    constexpr int32_t Ordinal() const noexcept { return ordinal_; }
    /// Hidden settings are kept out of the editor's settings pages.
    constexpr bool Browsable() const noexcept { return browsable_; }
    /// The default in its stored form.
    constexpr const SettingValue& DefaultSettingValue() const noexcept { return default_; }

    /// The name, " (", the value type's name and ")".
    std::u16string ToString() const {
        std::u16string text(name_);
        text += u" (";
        text += NameOf(type_);
        text += u")";
        return text;
    }

protected:
    constexpr IFormatSettingDefinition(int32_t ordinal, std::u16string_view name, FormatValueType type,
                                       SettingValue defaultValue, FormatSettingGroup group, bool browsable,
                                       std::optional<syntax::LanguageFeatures> features) noexcept
        : name_(name), default_(defaultValue), features_(features), ordinal_(ordinal), group_(group), type_(type),
          browsable_(browsable) {}
    ~IFormatSettingDefinition() = default;

private:
    std::u16string_view name_;
    SettingValue default_;
    std::optional<syntax::LanguageFeatures> features_;
    int32_t ordinal_;
    FormatSettingGroup group_;
    FormatValueType type_;
    bool browsable_;
};

} // namespace quorvale::php::formatter::settings
