// Fixture tables for whole formatting runs: input, style, rules, expected
// output. Every result must also pass the checks the server applies.
#pragma once

#include "FormatCases.h"
#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvale::testing::formatter {

// Style and Level come last and have defaults, so a table row may leave them out. Without a style
// the rules stand directly on the default settings.
struct StyledCase {
    const char* Name;
    std::u16string Input;
    std::vector<Setting> Rules;
    std::u16string Expected;
    std::optional<php::formatter::settings::CodeStyle> Style = std::nullopt;
    php::syntax::LanguageFeatures Level = php::syntax::LanguageFeatures::PhpLevel84;
};

/// The rules on top of the style; the whole document.
inline std::u16string FormatStyled(const StyledCase& c) {
    using namespace php::formatter;
    // The level governs parsing and the token check below. It isn't passed to the settings, so no
    // rule is hidden by it.
    Document document(c.Input, c.Level);
    EXPECT_NE(document.Root(), nullptr) << c.Name;
    // EXPECT_NE records a failure but doesn't stop the function, so this return keeps a null root
    // from reaching the formatter.
    if (!document.Root())
        return {};
    std::shared_ptr<settings::IFormatSettings> base;
    if (c.Style)
        base = settings::FormatSettingExtensions2::With(std::make_shared<settings::FormatSettings>(), *c.Style);
    auto s = std::make_shared<settings::FormatSettings>(base);
    // Rules are stored in the top object and the style in its parent, so a rule wins over the
    // style's value for the same setting.
    for (const Setting& rule : c.Rules)
        s->SetSettingValue(*rule.Definition, rule.Value);
    // The invalid span stands for no selection, which formats the whole document.
    auto result = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), s, Span::Invalid());
    auto edits = helpers::EditHelper::EnumerateEdits(result.Text, document.Code, helpers::EditHelper::PhpFlags);
    EXPECT_FALSE(edits.Mismatch) << c.Name;
    EXPECT_FALSE(helpers::EditHelper::VerifyTokens(document.Code, result.Text, c.Level)) << c.Name;
    return result.Text;
}

inline void RunStyledCases(const std::vector<StyledCase>& cases) {
    for (const StyledCase& c : cases)
        EXPECT_EQ(Utf8(FormatStyled(c)), Utf8(c.Expected)) << c.Name;
}

} // namespace quorvale::testing::formatter
