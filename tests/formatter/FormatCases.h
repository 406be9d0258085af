// Fixture tables for whole runs of the chain: input, settings, expected text.
#pragma once

#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvale::testing::formatter {

struct Setting {
    const php::formatter::settings::IFormatSettingDefinition* Definition;
    php::formatter::settings::SettingValue Value;
};

template <class T, class V>
Setting Set(const php::formatter::settings::FormatSettingDefinition<T>& definition, V value) {
    return {&definition, php::formatter::settings::ToSettingValue<T>(T(value))};
}

struct FormatCase {
    const char* Name;
    std::u16string Input;
    std::vector<Setting> Settings;
    std::u16string Expected;
};

/// The settings of a case; `level` hides the settings a language level lacks.
inline std::shared_ptr<php::formatter::settings::FormatSettings>
CaseSettings(const std::vector<Setting>& values, std::optional<php::syntax::LanguageFeatures> level = std::nullopt) {
    auto s = std::make_shared<php::formatter::settings::FormatSettings>(nullptr, false, level);
    for (const Setting& setting : values)
        s->SetSettingValue(*setting.Definition, setting.Value);
    return s;
}

/// One run over the case's input; every result must also pass the checks the
/// server applies (the edit check and the token check).
inline php::formatter::FormatResult RunCase(const FormatCase& c, Span selection = Span::Invalid(),
                                            std::optional<php::syntax::LanguageFeatures> level = std::nullopt) {
    using php::formatter::helpers::EditHelper;
    Document document(c.Input);
    EXPECT_NE(document.Root(), nullptr) << c.Name;
    auto result = php::formatter::PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(),
                                                                CaseSettings(c.Settings, level), selection);
    if (!selection.IsValid()) {
        EXPECT_FALSE(EditHelper::EnumerateEdits(result.Text, document.Code, EditHelper::PhpFlags).Mismatch) << c.Name;
        EXPECT_FALSE(EditHelper::VerifyTokens(document.Code, result.Text)) << c.Name;
    }
    return result;
}

inline std::u16string FormatText(const FormatCase& c) {
    return RunCase(c).Text;
}

inline void RunAll(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(Utf8(FormatText(c)), Utf8(c.Expected)) << c.Name;
}

/// As `RunAll`, and a second run over each expected text changes nothing.
inline void RunAllTwice(const std::vector<FormatCase>& cases) {
    RunAll(cases);
    for (const FormatCase& c : cases)
        EXPECT_EQ(Utf8(FormatText({c.Name, c.Expected, c.Settings, {}})), Utf8(c.Expected)) << "again: " << c.Name;
}

} // namespace quorvale::testing::formatter
