// A formatting setting with its value type T and its default.
#pragma once

#include "formatter/settings/IFormatSettingDefinition.h"

namespace quorvale::php::formatter::settings {

// Pairs a setting with its value type at compile time. The base receives the default as a
// SettingValue, so code holding only the base can use it, while the typed copy lets helpers deduce
// T and return the default without converting.
template <class T>
class FormatSettingDefinition final : public IFormatSettingDefinition {
public:
    using ValueType = T;

    constexpr FormatSettingDefinition(int32_t ordinal, std::u16string_view name, T defaultValue,
                                      FormatSettingGroup group, bool browsable = true,
                                      std::optional<syntax::LanguageFeatures> features = std::nullopt) noexcept
        : IFormatSettingDefinition(ordinal, name, ValueTypeOfV<T>, ToSettingValue(defaultValue), group, browsable,
                                   features),
          defaultValue_(defaultValue) {}

    constexpr T DefaultValue() const noexcept { return defaultValue_; }

private:
    T defaultValue_;
};

} // namespace quorvale::php::formatter::settings
