// What the semantic model reads back from the analysis: constant
// initializers, globals assigned in global code, routines' results and the
// type of an expression.
#include "FlowTestSupport.h"

#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/AstExtension.h"
#include "nodes/BaseFunctionNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/RoutineFactory.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::FlowProject;

class InferenceReadersTest : public ::testing::Test {
protected:
    void SetUp() override { FlowAnalysis::Install(); }

    static std::string Text(const typeref::TypeRefContext& context, nodes::typeref::TypeRefMask mask) {
        return text::Utf16ToUtf8(context.ToString(mask));
    }
    /// The type the project's tables give the global `name`.
    static std::string GlobalType(const FlowProject& project, std::u16string_view name) {
        auto global = project.Analysis()->Tables()->GetGlobalVar(syntax::VariableName(name));
        if (!global)
            return "(no global)";
        typeref::TypeRefContext mine;
        return Text(mine, global->GetExpectedType(mine, nullptr, 0));
    }
};

TEST_F(InferenceReadersTest, ConstantInitializersTheStaticTypesLeaveOpen) {
    auto project = FlowProject::Create();
    auto file = project->Add(u"/w/c.php", u"<?php const C = 1 + 2; const D = 2 * 1.5; const E = 'a';");
    std::map<std::u16string, std::string> types;
    for (const auto& constant : file->Constants()) {
        typeref::TypeRefContext mine;
        types[constant->QualifiedName().ToString()] = Text(mine, constant->GetType(mine, nullptr));
    }
    EXPECT_EQ(types[u"C"], "int");
    EXPECT_EQ(types[u"D"], "float");
    EXPECT_EQ(types[u"E"], "string");
}

TEST_F(InferenceReadersTest, GlobalAssignedInGlobalCode) {
    auto project = FlowProject::Create();
    project->Add(u"/w/g.php", u"<?php $g = 1 + 2; $h = $g . 'x';");
    EXPECT_EQ(GlobalType(*project, u"g"), "int");
    EXPECT_EQ(GlobalType(*project, u"h"), "string");
}

TEST_F(InferenceReadersTest, GlobalsAssignedFromOtherFilesStopAtTheThirdNestedAnalysis) {
    // Each file's global is assigned from the next file's: typing the first
    // analyses the second, which analyses the third, and so on.
    auto three = FlowProject::Create();
    three->Add(u"/w/a.php", u"<?php $a = $b;");
    three->Add(u"/w/b.php", u"<?php $b = $c;");
    three->Add(u"/w/c.php", u"<?php $c = 1 + 2;");
    EXPECT_EQ(GlobalType(*three, u"a"), "int");

    auto four = [] {
        auto project = FlowProject::Create();
        project->Add(u"/w/a.php", u"<?php $a = $b;");
        project->Add(u"/w/b.php", u"<?php $b = $c;");
        project->Add(u"/w/c.php", u"<?php $c = $d;");
        project->Add(u"/w/d.php", u"<?php $d = 1 + 2;");
        return project;
    };
    EXPECT_EQ(GlobalType(*four(), u"a"), "mixed");
    EXPECT_EQ(GlobalType(*four(), u"b"), "int") << "three nested analyses are within the limit";
}

TEST_F(InferenceReadersTest, RoutineResultsAndExpressionTypes) {
    auto project = FlowProject::Create();
    auto file = project->Add(u"/w/f.php", u"<?php function f() { if (g()) return 1; return 'a'; } function h() { g(); }"
                                          u" class K { function m() { $v = 'a' . 1; return $v; } }");
    std::map<std::u16string, std::string> results;
    for (const auto& function : file->Functions()) {
        typeref::TypeRefContext mine;
        results[function->QualifiedName().ToString()] = Text(mine, function->GetReturnType(mine, nullptr, {}));
    }
    EXPECT_EQ(results[u"f"], "int|string");
    EXPECT_EQ(results[u"h"], "mixed") << "nothing returned";

    // The expression `$v` of `return $v;` in the method.
    const DirectVarUse* returned = nullptr;
    for (LangElement* element : testing::Elements(const_cast<GlobalCode&>(file->Root())))
        if (auto* jump = dynamic_cast<JumpStmt*>(element); jump && jump->Expression())
            returned = dynamic_cast<const DirectVarUse*>(jump->Expression());
    ASSERT_NE(returned, nullptr);
    nodes::AstExtension::InferedType type;
    EXPECT_FALSE(nodes::AstExtension::TryInferType(returned, type, false)) << "not analysed yet";
    ASSERT_TRUE(nodes::AstExtension::TryInferType(returned, type, true));
    EXPECT_EQ(Text(*type.Context, type.Mask), "string");
    EXPECT_TRUE(nodes::AstExtension::TryInferType(returned, type, false)) << "analysed now";
}

/// Puts other types into its context before the walk, so that the masks it
/// leaves on the nodes mean other types in any other context.
class ShiftedContextVisitor final : public ExpressionAnalysisVisitor {
public:
    ShiftedContextVisitor(LocalsTable& table, std::stop_token stop)
        : ExpressionAnalysisVisitor(table, std::move(stop)) {
        auto& context = table.Context();
        context.GetIntTypeMask();
        context.GetStringTypeMask();
        context.GetBooleanTypeMask();
        context.GetNullTypeMask();
        context.GetArrayTypeMask(context.GetIntTypeMask());
    }
};

TEST_F(InferenceReadersTest, GlobalsReadThePublishedTableWhateverWalkCameLater) {
    auto project = FlowProject::Create();
    auto file = project->Add(u"/w/g.php", u"<?php $a = 1.5; $g = $a;");
    ASSERT_EQ(GlobalType(*project, u"g"), "float");
    // A state-at-a-position walk of the same global code leaves masks of its
    // own context on the nodes; the published table is still what counts.
    State::SetVisitorFactory([](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<ShiftedContextVisitor>(table, std::move(stop));
    });
    const auto routine = RoutineFactory::CreateRoutine(const_cast<GlobalCode&>(file->Root()));
    State::AnalyseStateAt(nullptr, 20, routine, project->Tables());
    State::SetVisitorFactory(nullptr);
    EXPECT_EQ(GlobalType(*project, u"g"), "float");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
