/*
 * Checks the helpers under the statement rewrites: re-indenting a piece of code, reading the
 * indent at an offset, and deciding whether a `switch` or an `if` chain can be converted. The
 * indent checks need at most a token buffer from TokensOf. The structural ones need a tree, so
 * Parse builds a one-file project and FirstOf digs the statement out of it. Nodes are turned back
 * into source text through Parsed::Text, so that expectations can be plain strings.
 */
#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsHelper.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring::codeactions {
namespace {

using namespace syntax::ast;

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

// Lexes at the PHP 8.5 level. Token offsets are offsets into `code`, so callers pass text that
// includes the opening tag.
std::unique_ptr<codesense::parser::TokensBuffer> TokensOf(const std::u16string& code) {
    return std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), syntax::LanguageFeatures::PhpLevel85);
}

// Breadth-first from `root`, itself a candidate, so the match nearest the root wins: for an `if`
// whose `else` block holds another `if`, the outer one. Null when there is no T.
template <class T>
T* FirstOf(LangElement* root) {
    std::vector<LangElement*> pending{root};
    while (!pending.empty()) {
        LangElement* element = pending.front();
        pending.erase(pending.begin());
        if (auto* found = NodeCast<T>(element))
            return found;
        for (LangElement* child : syntax::query::QueryExtensions::Children(element))
            if (child)
                pending.push_back(child);
    }
    return nullptr;
}

// Code has to be the very text that was parsed, prefix included, because Text cuts it with the
// nodes' spans. A null element reads as "-", which is how an arm without a value shows up in
// SwitchItems.
struct Parsed {
    std::shared_ptr<testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    std::u16string Code;
    GlobalCode* Root() const { return const_cast<GlobalCode*>(&File->Root()); }
    std::string Text(const LangElement* element) const {
        return element ? Utf8(std::u16string_view(Code).substr(static_cast<std::size_t>(element->Span().Start()),
                                                               static_cast<std::size_t>(element->Span().Length())))
                       : "-";
    }
};

Parsed Parse(std::u16string_view snippet) {
    Parsed parsed;
    parsed.Code = u"<?php\n" + std::u16string(snippet);
    parsed.Project = testing::TestProject::Create();
    parsed.File = parsed.Project->Add(u"/test/helpers.php", parsed.Code);
    return parsed;
}

// The first non-blank line gives up its own blanks, later lines lose the smallest indent found
// among them, and then `Indent` is put in front. In the row where the first line does not set the
// minimum, the later lines have 8 and 12 blanks: 8 go, 2 are added, and they end with 2 and 6.
TEST(CodeActionsStatementHelpersTest, AdjustIndent) {
    struct Row {
        const char* Name;
        const char16_t* Text;
        const char16_t* Indent;
        const char16_t* Expected;
    };
    // Blank lines stay out of the minimum. In the row that empties them, counting the line of 3
    // blanks would leave `b();` one blank, where none is expected.
    static constexpr Row rows[] = {
        {"empty", u"", u"  ", u""},
        {"one line loses its blanks", u"    a();", u"", u"a();"},
        {"one line gets the indent", u"  a();", u"\t", u"\ta();"},
        {"common indent removed, deeper kept", u"    a();\n    if ($x) {\n        b();\n    }", u"",
         u"a();\nif ($x) {\n    b();\n}"},
        {"first line does not set the minimum", u"a();\n        b();\n            c();", u"  ",
         u"  a();\n  b();\n      c();"},
        {"blank lines before the first are dropped, later ones emptied", u"\n  \n    a();\n   \n    b();", u"",
         u"a();\n\nb();"},
        {"trailing break gives an empty last line", u"\n    a();\n", u"", u"a();\n"},
        {"CR LF and CR split too", u"  a();\r\n  b();\r  c();", u"", u"a();\nb();\nc();"},
        {"tabs count as blanks", u"\ta();\n\t\tb();\n\t\t\tc();", u"", u"a();\nb();\n\tc();"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(CodeActionsHelper::AdjustIndent(row.Text, row.Indent)), Utf8(row.Expected)) << row.Name;
}

// Lines that begin inside a string are neither shifted nor counted for the minimum: in the nowdoc
// row they have 2 and 0 blanks, and counting them would leave `b();` its 4. The closing marker of
// a heredoc must stay put too, since PHP strips the marker's indent from the string's lines and
// moving it would change the value.
TEST(CodeActionsStatementHelpersTest, AdjustIndentKeepsLinesInsideStrings) {
    // Each body starts after "<?php\n"; its string lines must keep their blanks.
    struct Row {
        const char* Name;
        const char16_t* Body;
        const char16_t* Expected;
    };
    static constexpr Row rows[] = {
        {"single-quoted", u"    $a = 'x\n    y';\n    b();", u"$a = 'x\n    y';\nb();"},
        {"double-quoted with a variable", u"    $a = \"$x\n      y\";\n    b();", u"$a = \"$x\n      y\";\nb();"},
        {"heredoc with its closing marker", u"    $a = <<<EOT\n      x\n    EOT;\n    b();",
         u"$a = <<<EOT\n      x\n    EOT;\nb();"},
        {"nowdoc", u"    $a = <<<'EOT'\n  x\nEOT;\n    b();", u"$a = <<<'EOT'\n  x\nEOT;\nb();"},
        {"comment lines are code", u"    /*\n     * c\n     */\n    b();", u"/*\n * c\n */\nb();"},
    };
    for (const Row& row : rows) {
        const std::u16string code = u"<?php\n" + std::u16string(row.Body);
        auto tokens = TokensOf(code);
        // The last argument is where the body starts in the lexed code, the length of the prefix;
        // it relates lines of the body to token positions.
        EXPECT_EQ(Utf8(CodeActionsHelper::AdjustIndent(row.Body, u"", tokens.get(), 6)), Utf8(row.Expected))
            << row.Name;
    }
}

// The indent is as wide as the text before the offset on its line: blanks are copied, other
// characters become spaces. For `if` that is two spaces and a tab, then 8 spaces for `$a = 1; `. A
// missing buffer gives an empty string.
TEST(CodeActionsStatementHelpersTest, IndentStringAt) {
    const std::u16string code = u"<?php\n  \t$a = 1; if ($b) {}\nx";
    auto tokens = TokensOf(code);
    const auto at = [&](std::u16string_view marker) {
        return Utf8(CodeActionsHelper::IndentStringAt(tokens.get(), static_cast<int32_t>(code.find(marker))));
    };
    EXPECT_EQ(at(u"$a"), "  \t");
    EXPECT_EQ(at(u"if"), "  \t        ");
    EXPECT_EQ(at(u"x"), "");
    EXPECT_EQ(Utf8(CodeActionsHelper::IndentStringAt(tokens.get(), 3)), "   ");
    EXPECT_EQ(Utf8(CodeActionsHelper::IndentStringAt(nullptr, 3)), "");
}

/// The arms as "case => value" (or "case := target = value"), "" when refused.
std::string SwitchItems(std::u16string_view snippet) {
    Parsed parsed = Parse(snippet);
    auto* switchStmt = FirstOf<SwitchStmt>(parsed.Root());
    if (!switchStmt)
        return "no switch";
    std::vector<CodeActionsHelper::SwitchItem> items;
    if (!CodeActionsHelper::IsSimpleSwitch(*switchStmt, items))
        return "";
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += "; ";
        text += item.CaseValue ? parsed.Text(item.CaseValue) : "default";
        if (item.Assignment)
            text += " := " + parsed.Text(item.Assignment);
        else
            text += " => " + parsed.Text(item.ReturnValue);
    }
    // Both summaries can be absent: mixed arms satisfy neither, and a bare `return;` has no value,
    // so AllIsReturn is false for it.
    std::string all = CodeActionsHelper::AllIsReturn(&items) ? " [returns]" : "";
    const Expression* variable = nullptr;
    if (CodeActionsHelper::AllIsAssignmentToSameVariable(&items, variable))
        all += " [assigns " + parsed.Text(variable) + "]";
    return text + all;
}

TEST(CodeActionsStatementHelpersTest, SimpleSwitch) {
    struct Row {
        const char* Name;
        const char16_t* Code;
        const char* Expected;
    };
    // An arm has to be a return, or one plain assignment followed by a break out of this switch
    // alone. `break 1` is such a break, while `break 2` would leave the surrounding loop as well.
    static constexpr Row rows[] = {
        {"returns", u"switch ($a) { case 1: return 'x'; default: return 'y'; }",
         "1 => 'x'; default => 'y' [returns]"},
        {"bare return is an arm without value", u"switch ($a) { case 1: return; }", "1 => -"},
        {"blocks unwrapped", u"switch ($a) { case 1: { { return 2; } } }", "1 => 2 [returns]"},
        {"assignments", u"switch ($a) { case 1: $x = 2; break; default: $x = 3; break; }",
         "1 := $x = 2; default := $x = 3 [assigns $x]"},
        {"different targets", u"switch ($a) { case 1: $x = 2; break; case 2: $y = 3; break; }",
         "1 := $x = 2; 2 := $y = 3"},
        {"same element target", u"switch ($a) { case 1: $o->p = 2; break; case 2: $o->p = 3; break; }",
         "1 := $o->p = 2; 2 := $o->p = 3 [assigns $o->p]"},
        {"mixed returns and assignments", u"switch ($a) { case 1: $x = 2; break; case 2: return 3; }",
         "1 := $x = 2; 2 => 3"},
        {"break 1 leaves only the switch", u"switch ($a) { case 1: $x = 2; break 1; }", "1 := $x = 2 [assigns $x]"},
        {"empty case falls through", u"switch ($a) { case 1: case 2: return 3; }", ""},
        {"two statements then break", u"switch ($a) { case 1: f(); $x = 2; break; }", ""},
        {"break 2 leaves an outer loop", u"while (1) { switch ($a) { case 1: $x = 2; break 2; } }", ""},
        {"reference assignment", u"switch ($a) { case 1: $x = &$b; break; }", ""},
        {"compound assignment", u"switch ($a) { case 1: $x += 2; break; }", ""},
        {"assignment then continue", u"while (1) { switch ($a) { case 1: $x = 2; continue; } }", ""},
        {"no arms", u"switch ($a) { }", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SwitchItems(row.Code), row.Expected) << row.Name;
}

TEST(CodeActionsStatementHelpersTest, CanBeConvertedToSwitch) {
    struct Row {
        const char* Name;
        const char16_t* Code;
        const char* Subject;
    };
    // `===` is refused because `switch` compares loosely. A lone `if` is not enough; an `elseif`
    // or `else` must follow. An `else if` without braces continues the chain, but braces end it,
    // so `$b` in the last row does not clash with `$a`.
    static constexpr Row rows[] = {
        {"if and elseif", u"if ($a == 1) {} elseif ($a == 2) {}", "$a"},
        {"if and else", u"if ($a == 1) {} else {}", "$a"},
        {"else if continues the chain", u"if ($a->b == 1) {} else if ($a->b == 'x') {} else {}", "$a->b"},
        {"if alone", u"if ($a == 1) {}", ""},
        {"identity", u"if ($a === 1) {} elseif ($a === 2) {}", ""},
        {"other subject", u"if ($a == 1) {} elseif ($b == 2) {}", ""},
        {"value on the left", u"if ($a == 1) {} elseif (2 == $a) {}", ""},
        {"not a comparison", u"if ($a == 1) {} elseif ($a) {}", ""},
        {"nested if in else stays apart", u"if ($a == 1) {} else { if ($b == 2) {} }", "$a"},
    };
    for (const Row& row : rows) {
        Parsed parsed = Parse(row.Code);
        auto* ifStmt = FirstOf<IfStmt>(parsed.Root());
        ASSERT_TRUE(ifStmt) << row.Name;
        const Expression* subject = nullptr;
        const bool can = CodeActionsHelper::CanBeConvertedToSwitch(*ifStmt, subject);
        EXPECT_EQ(can ? parsed.Text(subject) : std::string(), row.Subject) << row.Name;
        // The subject is set exactly when the answer is yes, so a refusal halfway down the chain
        // must not leave the first subject behind.
        EXPECT_EQ(can, subject != nullptr) << row.Name;
    }
}

TEST(CodeActionsStatementHelpersTest, AbsentOrEmptyItemLists) {
    // A non-null start value, compared here but not dereferenced, makes the reset visible:
    // starting from null, the last check would hold even if the call left `variable` alone.
    const Expression* variable = reinterpret_cast<const Expression*>(1);
    EXPECT_FALSE(CodeActionsHelper::AllIsReturn(nullptr));
    const std::vector<CodeActionsHelper::SwitchItem> none;
    EXPECT_FALSE(CodeActionsHelper::AllIsReturn(&none));
    EXPECT_FALSE(CodeActionsHelper::AllIsAssignmentToSameVariable(&none, variable));
    EXPECT_EQ(variable, nullptr);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
