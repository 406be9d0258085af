// The use block: sorted and cleaned as a whole, one import placed by the
// block's order or added to a group, and the removal of unused uses.
#include "refactoring/codeactions/UseStatements.h"

#include "../RefactoringTestSupport.h"
#include "BreakNeutral.h"

#include "refactoring/RefactoringFactory.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvale::php::refactoring::codeactions {
namespace {

using syntax::AliasKind;
using syntax::QualifiedName;
using F = UseSortFlags;

// Marks the caret in a snippet. It is one UTF-16 unit, which is why ApplyAt erases a single unit
// and Inserted subtracts 1 from the text length.
constexpr char16_t Caret = u'\u2038';

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

using testing::BreakNeutral;

// The offsets in Replacement count from the start of Code, which includes the 6 characters of
// "<?php\n" and no longer holds the caret mark.
struct Applied {
    std::u16string Code;
    TextReplacement Replacement;
    std::string Result; // break-neutral, without "<?php\n"; "invalid" when nothing applies
};

/// `action` applied to "<?php\n" + `snippet` at the caret mark (the end when none).
Applied ApplyAt(ICodeAction& action, std::u16string_view snippet) {
    Applied applied;
    applied.Code = u"<?php\n" + std::u16string(snippet);
    // The search runs over the text with its opening tag, so the index needs no shift: in `use
    // B;‸` the mark is found at 6 + 6 = 12.
    const std::size_t caret = applied.Code.find(Caret);
    int32_t position = static_cast<int32_t>(applied.Code.size());
    if (caret != std::u16string::npos) {
        // The mark goes before the text is tokenized. Its index then names the character that
        // followed it, so it serves as the caret position unchanged.
        applied.Code.erase(caret, 1);
        position = static_cast<int32_t>(caret);
    }
    codesense::parser::TokensBuffer tokens(std::make_shared<text::snapshot::TextSnap>(nullptr, applied.Code, 0),
                                           syntax::LanguageFeatures::PhpLevel84);
    // The action reads the buffer while the replacement below edits a copy of Code. Both must hold
    // the same text, or the returned span would point at the wrong characters.
    applied.Replacement = action.Apply(&tokens, position);
    // An invalid replacement has no usable span and must be caught before the casts below. An
    // empty text over an empty span is a different answer: it passes here and gives the snippet
    // back unchanged.
    if (applied.Replacement.IsInvalid()) {
        applied.Result = "invalid";
        return applied;
    }
    std::u16string result = applied.Code;
    // A span of length 0 inserts, and a replacement without text deletes what its span covers.
    result.replace(static_cast<std::size_t>(applied.Replacement.Span.Start()),
                   static_cast<std::size_t>(applied.Replacement.Span.Length()),
                   applied.Replacement.Text.value_or(u""));
    // Cuts the 6 characters of "<?php\n" off again. The actions write "\r\n" between statements
    // while the expected strings use "\n", hence the neutral form.
    applied.Result = BreakNeutral(std::u16string_view(result).substr(6));
    return applied;
}

// Sorts with no unused statements given, so a statement can vanish from the result only as a
// duplicate.
std::string Sorted(std::u16string_view snippet, int32_t flags) {
    SortUsesCodeAction action(flags);
    return ApplyAt(action, snippet).Result;
}

// Duplicates are dropped by comparing neighbours after sorting: B between two A's sorts to A, A, B
// and loses one A, while with flags 0 the A's stay apart and both remain. Names compare by
// segment, so A\B comes before the longer A\B\C, and that before A\Bc, because segment B precedes
// Bc.
TEST(UseStatementsTest, TheBlockIsWrittenAnewInOrder) {
    const struct {
        const char* name;
        // Without a caret mark the position is the end of the text, so with two namespaces the
        // last one's block is sorted. A caret inside a class or enum body finds no block, and the
        // code comes back as it was.
        const char16_t* code;
        // Bits are combined with `|`. With 0 the statements keep their written order;
        // CaseSensitive puts `B` before `a`, which sort the other way without it.
        int32_t flags;
        const char* expected;
    } rows[] = {
        {"two swapped", u"use B;\nuse A;\n", F::Alphabetic, "use A;\nuse B;\n"},
        {"class uses first", u"use function f;\nuse A;\n", F::Alphabetic, "use A;\nuse function f;\n"},
        {"an empty line between kinds", u"use function f;\nuse A;\n", F::Alphabetic | F::SeparateKinds,
         "use A;\n\nuse function f;\n"},
        {"kinds in their order", u"use const C;\nuse function f;\nuse Z;\n", F::Alphabetic | F::SeparateKinds,
         "use Z;\n\nuse function f;\n\nuse const C;\n"},
        {"comments move with their statements", u"use C;\n// about B\nuse B; // b\nuse A; /* a */\n", F::Alphabetic,
         "use A; /* a */\n// about B\nuse B; // b\nuse C;\n"},
        {"a comment before the block stays", u"// head\nuse B;\nuse A;\n", F::Alphabetic,
         "// head\nuse A;\nuse B;\n"},
        {"adjacent duplicates once", u"use A;\nuse B;\nuse A;\n", F::Alphabetic, "use A;\nuse B;\n"},
        {"names compare ignoring case", u"use A;\nuse a;\n", F::Alphabetic, "use A;\n"},
        {"an alias is another import", u"use A;\nuse A as B;\n", F::Alphabetic, "use A;\nuse A as B;\n"},
        {"unsorted duplicates apart stay", u"use A;\nuse B;\nuse A;\n", 0, "use A;\nuse B;\nuse A;\n"},
        {"by length", u"use Abc;\nuse Xy;\n", F::ByLength, "use Xy;\nuse Abc;\n"},
        {"equal lengths keep their order", u"use Cd;\nuse Ab;\n", F::ByLength, "use Cd;\nuse Ab;\n"},
        {"segment by segment", u"use A\\B\\C;\nuse A\\B;\nuse A\\Bc;\n", F::Alphabetic,
         "use A\\B;\nuse A\\B\\C;\nuse A\\Bc;\n"},
        {"letter case ignored", u"use B;\nuse a;\n", F::Alphabetic, "use a;\nuse B;\n"},
        {"letter case asked for", u"use a;\nuse B;\n", F::Alphabetic | F::CaseSensitive, "use B;\nuse a;\n"},
        {"a list statement ends the block", u"use D;\nuse B;\nuse A, C;\nuse Z;\nuse Y;\n", F::Alphabetic,
         "use B;\nuse D;\nuse A, C;\nuse Z;\nuse Y;\n"},
        {"an unterminated statement ends it", u"use D;\nuse B;\nuse A\n", F::Alphabetic, "use B;\nuse D;\nuse A\n"},
        {"group uses sort by their prefix", u"use B\\{X, Y};\nuse A;\n", F::Alphabetic, "use A;\nuse B\\{X, Y};\n"},
        {"in a namespace", u"namespace N;\nuse B;\nuse A;\n", F::Alphabetic, "namespace N;\nuse A;\nuse B;\n"},
        {"after declare", u"declare(strict_types=1);\nuse B;\nuse A;\n", F::Alphabetic,
         "declare(strict_types=1);\nuse A;\nuse B;\n"},
        {"the caret's namespace", u"namespace N;\nuse B;\nuse A;\nnamespace M;\nuse D;\nuse C;\n\u2038",
         F::Alphabetic, "namespace N;\nuse B;\nuse A;\nnamespace M;\nuse C;\nuse D;\n"},
        {"a caret in a class body finds no block", u"use B;\nuse A;\nclass K { \u2038 }", F::Alphabetic,
         "use B;\nuse A;\nclass K {  }"},
        {"a caret in an enum body finds no block", u"use B;\nuse A;\nenum E { use T; \u2038 }", F::Alphabetic,
         "use B;\nuse A;\nenum E { use T;  }"},
        {"a closure's use is none", u"use B;\nuse A;\n$f = function () use (\u2038$x) {};", F::Alphabetic,
         "use B;\nuse A;\n$f = function () use ($x) {};"},
        {"a caret in the block", u"use B;\u2038\nuse A;\nfoo();", F::Alphabetic, "use A;\nuse B;\nfoo();"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
    // tells which one failed.
    for (const auto& row : rows)
        EXPECT_EQ(Sorted(row.code, row.flags), row.expected) << row.name;
}

TEST(UseStatementsTest, TheReplacementCoversTheStatementsOnly) {
    SortUsesCodeAction action(F::Alphabetic);
    const Applied applied = ApplyAt(action, u"use B;\nuse A;\n");
    // Starts after the 6 characters of "<?php\n" and covers two statements of 6 characters and the
    // break between them: 6 + 1 + 6 = 13. The break after the last statement lies outside.
    EXPECT_EQ(applied.Replacement.Span, syntax::Span(6, 13));
    // Compared raw, not through BreakNeutral, so this pins the "\r\n" the action writes. There is
    // no closing break, since the one in the text is left in place.
    EXPECT_EQ(applied.Replacement.Text, u"use A;\r\nuse B;");
    // Without a block nothing changes.
    SortUsesCodeAction none(F::Alphabetic);
    // Finding no block gives an empty edit at offset 0, not an invalid replacement, unlike an
    // import that is there already.
    EXPECT_EQ(ApplyAt(none, u"echo 1;").Replacement, (TextReplacement{u"", syntax::Span(0, 0)}));
    // A null buffer gets the same empty edit.
    EXPECT_EQ(none.Apply(nullptr, 0), (TextReplacement{u"", syntax::Span(0, 0)}));
}

// The title depends on the sort bits and on whether removal is asked for, by the RemoveUnused bit
// or by a list of unused spans that is not empty. By length and alphabetic sorting share one title
// and id.
TEST(UseStatementsTest, TitlesAndKnownActionsFollowTheFlags) {
    const struct {
        int32_t flags;
        bool unused;
        const char* title;
        const char* id;
    } rows[] = {
        {F::Alphabetic, false, "Sort Uses", "SortUses"},
        {F::ByLength, false, "Sort Uses", "SortUses"},
        {0, false, "Uses Action", "RemoveUnusedUses"},
        {F::RemoveUnused, false, "Remove Unused Uses", "RemoveUnusedUses"},
        {0, true, "Remove Unused Uses", "RemoveUnusedUses"},
        {F::Alphabetic, true, "Remove and Sort Uses", "SortAndRemoveUnusedUses"},
    };
    for (const auto& row : rows) {
        // The action is never applied here, so the span's numbers don't matter, just that the list
        // has an entry.
        SortUsesCodeAction action(row.flags, row.unused ? std::vector{syntax::Span(0, 1)} : std::vector<syntax::Span>{});
        EXPECT_EQ(Utf8(action.Title()), row.title) << row.flags;
        EXPECT_EQ(Utf8(action.Info().Id.value_or(u"")), row.id) << row.flags;
    }
}

TEST(UseStatementsTest, UnusedStatementsAreLeftOut) {
    // "<?php\n" is 6 characters; `use B;` starts at 13.
    SortUsesCodeAction action(F::Alphabetic, {syntax::Span(13, 6)});
    // Removal and sorting combine: C, B, A loses B and the rest is sorted to A, C. The dropped
    // statement leaves no empty line behind.
    EXPECT_EQ(ApplyAt(action, u"use C;\nuse B;\nuse A;\n").Result, "use A;\nuse C;\n");
    // With flags 0 the unused statement still goes, because the list alone asks for it, and C and
    // A keep their written order.
    SortUsesCodeAction removeOnly(0, {syntax::Span(13, 6)});
    EXPECT_EQ(ApplyAt(removeOnly, u"use C;\nuse B;\nuse A;\n").Result, "use C;\nuse A;\n");
}

// Builds the action with a fallback offset and applies it to the snippet. The result is "invalid"
// when the name is imported already.
std::string Inserted(std::u16string_view snippet, std::u16string_view name, int32_t flags,
                     AliasKind kind = AliasKind::Type) {
    // Must be put together as in ApplyAt, because the offset computed from it is used in ApplyAt's
    // text. For `echo 1;` it is 6 + 7 = 13.
    const std::u16string code = u"<?php\n" + std::u16string(snippet);
    // No block decides: the statement goes to the end of the text.
    const auto start = static_cast<int32_t>(code.size()) - (code.find(Caret) != std::u16string::npos ? 1 : 0);
    InsertUseCodeAction action(u"", start, QualifiedName::Parse(name, false), kind, flags);
    return ApplyAt(action, snippet).Result;
}

// An existing group with a matching prefix takes the name relative to that prefix: A\X\Y enters
// `A\{B, D}` as `X\Y`. A function can join a class group with its keyword written before the item,
// but a class can't join a `use function` group and gets its own statement.
TEST(UseStatementsTest, AnImportGoesWhereTheOrderPutsIt) {
    const struct {
        const char* name;
        const char16_t* code;
        const char16_t* imported;
        // The sort bits decide the place, never whether the name is imported. By length, X\Y (3)
        // goes after A\B (3) and before C\DE (4). MergeIntoGroup is needed to turn a simple use
        // into a group, not to add to a group that exists.
        int32_t flags;
        // Orders the new statement against other kinds: a class goes before `use function`, and a
        // function after the class uses.
        AliasKind kind;
        const char* expected;
    } rows[] = {
        {"between two", u"use A\\B;\nuse A\\D;", u"A\\C", F::Alphabetic, AliasKind::Type,
         "use A\\B;\nuse A\\C;\nuse A\\D;"},
        {"imported already", u"use A\\B;\nuse A\\D;", u"A\\B", F::Alphabetic, AliasKind::Type, "invalid"},
        {"imported already in another letter case", u"use A\\B;", u"a\\b", F::Alphabetic, AliasKind::Type,
         "invalid"},
        {"after the last of its kind", u"use A\\B;\nuse A\\D;\n\necho 1;", u"Z\\Z", F::Alphabetic, AliasKind::Type,
         "use A\\B;\nuse A\\D;\nuse Z\\Z;\n\necho 1;"},
        {"before a later kind", u"use function A\\f;", u"A\\B", F::Alphabetic, AliasKind::Type,
         "use A\\B;\nuse function A\\f;"},
        {"first of its kind at the start offset", u"use A\\B;", u"A\\f", F::Alphabetic, AliasKind::Function,
         "use A\\B;\nuse function A\\f;"},
        {"into a group", u"use A\\{B, D};", u"A\\C", F::Alphabetic, AliasKind::Type, "use A\\{B, C, D};"},
        {"first in a group", u"use A\\{B, D};", u"A\\A", F::Alphabetic, AliasKind::Type, "use A\\{A, B, D};"},
        {"last in a group", u"use A\\{B, D};", u"A\\E", F::Alphabetic, AliasKind::Type, "use A\\{B, D, E};"},
        {"deeper in a group", u"use A\\{B, D};", u"A\\X\\Y", F::Alphabetic, AliasKind::Type,
         "use A\\{B, D, X\\Y};"},
        {"a group has it", u"use A\\{B, D};", u"A\\D", F::Alphabetic, AliasKind::Type, "invalid"},
        {"a function into a class group", u"use A\\{B, D};", u"A\\f", F::Alphabetic, AliasKind::Function,
         "use A\\{B, D, function f};"},
        {"a class beside a function group", u"use function A\\{f, g};", u"A\\C", F::Alphabetic, AliasKind::Type,
         "use A\\C;\nuse function A\\{f, g};"},
        {"a simple use becomes a group", u"use A\\B;", u"A\\C", F::Alphabetic | F::MergeIntoGroup, AliasKind::Type,
         "use A\\{B, C};"},
        {"the new name first", u"use A\\C;", u"A\\B", F::Alphabetic | F::MergeIntoGroup, AliasKind::Type,
         "use A\\{B, C};"},
        {"the alias kept", u"use A\\C as K;", u"A\\B", F::Alphabetic | F::MergeIntoGroup, AliasKind::Type,
         "use A\\{B, C as K};"},
        {"no group without the flag", u"use A\\B;", u"A\\C", F::Alphabetic, AliasKind::Type,
         "use A\\B;\nuse A\\C;"},
        {"no group of another namespace", u"use A\\B;", u"X\\C", F::Alphabetic | F::MergeIntoGroup,
         AliasKind::Type, "use A\\B;\nuse X\\C;"},
        {"a name under an alias is not imported", u"use A\\B as C;", u"A\\B", F::Alphabetic, AliasKind::Type,
         "use A\\B as C;\nuse A\\B;"},
        // Imported or not is the name alone, never the order.
        {"no sort bits: a new name", u"use A\\B;", u"X\\Y", 0, AliasKind::Type, "use A\\B;\nuse X\\Y;"},
        {"no sort bits: the same name", u"use A\\B;", u"A\\B", 0, AliasKind::Type, "invalid"},
        {"equal lengths: a new name", u"use A\\B;", u"C\\D", F::ByLength, AliasKind::Type, "use A\\B;\nuse C\\D;"},
        {"equal lengths: before a longer one", u"use A\\B;\nuse C\\DE;", u"X\\Y", F::ByLength, AliasKind::Type,
         "use A\\B;\nuse X\\Y;\nuse C\\DE;"},
        {"no sort bits: into a group", u"use A\\{B, D};", u"A\\C", 0, AliasKind::Type, "use A\\{B, D, C};"},
        {"no sort bits: a group has it", u"use A\\{B, D};", u"A\\b", 0, AliasKind::Type, "invalid"},
        {"a group item under its own name", u"use Z\\Z;\nuse A\\{B};", u"A\\B", F::Alphabetic, AliasKind::Type,
         "invalid"},
        {"merging never duplicates a later import", u"use A\\B;\nuse A\\C;", u"A\\C",
         F::Alphabetic | F::MergeIntoGroup, AliasKind::Type, "invalid"},
        {"no block", u"echo 1;", u"X\\Y", F::Alphabetic, AliasKind::Type, "echo 1;\nuse X\\Y;"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Inserted(row.code, row.imported, row.flags, row.kind), row.expected) << row.name;
}

TEST(UseStatementsTest, TheIndentationFollowsTheInsertedStatement) {
    // Start offset 0 lies before "<?php", yet the import lands among the uses: once a block is
    // found, its order decides and the offset is not used.
    InsertUseCodeAction action(u"    ", 0, QualifiedName::Parse(u"A\\C", false), AliasKind::Type, F::Alphabetic);
    // The mark stands inside the braces, so the block of namespace N is the one found.
    const Applied applied = ApplyAt(action, u"namespace N {\n    use A\\B;\n    use A\\D;\u2038\n}");
    EXPECT_EQ(applied.Result, "namespace N {\n    use A\\B;\n    use A\\C;\n    use A\\D;\n}");
    EXPECT_EQ(Utf8(action.Title()), "Insert Use");
    // The statement alone, without the indentation given to the constructor or a line break.
    EXPECT_EQ(Utf8(action.StatementText()), "use A\\C;");
    // The name is parsed from its fully qualified form, but the statement is written without the
    // leading backslash.
    InsertUseCodeAction constant(u"", 0, QualifiedName::Parse(u"\\A\\C", true), AliasKind::Constant, 1);
    EXPECT_EQ(Utf8(constant.StatementText()), "use const A\\C;");
}

// The constructor itself refuses the offset, before a text is involved. A try block is used
// instead of EXPECT_THROW so that the parameter name can be checked too.
TEST(UseStatementsTest, ANegativeStartFails) {
    try {
        InsertUseCodeAction action(u"", -1, QualifiedName::Parse(u"A", false), AliasKind::Type, 1);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentOutOfRangeException& error) {
        EXPECT_EQ(error.ParamName(), "start");
    }
}

TEST(UseStatementsTest, TheRemovalOfUnusedUsesNeedsItsBitAndSomethingUnused) {
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/t/u.php", u"<?php\nuse A\\One;\nuse A\\Two;\nuse A\\Three;\nnew Two;\n");
    // The factory takes a pointer to a mutable root, while the file hands out a const one.
    auto* root = const_cast<syntax::ast::GlobalCode*>(&file->Root());
    std::shared_ptr<SortUsesCodeAction> action;
    syntax::Span span;
    // One and Three are unused, but without the RemoveUnused bit nothing is offered, and the span
    // is set to Invalid.
    EXPECT_FALSE(RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(root, F::Alphabetic, action, span));
    EXPECT_EQ(span, syntax::Span::Invalid());
    EXPECT_EQ(action, nullptr);
    // ASSERT, because the action is dereferenced below.
    ASSERT_TRUE(RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(root, F::Alphabetic | F::RemoveUnused, action,
                                                                     span));
    // From `use A\One;` to the end of `use A\Three;`.
    EXPECT_EQ(span, syntax::Span(6, 34));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Utf8(action->Title()), "Remove and Sort Uses");
    // The snippet repeats the file's text, since the action carries offsets found in that file.
    // The mark stands after the uses, so erasing it moves none of them.
    EXPECT_EQ(ApplyAt(*action, u"use A\\One;\nuse A\\Two;\nuse A\\Three;\n\u2038new Two;\n").Result,
              "use A\\Two;\nnew Two;\n");

    // The bit is set this time, but the one import is used by `new Two`, so there is nothing to
    // remove.
    auto used = project->Add(u"/t/v.php", u"<?php\nuse A\\Two;\nnew Two;\n");
    EXPECT_FALSE(RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(
        const_cast<syntax::ast::GlobalCode*>(&used->Root()), F::RemoveUnused, action, span));
    EXPECT_EQ(span, syntax::Span::Invalid());
    // A null root is answered with false.
    EXPECT_FALSE(RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(nullptr, F::RemoveUnused, action, span));
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
