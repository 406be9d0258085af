// Unused use statements and use items, with uses in code and in doc comments.
#include "ValidationTestSupport.h"

#include "flow/validation/UnusedAliasAnalysis.h"
#include "nodes/AstSourceUnit.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::validation::testing {
namespace {

/// The marked texts, joined by " | ".
std::string Unused(const std::u16string& code) {
    // Holds the parsed snippet, whose tree the analysis walks below. Only one text is added, so
    // front() is that snippet's unit.
    SnippetTables files;
    files.Add(code);
    UnusedAliasAnalysis analysis;
    analysis.VisitGlobalCode(*files.Units().front()->Ast());
    std::string out;
    for (syntax::Span span : analysis.Result()) {
        if (!out.empty())
            out += " | ";
        // The spans count UTF-16 units of the very text that was parsed, so the piece is cut out
        // first and converted afterwards. Converting first would shift every offset behind a
        // non-ASCII character.
        out += quorvale::text::Utf16ToUtf8(code.substr(span.Start(), span.Length()));
    }
    return out;
}

// Expected: the unused statements or items, joined by " | ".
using Case = SnippetCase;

// Stateless, so each case builds its own tables and analysis inside Unused().
class UnusedAliasCases : public ::testing::TestWithParam<Case> {};

TEST_P(UnusedAliasCases, ReportsWhatNothingRefersTo) {
    EXPECT_EQ(Unused(GetParam().Code), GetParam().Expected);
}

// If every item of a statement is unused, the whole statement is expected, semicolon included. If
// at least one is used, only the unused items are. For "use A\B, C\D, E\F;" with "new D;" that
// gives "A\B | E\F"; without it, the full statement.
const Case Cases[] = {
    {"OneOfThreeUsed", u"<?php\nuse A\\B, C\\D, E\\F;\nnew D;", "A\\B | E\\F"},
    {"NoneUsed", u"<?php\nuse A\\B, C\\D, E\\F;\n", "use A\\B, C\\D, E\\F;"},
    {"AliasUsedAsNamespace", u"<?php\nuse A\\B;\n\\strlen(B\\C::X);", ""},
    {"AliasedName", u"<?php\nuse A\\B as Z;\nfunction f(Z $z) {}", ""},
    {"CaseIgnored", u"<?php\nuse A\\Thing;\nnew thing;", ""},
    {"FunctionAndConstantKinds", u"<?php\nuse function A\\f;\nuse const A\\C;\nf(C);", ""},
    {"FunctionAliasIsNoClass", u"<?php\nuse function A\\f;\nnew f;", "use function A\\f;"},
    {"FullyQualifiedNameIsNoUse", u"<?php\nuse A\\B;\nnew \\B;", "use A\\B;"},
    {"GroupUse", u"<?php\nuse A\\{B, C};\nnew C;", "B"},
    {"InDocVar", u"<?php\nuse A\\B;\n/** @var B $x */\n$x = 1;", ""},
    {"InDocGeneric", u"<?php\nuse A\\B, A\\C;\n/** @return B<C> */\nfunction f() {}", ""},
    {"InDocAnnotation", u"<?php\nuse Doctrine\\ORM\\Mapping as ORM;\n/** @ORM\\Entity */\nclass E {}", ""},
    {"InDocMethodTag", u"<?php\nuse A\\B;\n/** @method B make() */\nclass E {}", ""},
    {"InDocKeywordIsNoAlias", u"<?php\nuse A\\Int;\n/** @var int $x */\n$x = 1;", "use A\\Int;"},
    // Names with a digit in them are names; only a leading digit makes a number.
    {"InDocNameWithZero", u"<?php\nuse Foo\\Psr0Loader;\n/** @var Psr0Loader $x */\n$x = 1;", ""},
    {"InDocNumberIsNoName", u"<?php\nuse A\\B;\n/** @var 0|B $x */\n$x = 1;", ""},
    {"InDocDashedIsNoName", u"<?php\nuse A\\B;\n/** @var class-string $x */\n$x = 1;", "use A\\B;"},
};

INSTANTIATE_TEST_SUITE_P(Aliases, UnusedAliasCases, ::testing::ValuesIn(Cases), SnippetCaseName());

TEST(UnusedAliasAnalysisTest, StatementsOfManyItemsKeepEveryBit) {
    // 130 items, every third one used: the items beyond 64 and 128 count too.
    std::u16string code = u"<?php\nuse ";
    std::u16string body;
    std::string expected;
    // Items 0, 3, ..., 129 are used, 44 in all, which leaves 86 expected. Since some items are
    // used, they are listed one by one and not as the whole statement.
    for (int i = 0; i < 130; ++i) {
        std::u16string name = u"N" + quorvale::text::Utf8ToUtf16(std::to_string(i));
        code += (i ? u", X\\" : u"X\\") + name;
        if (i % 3 == 0) {
            body += u"new " + name + u";\n";
        } else {
            if (!expected.empty())
                expected += " | ";
            expected += "X\\" + quorvale::text::Utf16ToUtf8(name);
        }
    }
    code += u";\n" + body;
    EXPECT_EQ(Unused(code), expected);
}

TEST(UnusedAliasAnalysisTest, UseItemSetGrowsPastOneWord) {
    UseItemSet set(200);
    // 63 and 64, like 127 and 128, lie on either side of a 64-bit boundary, and 199 is the last
    // valid index of 200.
    for (std::size_t i : {0u, 63u, 64u, 127u, 128u, 199u})
        set.Set(i);
    // Checks the unset indices too, so a bit written into the wrong word shows up.
    for (std::size_t i = 0; i < 200; ++i)
        EXPECT_EQ(set.Test(i), i == 0 || i == 63 || i == 64 || i == 127 || i == 128 || i == 199) << i;
    set.Set(500); // beyond the items: ignored
    EXPECT_FALSE(set.Test(500));
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
