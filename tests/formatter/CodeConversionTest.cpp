// Trailing commas after the last item of a list that ends on its own line,
// and the letter case of true, false and null.
#include "FormatterCases.h"
#include "formatter/CodeConversionComposer.h"

namespace quorvale::testing::formatter {
namespace {

using php::formatter::CodeConversionComposer;
using php::formatter::settings::Casing;
using php::formatter::settings::KnownSettings;
using php::syntax::LanguageFeatures;

// Switches on all three lists at once, so one case can mix arrays, calls and declarations. The
// case that passes no settings instead shows that none of them is on by default.
const std::vector<Setting> AllCommas{Set(KnownSettings::AddCommaAfterLastArrayElement, true),
                                     Set(KnownSettings::AddCommaAfterLastCallParameter, true),
                                     Set(KnownSettings::AddCommaAfterLastDeclParameter, true)};

// The comma goes directly behind the last item and in front of the line break, so "2\n]" becomes
// "2,\n]"; for a parameter with a default value that is behind the 5, not behind $b. A list whose
// closing bracket shares the line of its last item is left alone. After "1 // one" a comma at the
// end of the line would be swallowed by the comment, so none is added.
TEST(CodeConversionTest, TrailingCommas) {
    // Input of two cases and, for PHP 7.2, the expected text as well, which makes that case demand
    // an unchanged output. The case that names no language level expects "EOT," and so the
    // behaviour from 7.3 on.
    const std::u16string heredocItem = u"<?php\n$h = [\n    <<<EOT\nx\nEOT\n];\n";
    RunStyledCases({
        {"a multi-line array gets one", u"<?php\n$x = [\n    1,\n    2\n];\n", AllCommas,
         u"<?php\n$x = [\n    1,\n    2,\n];\n"},
        {"a one-line array gets none", u"<?php\n$x = [1, 2];\n$y = array(1, 2);\n", AllCommas,
         u"<?php\n$x = [1, 2];\n$y = array(1, 2);\n"},
        {"no second comma", u"<?php\n$x = [\n    1,\n    2,\n];\n", AllCommas, u"<?php\n$x = [\n    1,\n    2,\n];\n"},
        {"keyed and long-form arrays", u"<?php\n$x = array(\n    'a' => 1,\n    'b' => f()\n);\n", AllCommas,
         u"<?php\n$x = array(\n    'a' => 1,\n    'b' => f(),\n);\n"},
        {"off by default",
         u"<?php\n$x = [\n    1\n];\nf(\n    $a\n);\n",
         {},
         u"<?php\n$x = [\n    1\n];\nf(\n    $a\n);\n"},
        {"call arguments and new", u"<?php\nf(\n    $a,\n    $b\n);\nnew A(\n    $a\n);\n", AllCommas,
         u"<?php\nf(\n    $a,\n    $b,\n);\nnew A(\n    $a,\n);\n"},
        {"declaration parameters, with a default value", u"<?php\nfunction g(\n    $a,\n    int $b = 5\n) {\n}\n",
         AllCommas, u"<?php\nfunction g(\n    $a,\n    int $b = 5,\n) {\n}\n"},
        {"a line comment after the last item takes no comma before it", u"<?php\n$x = [\n    1 // one\n];\n", AllCommas,
         u"<?php\n$x = [\n    1 // one\n];\n"},
        {"after a heredoc from PHP 7.3", heredocItem, AllCommas, u"<?php\n$h = [\n    <<<EOT\nx\nEOT,\n];\n"},
        // Below 7.3 the closing marker must end its line: a comma after it
        // does not parse.
        {"none after a heredoc below PHP 7.3", heredocItem, AllCommas, heredocItem, std::nullopt,
         LanguageFeatures::PhpLevel72},
        {"none after a nowdoc below PHP 7.3", u"<?php\n$h = [\n    <<<'EOT'\nx\nEOT\n];\n", AllCommas,
         u"<?php\n$h = [\n    <<<'EOT'\nx\nEOT\n];\n", std::nullopt, LanguageFeatures::PhpLevel72},
    });
}

// PHP reads true, false and null in any letter case, so rewriting them keeps the meaning, also
// behind a leading backslash. Class constants and properties are case-sensitive: changing A::true
// or $o->true would name something else. The two casing settings are independent, so lowercase
// null leaves TRUE as it is. In "null ;" the new casing and the removed blank touch each other,
// and both must reach the output. TRUEISH shows that the whole name has to match, not its
// beginning.
TEST(CodeConversionTest, ConstantCasing) {
    RunStyledCases({
        {"Uppercase touches only global constants",
         u"<?php\n$c = true || False || \\true || A::true || A::TRUE || $o->true;\n",
         {Set(KnownSettings::BooleanConstantCasing, Casing::Uppercase)},
         u"<?php\n$c = TRUE || FALSE || \\TRUE || A::true || A::TRUE || $o->true;\n"},
        {"Lowercase for null, booleans kept",
         u"<?php\n$c = [NULL, Null, TRUE];\n",
         {Set(KnownSettings::NullConstantCasing, Casing::Lowercase)},
         u"<?php\n$c = [null, null, TRUE];\n"},
        {"Keep",
         u"<?php\n$c = [NULL, null, Null, True];\n",
         {Set(KnownSettings::NullConstantCasing, Casing::Keep),
          Set(KnownSettings::BooleanConstantCasing, Casing::Keep)},
         u"<?php\n$c = [NULL, null, Null, True];\n"},
        {"a new casing before a removed blank",
         u"<?php\n$c = null ;\n",
         {Set(KnownSettings::NullConstantCasing, Casing::Uppercase)},
         u"<?php\n$c = NULL;\n"},
        {"a constant named like a word is no word",
         u"<?php\n$c = TRUEISH;\n",
         {Set(KnownSettings::BooleanConstantCasing, Casing::Lowercase)},
         u"<?php\n$c = TRUEISH;\n"},
    });
    // Called directly with mixed letters, so that both directions have something to change and
    // Keep has something to preserve.
    EXPECT_EQ(CodeConversionComposer::ApplyCasing(u"nULl", Casing::Uppercase), u"NULL");
    EXPECT_EQ(CodeConversionComposer::ApplyCasing(u"FaLse", Casing::Lowercase), u"false");
    EXPECT_EQ(CodeConversionComposer::ApplyCasing(u"TrUe", Casing::Keep), u"TrUe");
}

} // namespace
} // namespace quorvale::testing::formatter
