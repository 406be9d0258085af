// The locals state on its own: what a join keeps of the facts, what an
// assignment forgets, `eval`, equality, and the unused variables.
#include "FlowTestSupport.h"

#include "flow/LocalsState.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using nodes::typeref::TypeRefMask;

// Three locals with the indexes 0, 1 and 2 for `$a`, `$b` and `$c`, which the tests below use as
// plain numbers. Members are initialised in the order of declaration, and that order matters:
// `Create` needs the parsed code and writes into `Initial`, so `Table` must come last.
struct Fixture {
    testing::ParsedCode Code = testing::Parse(u"<?php function f() { $a; $b; $c; }");
    std::unique_ptr<LocalsState> Initial;
    std::shared_ptr<LocalsTable> Table = LocalsTable::Create(Code.Routine(u"f"), nullptr, Initial);
};

// Joining is an intersection of facts: one survives only if both sides hold it with the same
// answer. Here that leaves the class `A` and the value 1 of `$a`.
TEST(LocalsStateTest, JoinKeepsOnlyTheFactsBothSidesAgreeOn) {
    Fixture f;
    LocalsState a(*f.Initial), b(*f.Initial);
    a.SetExists(u"A", ConstrainKey::ClassExists, true);
    a.SetExists(u"fn", ConstrainKey::FunctionExists, true);
    a.SetExists(u"C", ConstrainKey::ConstantExists, false);
    b.SetExists(u"A", ConstrainKey::ClassExists, true);
    b.SetExists(u"fn", ConstrainKey::FunctionExists, false);
    const FactValue one(int64_t{1});
    a.SetVarValue(u"a", &one);
    b.SetVarValue(u"a", &one);

    // The joining constructor leaves both sides as they were, so `a` and `b` can be merged again
    // below.
    LocalsState joined(a, b);
    EXPECT_EQ(joined.ClassExists(u"A"), 1);
    EXPECT_EQ(joined.FunctionExists(u"fn"), 0) << "the sides disagree: nothing is known";
    EXPECT_EQ(joined.ConstantExists(u"C"), 0) << "known on one side only";
    FactValue value;
    EXPECT_TRUE(joined.TryGetVarValue(u"a", value));

    // `MergeFrom` does the same join in place and returns whether the state changed. The second
    // call returns false because `a` already holds just what both share.
    EXPECT_TRUE(a.MergeFrom(b)) << "facts were dropped";
    EXPECT_TRUE(a.Equals(joined));
    EXPECT_EQ(a.GetHashCode(), joined.GetHashCode());
    EXPECT_FALSE(a.MergeFrom(b)) << "nothing left to change";

    // A side without facts leaves none.
    LocalsState none(*f.Initial);
    EXPECT_TRUE(a.MergeFrom(none));
    EXPECT_FALSE(a.HasFacts());
    EXPECT_EQ(a.ClassExists(u"A"), 0);
}

TEST(LocalsStateTest, AssignmentForgetsTheKnownValueAndZeroUnassigns) {
    Fixture f;
    LocalsState s(*f.Initial);
    const FactValue text(std::u16string(u"x"));
    s.SetVarValue(u"b", &text);
    // The old value "x" need not hold after an assignment, so setting a type drops it.
    s.SetVar(u"b", f.Table->Context().GetStringTypeMask());
    FactValue value;
    EXPECT_FALSE(s.TryGetVarValue(u"b", value));
    EXPECT_TRUE(s.IsVarInitialized(1));
    // The zero mask means no type at all, so the variable is unassigned again in this state, while
    // the common record keeps that it was once assigned.
    s.SetVar(u"b", TypeRefMask());
    EXPECT_FALSE(s.IsVarInitialized(1));
    EXPECT_TRUE(s.Common().Assigned().Test(1)) << "assigned somewhere stays";
    s.SetVar(u"none", f.Table->Context().GetIntTypeMask());
    EXPECT_EQ(s.GetVarType(u"none"), TypeRefMask::Mixed()) << "an unknown name is any type";
}

// Evaluated code may read or write any local, so afterwards each counts as assigned and used, even
// `$b` and `$c`, which nothing has set here, and no earlier fact can be relied on.
TEST(LocalsStateTest, EvalAssignsAndReadsEverything) {
    Fixture f;
    LocalsState s(*f.Initial);
    s.SetExists(u"A", ConstrainKey::ClassExists, true);
    s.SetVar(u"a", f.Table->Context().GetIntTypeMask());
    s.FlowThroughEval();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.IsVarInitialized(i));
        EXPECT_TRUE(s.Common().Used().Test(i));
        EXPECT_TRUE(s.GetVarTypeAt(i).IsHint());
    }
    EXPECT_FALSE(s.HasFacts());
    EXPECT_TRUE(s.Common().GetUnusedVars().empty());
}

TEST(LocalsStateTest, UnusedVariablesAreTheAssignedOnesNeverRead) {
    Fixture f;
    LocalsState s(*f.Initial);
    // Setting a variable records the assignment in the common part, from which the unused ones are
    // worked out. `$b` is neither assigned nor read, so it is not reported.
    s.SetVar(u"a", f.Table->Context().GetIntTypeMask());
    s.SetVar(u"c", f.Table->Context().GetIntTypeMask());
    s.SetVarUsed(u"c");
    const auto unused = s.Common().GetUnusedVars();
    ASSERT_EQ(unused.size(), 1u);
    EXPECT_EQ(unused[0].first, 0);
    EXPECT_EQ(unused[0].second->Name.View(), u"a");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
