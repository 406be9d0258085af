// Blank lines: the limit, the rules keyed on the tokens around white space,
// the constructs kept on one line, and the clamp on the counts.
#include "FormatCases.h"
#include "formatter/BlankLinesLimitter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using settings::FormatSettings;
using settings::KnownSettings;
using settings::OptionalInt;
using settings::ToSettingValue;

// Wraps the number in an OptionalInt, because these definitions tell a count that is set from one
// that is not; the "unset" case of MaxBlankLines relies on that difference. The value goes in
// unclamped, so a test can hand the formatter 2000000000 or -7.
Setting Count(const settings::FormatSettingDefinition<OptionalInt>& definition, int32_t value) {
    return Set(definition, OptionalInt(value));
}
Setting Flag(const settings::FormatSettingDefinition<bool>& definition, bool value) {
    return Set(definition, value);
}

// In the first case the four line breaks between f(); and g(); are three blank lines, and a limit
// of 1 leaves two breaks. The limit only lowers a count and adds no blank line where there was
// none. With 0 one break still has to stay after "// c", or g(); would become part of the comment.
TEST(BlankLinesTest, MaxBlankLines) {
    RunAll({
        {"three blank lines become one",
         u"<?php\nf();\n\n\n\ng();\n",
         {Count(KnownSettings::MaxBlankLines, 1)},
         u"<?php\nf();\n\ng();\n"},
        {"one blank line is rewritten without its blanks",
         u"<?php\nf();\n  \n  g();\n",
         {Count(KnownSettings::MaxBlankLines, 1)},
         u"<?php\nf();\n\ng();\n"},
        {"no blank line: the limit leaves it, the line is re-indented",
         u"<?php\nf();\n  g();\n",
         {Count(KnownSettings::MaxBlankLines, 1)},
         u"<?php\nf();\ng();\n"},
        {"zero joins the lines after a line comment",
         u"<?php\nf(); // c\n\n\ng();\n",
         {Count(KnownSettings::MaxBlankLines, 0)},
         u"<?php\nf(); // c\ng();\n"},
        {"unset leaves every blank line", u"<?php\nf();\n\n\n\ng();\n", {}, u"<?php\nf();\n\n\n\ng();\n"},
    });
}

// The blank line goes in front of the comment that belongs to the return, and none follows between
// the two. The last two cases use BlankLinesBeforeClass instead: the class is anonymous and sits
// inside the parentheses of the if, so the blank line would split the condition, which the
// keep-on-one-line flag prevents.
TEST(BlankLinesTest, BeforeReturnStatement) {
    RunAll({
        {"not after the opening brace",
         u"<?php\nfunction f()\n{\n    return 1;\n}\n",
         {Count(KnownSettings::BlankLinesBeforeReturnStatement, 1)},
         u"<?php\nfunction f()\n{\n    return 1;\n}\n"},
        {"elsewhere one blank line",
         u"<?php\nfunction f()\n{\n    $a = 1;\n    return $a;\n}\n",
         {Count(KnownSettings::BlankLinesBeforeReturnStatement, 1)},
         u"<?php\nfunction f()\n{\n    $a = 1;\n\n    return $a;\n}\n"},
        {"a comment in front takes the blank line once",
         u"<?php\nfunction f()\n{\n    $a = 1;\n    // done\n    return $a;\n}\n",
         {Count(KnownSettings::BlankLinesBeforeReturnStatement, 1)},
         u"<?php\nfunction f()\n{\n    $a = 1;\n\n    // done\n    return $a;\n}\n"},
        {"KeepControlStatementsOnOneLine: no blank line inside a one-line if",
         u"<?php\nif ($x = new class {}) {}\n",
         {Count(KnownSettings::BlankLinesBeforeClass, 1), Flag(KnownSettings::KeepControlStatementsOnOneLine, true)},
         u"<?php\nif ($x = new class { }) {\n}\n"},
        {"without it the blank line goes in",
         u"<?php\nif ($x = new class {}) {}\n",
         {Count(KnownSettings::BlankLinesBeforeClass, 1)},
         u"<?php\nif ($x =\n\n    new class { }) {\n}\n"},
    });
}

// A count does not split a one-line "<?php echo 1; ?>", which only loses its extra space. Unlike
// the return rule, the method rule also applies right after the opening brace, so a() gets a blank
// line above it as b() does.
TEST(BlankLinesTest, AroundDeclarations) {
    RunAll({
        {"open and close tag on one line",
         u"<?php  echo 1; ?>\n",
         {Count(KnownSettings::BlankLinesAfterOpenTag, 1)},
         u"<?php echo 1; ?>\n"},
        {"use statements then a class",
         u"<?php\nuse A;\nuse B;\nclass C\n{\n}\n",
         {Count(KnownSettings::BlankLinesAfterUseStatements, 1)},
         u"<?php\nuse A;\nuse B;\n\nclass C\n{\n}\n"},
        {"between methods",
         u"<?php\nclass C\n{\n    function a()\n    {\n    }\n    function b()\n    {\n    }\n}\n",
         {Count(KnownSettings::BlankLinesBeforeMethod, 1)},
         u"<?php\nclass C\n{\n\n    function a()\n    {\n    }\n\n    function b()\n    {\n    }\n}\n"},
    });
}

// A count sizes the output, and any cloned project's .editorconfig may set one.
TEST(BlankLinesTest, CountsAreClampedWhereTheyAreRead) {
    // One settings object serves every read; the lambda captures it by reference and overwrites
    // the previous value each time.
    auto s = std::make_shared<FormatSettings>();
    auto read = [&](int32_t value) {
        s->SetSettingValue(KnownSettings::MaxBlankLines, ToSettingValue<OptionalInt>(OptionalInt(value)));
        return BlankLinesLimitter::ReadCount(*s, KnownSettings::MaxBlankLines);
    };
    EXPECT_EQ(read(2147483647), BlankLinesLimitter::MaxCount);
    EXPECT_EQ(read(100), 100);
    EXPECT_EQ(read(3), 3);
    EXPECT_EQ(read(-1), -1);
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit a 32-bit
    // int, and a minus sign is applied only after the literal is read. Everything below -1 comes
    // back as -1.
    EXPECT_EQ(read(-2147483647 - 1), -1);
    std::u16string out = FormatText({"huge",
                                     u"<?php\n$a = 1;\nreturn $a;\n",
                                     {Count(KnownSettings::BlankLinesBeforeReturnStatement, 2000000000)},
                                     u""});
    // One break after the open tag, 101 for the 100 blank lines the count is cut to, and one at
    // the end of the file.
    EXPECT_EQ(std::count(out.begin(), out.end(), u'\n'), 1 + 101 + 1);
    // A negative count neither adds nor removes anything: the single break before the return stays
    // and the output equals the input.
    EXPECT_EQ(FormatText({"negative",
                          u"<?php\n$a = 1;\nreturn $a;\n",
                          {Count(KnownSettings::BlankLinesBeforeReturnStatement, -7)},
                          u""}),
              u"<?php\n$a = 1;\nreturn $a;\n");
}

} // namespace
} // namespace quorvale::testing::formatter
