// Which blocks no path reaches, and how a body is left: goldens over small
// bodies, the statement query, and a graph deeper than the walk's limit.
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/SemanticUtils.h"
#include "types/cfg/UnreachableBlockVisitor.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow {
namespace {

struct Built {
    std::unique_ptr<syntax::CodeSourceUnit> Unit;
    std::unique_ptr<ControlFlowGraph> Graph;
};

Built Build(std::u16string code) {
    Built built;
    built.Unit = syntax::CodeSourceUnit::ParseCode(std::move(code), u"reach.php");
    EXPECT_NE(built.Unit->Ast(), nullptr);
    built.Graph = ControlFlowGraph::Build(built.Unit->Ast()->Statements());
    return built;
}

std::string SourceOf(const Built& built, const syntax::ast::Statement& statement) {
    const syntax::Span span = statement.Span();
    return text::Utf16ToUtf8(
        built.Unit->Code().substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length())));
}

/// "dead: <first statement of each unreachable block> | jumps: ... | flags"
std::string Describe(const Built& built, const UnreachableBlockVisitor::Result& result) {
    std::string text = "dead:";
    for (const Block* block : result.UnreachableBlocks)
        text += " " + SourceOf(built, *block->Statements().front());
    text += " | jumps:";
    for (const syntax::ast::Statement* jump : result.ExitJumps)
        text += " " + SourceOf(built, *jump);
    text += " |";
    if (result.FallsOffTheEnd)
        text += " falls";
    if (result.ExitUnreachable)
        text += " no-exit";
    if (result.ExceptionExitReached)
        text += " throws";
    if (result.Overflow)
        text += " overflow";
    return text;
}

TEST(UnreachableBlocksTest, Goldens) {
    struct Golden {
        const char16_t* Code;
        const char* Result;
    };
    const Golden goldens[] = {
        {u"<?php a(); b();", "dead: | jumps: | falls"},
        {u"<?php return 1; a();", "dead: a(); | jumps: return 1; |"},
        // A return in finally: nothing after the try runs.
        {u"<?php try { a(); } finally { return 2; } b();", "dead: b(); | jumps: return 2; |"},
        // A try without catch: its finally runs, then the body's return leaves.
        {u"<?php try { return 1; } finally { c(); } d();", "dead: d(); | jumps: return 1; |"},
        {u"<?php try { a(); } catch (E $e) { return 1; } b();", "dead: | jumps: return 1; | falls"},
        {u"<?php while (c()) { while (d()) { break 2; x(); } y(); } z();", "dead: x(); | jumps: | falls"},
        {u"<?php goto end; a(); end: b();", "dead: a(); | jumps: | falls"},
        // Falling through a switch case and off the end of the body.
        {u"<?php switch ($x) { case 1: a(); case 2: b(); break; } if ($y) return;", "dead: | jumps: return; | falls"},
        {u"<?php throw new E(); a();", "dead: a(); | jumps: | no-exit throws"},
        // Constant conditions both ways.
        {u"<?php if (0) { a(); } else { b(); }", "dead: a(); | jumps: | falls"},
        {u"<?php if ('x') { a(); } else { b(); }", "dead: b(); | jumps: | falls"},
        {u"<?php while (true) { a(); } b();", "dead: b(); | jumps: | no-exit"},
        {u"<?php while (false) { a(); } b();", "dead: a(); | jumps: | falls"},
        {u"<?php do { a(); } while (0); b();", "dead: | jumps: | falls"},
    };
    for (const Golden& golden : goldens) {
        Built built = Build(golden.Code);
        EXPECT_EQ(Describe(built, UnreachableBlockVisitor::CollectUnreachableBlocks(*built.Graph)), golden.Result)
            << text::Utf16ToUtf8(golden.Code);
    }
}

TEST(UnreachableBlocksTest, StatementQuery) {
    Built built = Build(u"<?php a(); return; b();");
    auto statements = built.Unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 3u);
    using analysis::helpers::SemanticUtils;
    EXPECT_TRUE(SemanticUtils::IsReachable(built.Graph.get(), *statements[0]));
    EXPECT_FALSE(SemanticUtils::IsReachable(built.Graph.get(), *statements[2]));
    EXPECT_THROW(SemanticUtils::IsReachable(nullptr, *statements[0]), ArgumentNullException);
}

TEST(UnreachableBlocksTest, DeepChainOverflowsWithoutCrashing) {
    // Each label starts a block: 20,000 blocks one after the other.
    std::u16string code = u"<?php ";
    for (int i = 0; i < 20000; ++i) {
        std::string label = "l" + std::to_string(i) + ": a();";
        code += std::u16string(label.begin(), label.end());
    }
    Built built = Build(code);
    const auto result = UnreachableBlockVisitor::CollectUnreachableBlocks(*built.Graph);
    EXPECT_TRUE(result.Overflow);
    EXPECT_TRUE(result.ExitUnreachable) << "the walk stopped before the end";
}

} // namespace
} // namespace quorvale::php::controlflow
