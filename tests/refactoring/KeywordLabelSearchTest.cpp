// Keyword highlighting and label references: the element at the caret (a
// keyword or a label) and the other keywords of its construct, in walk order.
#include "ReferenceSearchSupport.h"

#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindLabelVisitor.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::DescribeReferences;
using testing::Fixture;
using testing::MakeFixture;

// One search case. Code holds a single ‸ that marks the caret, and Expected is the whole result in
// walk order, entries joined by "; ", each with the highlighted text, its flags and the node kind.
// Name only appears in the failure message.
struct Row {
    const char* Name;
    const char16_t* Code;
    const char* Expected;
};

// Each row gets a fixture of its own, so no file or element carries over to the next row. The
// check is an EXPECT, so a failing row does not hide the ones after it.
void RunRows(std::span<const Row> rows) {
    // Registering in every test, not once for the program, lets a test run alone or in any order.
    visitors::RegisterKeywordAndLabelSearches();
    for (const Row& row : rows) {
        Fixture fixture = MakeFixture({{u"/t/a.php", row.Code}});
        EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(
                                                  fixture.Files, fixture.Provider.get(), fixture.Element.get())),
                  row.Expected)
            << row.Name;
    }
}

// With the caret on a jump, the result is the keywords of the statement it leaves plus the other
// jumps with the same target. In a single for loop, "break 2" aims past the loop and is left out,
// "break 1" counts like a plain break, and "break $n" is kept although its level is unknown. A
// continue looks through a switch to the loop around it, while a break stops at the switch.
TEST(KeywordSearchTest, LoopsAndTheirJumps) {
    static const Row rows[] = {
        {"nested loops are skipped whole",
         u"<?php foreach ($a as $v) { while (1) { break; } ‸break; }",
         "foreach D ForeachStmt; break D JumpStmt"},
        {"break 2 never, break 1 and break",
         u"<?php for (;;) { break 2; break 1; ‸break; }",
         "for D ForStmt; break D JumpStmt; break D JumpStmt"},
        {"a variable level is highlighted",
         u"<?php for (;;) { break $n; ‸continue; }",
         "for D ForStmt; break D JumpStmt; continue D JumpStmt"},
        {"the alternative syntax closes with its keyword",
         u"<?php foreach ($a as $v): ‸break; endforeach;",
         "foreach D ForeachStmt; break D JumpStmt; endforeach D ForeachStmt"},
        {"for with endfor", u"<?php for (;;): ‸continue; endfor;", "for D ForStmt; continue D JumpStmt; endfor D ForStmt"},
        {"while with endwhile",
         u"<?php while (1): ‸break; endwhile;",
         "while D WhileStmt; break D JumpStmt; endwhile D WhileStmt"},
        {"do and its while", u"<?php do { ‸continue; } while (0);", "do D WhileStmt; continue D JumpStmt; while D WhileStmt"},
        {"a switch inside the loop is walked for continue",
         u"<?php foreach ($a as $v) { switch ($v) { case 1: ‸continue; } }",
         "foreach D ForeachStmt; continue D JumpStmt"},
        {"a break of a switch leaves the switch; its loops are skipped",
         u"<?php switch ($a) { case 1: for (;;) { break; } ‸break; default: break; }",
         "switch D SwitchStmt; break D JumpStmt; break D JumpStmt"},
        {"endswitch", u"<?php switch ($a): case 1: ‸break; endswitch;", "switch D SwitchStmt; break D JumpStmt; endswitch D SwitchStmt"},
        {"a switch inside the loop is skipped for break",
         u"<?php while (1) { switch ($a) { case 1: break; } ‸break; }",
         "while D WhileStmt; break D JumpStmt"},
        {"a closure in the loop is skipped",
         u"<?php for (;;) { $f = function () { for (;;) {} }; ‸break; }",
         "for D ForStmt; break D JumpStmt"},
        {"a loop keyword itself is no group", u"<?php ‸while (1) { break; }", ""},
    };
    RunRows(rows);
}

// The caret may sit on any keyword of the construct, even inside the word as in el‸se. "else if"
// gives two entries, since it is two keywords, where "elseif" gives one. From a case, only the
// labels of that switch are listed: "case 2" of the inner switch is missing, and so is the keyword
// switch itself, which a break would include.
TEST(KeywordSearchTest, BranchesSwitchesAndTry) {
    static const Row rows[] = {
        {"else if continues the chain",
         u"<?php if ($a) {} ‸else if ($b) {} else {}",
         "if D IfStmt; else D IfStmt; if D IfStmt; else D IfStmt"},
        {"the alternative syntax",
         u"<?php ‸if ($a): elseif ($b): else: endif;",
         "if D IfStmt; elseif D IfStmt; else D IfStmt; endif D IfStmt"},
        {"an inner if is not part of the chain",
         u"<?php if ($a) { if ($b) {} } el‸se {}",
         "if D IfStmt; else D IfStmt"},
        {"case and default of one switch",
         u"<?php switch ($a) { ‸case 1: switch ($b) { case 2: } default: }",
         "case D CaseItem; default D DefaultItem"},
        {"try, catch and finally of one statement",
         u"<?php try { try {} catch (E $e) {} } ‸catch (A $a) {} finally {}",
         "try D TryStmt; catch D CatchItem; finally D FinallyItem"},
    };
    RunRows(rows);
}

// Returns and yields are grouped by the routine that holds them, so the closure's "return 1" is
// missing while 3 and 2 of the outer function are listed. Echo has no such border: global code and
// the body of f land in one list. The entry keeps the spelling of the source, hence ECHO, and an
// echo with several arguments has another node kind.
TEST(KeywordSearchTest, RoutinesAndEcho) {
    static const Row rows[] = {
        {"a closure's return is another routine's",
         u"<?php function f() { $g = function () { return 1; }; if ($a) return 3; ‸return 2; }",
         "return D JumpStmt; return D JumpStmt"},
        {"global code's returns leave functions alone",
         u"<?php function f() { return 1; } if ($a) { ‸return; } return 2;",
         "return D JumpStmt; return D JumpStmt"},
        {"yield and yield from, not an arrow function's",
         u"<?php function g() { ‸yield 1; yield from h(); $f = fn() => yield 2; }",
         "yield D YieldEx; yield D YieldFromEx"},
        {"echo in any letter case, not the short tag",
         u"<?php ECHO $x; ?>a<?= $y ?><?php function f() { ‸echo $z, 1; }",
         "ECHO D SimpleEcho; echo D MultiEcho"},
    };
    RunRows(rows);
}

// With the caret on a goto, the list holds the label's declaration, flagged decl, as well as the
// jumps to it. Label names are compared with their case: "goto A" is no reference to the label a.
TEST(LabelSearchTest, LabelsAreLocalToTheirRoutine) {
    static const Row rows[] = {
        {"the label and its goto, not another function's",
         u"<?php function f() { end: goto ‸end; } function g() { end: goto end; }",
         "end D,decl LabelStmt; end D GotoStmt"},
        {"global code, functions skipped",
         u"<?php a: if ($x) goto ‸a; function f() { a: goto a; } goto A;",
         "a D,decl LabelStmt; a D GotoStmt"},
        {"a closure's labels are its own",
         u"<?php function f() { $g = function () { x: goto x; }; ‸x: goto x; }",
         "x D,decl LabelStmt; x D GotoStmt"},
    };
    RunRows(rows);
}

// Both a.php and b.php have a global label a, yet only the pair in the caret's file may be listed.
TEST(LabelSearchTest, AGlobalLabelIsFoundOnceWhenTheFilesAreSearchedInChunks) {
    visitors::RegisterKeywordAndLabelSearches();
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php a: goto ‸a;"},
                                   {u"/t/b.php", u"<?php a: goto a;"},
                                   {u"/t/c.php", u"<?php echo 1;"}});
    // The whole string is compared, so a label search repeated for each chunk would show up here
    // as duplicate entries.
    EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesInChunks(
                                              fixture.Files, fixture.Provider.get(), fixture.Element.get(), 3)),
              "a.php:a D,decl LabelStmt; a.php:a D GotoStmt");
}

// Echoes, unlike labels, are collected across files and from inside functions. The short tag in
// c.php adds nothing to the list.
TEST(KeywordSearchTest, EchoesOfEveryFileInChunks) {
    visitors::RegisterKeywordAndLabelSearches();
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php ‸echo 1;"},
                                   {u"/t/b.php", u"<?php function f() { echo 2; }"},
                                   {u"/t/c.php", u"<?= 3 ?>"}});
    // The entries must come out in file order, a.php before b.php, whichever chunk finishes first.
    EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesInChunks(
                                              fixture.Files, fixture.Provider.get(), fixture.Element.get(), 3)),
              "a.php:echo D SimpleEcho; b.php:echo D SimpleEcho");
}

// A null element is refused with an exception even when the file list is empty, so a missing
// element cannot pass for a search without results.
TEST(KeywordSearchTest, MissingElementsFail) {
    EXPECT_THROW(visitors::FindKeywordVisitor::FindReferences({}, nullptr, nullptr), ArgumentNullException);
    EXPECT_THROW(visitors::FindLabelVisitor::FindReferences({}, nullptr, nullptr), ArgumentNullException);
    // A label element named by hand, without scope, searches its own file.
    Fixture named = MakeFixture({{u"/t/a.php", u"<?php a: goto a; function f() { a: }"}}, {u"a", NodeKind::Label});
    // The file list passed here is empty, so the two entries can only come from the file the
    // element names. The label inside f is not listed: without a scope the element counts as one
    // of global code.
    EXPECT_EQ(DescribeReferences(named, visitors::FindLabelVisitor::FindReferences({}, nullptr, named.Element.get())),
              "a D,decl LabelStmt; a D GotoStmt");
}

} // namespace
} // namespace quorvale::php::refactoring
