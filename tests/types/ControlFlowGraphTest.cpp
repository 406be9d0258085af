// The control-flow graph builder: goldens of the graphs of small bodies, one
// block or edge per line, and the walks over them.
#include "ControlFlowDump.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/cfg/BuilderVisitor.h"
#include "types/cfg/FlagsTag.h"
#include "types/cfg/GraphVisitor.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorvale::php::controlflow {
namespace {

using namespace syntax::ast;

struct Built {
    std::unique_ptr<syntax::CodeSourceUnit> Unit;
    std::unique_ptr<ControlFlowGraph> Graph;
    std::string Dump() const { return testing::ControlFlowDump(*Graph, Unit->Code()).Text(); }
};

Built Build(std::u16string code) {
    Built built;
    built.Unit = syntax::CodeSourceUnit::ParseCode(std::move(code), u"cfg.php");
    EXPECT_NE(built.Unit->Ast(), nullptr);
    built.Graph = ControlFlowGraph::Build(built.Unit->Ast()->Statements());
    return built;
}

struct Golden {
    const char16_t* Code;
    const char* Graph;
};

TEST(ControlFlowGraphTest, Goldens) {
    const Golden goldens[] = {
        // An empty body.
        {u"<?php ", "Start:\n  -> Exit\nExit:\n"},
        // Statements after a return: a detached block; a label after them
        // starts a block entered from it and by the goto.
        {u"<?php a(); return; b(); l: c(); goto l;",
         "Start: a(); return;\n  -> Exit\nExit:\nB1: b();\n  -> B2\nB2: l:; c(); goto l;\n  -> B2\nB3:\n  -> Exit\n"},
        // if without else; elseif chains get one false block per further branch.
        {u"<?php if ($a) x(); elseif ($b) y(); else z(); w();",
         "Start:\n  if($a) B1 B2\nB1: x();\n  -> B3\nB2:\n  if($b) B4 B5\nB3: w();\n  -> Exit\nB4: y();\n"
         "  -> B3\nB5: z();\n  -> B3\nExit:\n"},
        {u"<?php if ($a) x();", "Start:\n  if($a) B1 B2\nB1: x();\n  -> B2\nB2:\n  -> Exit\nExit:\n"},
        // while: condition block, continue back to it.
        {u"<?php while ($a) { continue; }",
         "Start:\n  -> B1\nB1:\n  if($a) B2 B3\nB2: continue;\n  -> B1\nB3:\n  -> Exit\nExit:\nB4:\n  -> B1\n"},
        // do-while: continue goes to the condition (reverses "leads back to the
        // start of the body, not to the condition").
        {u"<?php do { continue; } while ($a); e();",
         "Start:\n  -> B1\nB1: continue;\n  -> B2\nB2:\n  if($a) B1 B3\nB3: e();\n  -> Exit\nExit:\nB4:\n"
         "  -> B2\n"},
        // for(;;): the end block is detached, reached by the break only.
        {u"<?php for (;;) { break; } e();",
         "Start:\n  -> B1\nB1: break;\n  -> B2\nB2: e();\n  -> Exit\nExit:\nB3:\n  -> B1\n"},
        {u"<?php for ($i = 0; $i < 3; $i++) { continue; }",
         "Start: $i = 0;\n  -> B1\nB1:\n  if($i < 3) B2 B3\nB2: continue;\n  -> B4\nB3:\n  -> Exit\n"
         "B4: $i++;\n  -> B1\nExit:\nB5:\n  -> B4\n"},
        // foreach: continue to move-next, break to the end.
        {u"<?php foreach ($xs as $k => $v) { if ($v) continue; break; }",
         "Start:\n  foreach($xs) B1\nB1:\n  next B2 B3\nB2:\n  if($v) B4 B5\nB3:\n  -> Exit\nB4: continue;\n"
         "  -> B1\nB5: break;\n  -> B3\nExit:\nB6:\n  -> B5\nB7:\n  -> B1\n"},
        // switch without default: a synthetic default falls to the end; continue acts as break.
        {u"<?php switch ($x) { case 1: a(); case 2: continue; }",
         "Start:\n  switch($x) C1 C2 C3\nC1: a();\n  -> C2\nC2: continue;\n  -> B4\nC3:\n  -> B4\nB4:\n"
         "  -> Exit\nExit:\nB5:\n  -> C3\n"},
        {u"<?php switch ($x) {}", "Start:\n  -> Exit\nExit:\n"},
        // break 2 inside a switch inside a loop leaves the loop; break 3 is misplaced.
        {u"<?php while (1) { switch ($x) { case 1: break 2; default: break 3; } }",
         "Start:\n  -> B1\nB1:\n  if(1) B2 B3\nB2:\n  switch($x) C4 C5\nB3:\n  -> Exit\nC4: break 2;\n"
         "  -> B3\nC5: break 3;\n  -> Exception\nExit:\nException:\nB6:\n  -> C5\nB7:\n  -> B8\nB8:\n  -> B1\n"},
        // return in a try body leaves with kind 0, in a catch with kind 1; the
        // finally block is a target of the try edge only.
        {u"<?php try { return; } catch (E $e) { return; } finally { f(); }",
         "Start:\n  try B1 K2 B3\nB1: return;\n  leave0 Exit\nK2: return;\n  leave1 Exit\nB3: f();\n"
         "  leave2 B4\nExit:\nB4:\n  -> Exit\nB5:\n  leave0 B4\nB6:\n  leave1 B4\n"},
        // throw and exit inside a try body leave towards Exception; a break out
        // of a loop from a try body is a plain edge.
        {u"<?php while (1) { try { throw $e; break; } catch (E) {} }",
         "Start:\n  -> B1\nB1:\n  if(1) B2 B3\nB2:\n  try B4 K5\nB3:\n  -> Exit\nB4: throw $e;\n"
         "  leave0 Exception\nK5:\n  leave1 B6\nExit:\nException:\nB6:\n  -> B1\nB7: break;\n  -> B3\nB8:\n"
         "  leave0 B6\n"},
        // A return inside finally without an outer try is a plain edge.
        {u"<?php try {} finally { return; }",
         "Start:\n  try B1 B2\nB1:\n  leave0 B3\nB2: return;\n  -> Exit\nB3:\n  -> Exit\nExit:\nB4:\n"
         "  leave2 B3\n"},
        // break with level 0 or a non-literal level acts as level 1.
        {u"<?php while (1) { break 0; break $n; }",
         "Start:\n  -> B1\nB1:\n  if(1) B2 B3\nB2: break 0;\n  -> B3\nB3:\n  -> Exit\nExit:\nB4: break $n;\n"
         "  -> B3\nB5:\n  -> B1\n"},
    };
    for (const Golden& golden : goldens) {
        Built built = Build(golden.Code);
        EXPECT_EQ(built.Dump(), golden.Graph) << text::Utf16ToUtf8(golden.Code);
    }
}

TEST(ControlFlowGraphTest, MisplacedBreakIsRecorded) {
    Built built = Build(u"<?php break; continue 2;");
    ASSERT_EQ(built.Graph->ControlFlowErrors().size(), 2u);
    EXPECT_EQ(built.Graph->ControlFlowErrors()[0].Info()->Code(), 2434);
    EXPECT_EQ(built.Graph->ControlFlowErrors()[0].Text(), u"return;");
    EXPECT_TRUE(Build(u"<?php while (1) break;").Graph->ControlFlowErrors().empty());
}

TEST(ControlFlowGraphTest, Labels) {
    Built built = Build(u"<?php a: b: a: goto a; goto c;");
    const auto& labels = built.Graph->Labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].Name, u"a");
    EXPECT_EQ(labels[0].Flags, ControlFlowGraph::LabelBlockState::Defined |
                                   ControlFlowGraph::LabelBlockState::Redefined |
                                   ControlFlowGraph::LabelBlockState::Used);
    EXPECT_EQ(labels[1].Flags, ControlFlowGraph::LabelBlockState::Defined); // never targeted
    EXPECT_EQ(labels[2].Flags, ControlFlowGraph::LabelBlockState::Used);    // never defined
    EXPECT_EQ(labels[2].LabelBlock->NextEdge(), nullptr);
}

TEST(ControlFlowGraphTest, GetFirstElement) {
    Built built = Build(u"<?php if ($a) {} /** doc */; x();");
    // Start holds nothing: its first element is the condition behind its edge.
    LangElement* first = built.Graph->Start()->GetFirstElement();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(built.Unit->Code().substr(first->Span().Start(), first->Span().Length()), u"$a");
    // A chain of empty blocks that loops back ends with null.
    Built loop = Build(u"<?php l: goto l;");
    Block* label = loop.Graph->Labels()[0].LabelBlock;
    EXPECT_NE(label->GetFirstElement(), nullptr); // the label statement itself
    Built empty = Build(u"<?php while (1) {}");
    auto* condition = static_cast<SimpleEdge*>(empty.Graph->Start()->NextEdge())->Target();
    auto* body = static_cast<ConditionalEdge*>(condition->NextEdge())->TrueTarget();
    EXPECT_EQ(body->GetFirstElement(), condition->NextEdge()->Condition());
}

TEST(ControlFlowGraphTest, FlagsTagsOfTwoWalkersDoNotMix) {
    Built built = Build(u"<?php a();");
    auto first = FlagsTag<int32_t>::Allocate(*built.Graph, 2);
    auto second = FlagsTag<int32_t>::Allocate(*built.Graph, 3);
    EXPECT_EQ(second.First, first.First + 3);
    Block& start = *built.Graph->Start();
    EXPECT_EQ(first.GetFlagsFromTag(start), 0); // never written
    first.SetFlags(start, 3);
    EXPECT_EQ(first.GetFlagsFromTag(start), 3);
    EXPECT_EQ(second.GetFlagsFromTag(start), 0); // written by the other walker
    second.SetFlags(start, 5);
    EXPECT_EQ(second.GetFlagsFromTag(start), 5);
    EXPECT_EQ(first.GetFlagsFromTag(start), 0);
    EXPECT_THROW(FlagsTag<int32_t>::Allocate(*built.Graph, 0), quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(FlagsTag<int32_t>::Allocate(*built.Graph, 9), quorvale::ArgumentOutOfRangeException);
}

TEST(ControlFlowGraphTest, LeaveTryEdgeNeedsItsScope) {
    Block target;
    EXPECT_THROW(LeaveTryEdge(&target, nullptr, 0), quorvale::ArgumentNullException);
}

/// Counts the blocks a walk reaches, each once.
class CountingWalker final : public GraphVisitor {
public:
    void VisitCFGBlock(Block& block) override {
        if (seen.insert(&block).second)
            VisitCFGBlockInternal(block);
    }
    void VisitCFGCaseBlock(CaseBlock& block) override {
        if (seen.insert(&block).second)
            GraphVisitor::VisitCFGCaseBlock(block);
    }
    void VisitCFGCatchBlock(CatchBlock& block) override {
        if (seen.insert(&block).second)
            GraphVisitor::VisitCFGCatchBlock(block);
    }
    std::unordered_set<Block*> seen;
};

TEST(ControlFlowGraphTest, DeepBodiesNeitherOverflowNorLoseBlocks) {
    std::u16string nested = u"<?php ";
    constexpr int Depth = 10000;
    for (int i = 0; i < Depth; ++i)
        nested += u"if ($a) { ";
    nested += u"x();";
    for (int i = 0; i < Depth; ++i)
        nested += u" }";
    Built deep = Build(nested);
    CountingWalker walker;
    walker.VisitCFG(*deep.Graph);
    // Start, Exit, and per if an end block and a body block.
    EXPECT_EQ(walker.seen.size(), 2u + 2u * Depth);

    std::u16string sequence = u"<?php ";
    for (int i = 0; i < 100000; ++i)
        sequence += u"if ($a) x();\n";
    Built flat = Build(sequence);
    CountingWalker flatWalker;
    flatWalker.VisitCFG(*flat.Graph);
    EXPECT_EQ(flatWalker.seen.size(), 2u + 2u * 100000);
}

} // namespace
} // namespace quorvale::php::controlflow
