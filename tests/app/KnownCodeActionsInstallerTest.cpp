/*
 * Replaces the static list of known code actions with the installed catalogue, looks up each
 * preset in it by name, and finally puts the default list back.
 */
#include "app/KnownCodeActionsInstaller.h"

#include "formatter/settings/CodeActionName.h"
#include "formatter/settings/EditorConfigFormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using quorvale::php::formatter::settings::CodeActionName;
using quorvale::php::formatter::settings::EditorConfigFormatSettings;
namespace codeactions = quorvale::php::formatter::settings::codeactions;

// The code styles' seven recommended actions keep their rule keys once the
// catalogue of all known actions is installed in their place.
TEST(KnownCodeActionsInstallerTest, CatalogueKeepsThePresetRuleKeys) {
    quorvale::php::app::InstallKnownCodeActions();
    const auto installed = EditorConfigFormatSettings::GetKnownCodeActions();
    EXPECT_EQ(installed.size(), 40u);
    for (const CodeActionName& preset : codeactions::PresetActions) {
        auto found = std::find_if(installed.begin(), installed.end(),
                                  [&](const CodeActionName& known) { return known.Name == preset.Name; });
        // Must be an ASSERT: the next line dereferences the iterator, which is not allowed for
        // end().
        ASSERT_NE(found, installed.end());
        EXPECT_TRUE(found->RuleKey == preset.RuleKey);
    }
    // The list outlives the test, so passing nullptr brings back the seven presets; otherwise
    // later tests in the same process would see all 40 actions.
    EditorConfigFormatSettings::SetKnownCodeActions(nullptr);
    EXPECT_EQ(EditorConfigFormatSettings::GetKnownCodeActions().size(), 7u);
}
