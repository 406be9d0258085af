// What the declaration-aware visitor gives expressions that name the
// project's constants, classes and properties, read through the state at a
// position; names the tables do not know stay mixed.
#include "FlowTestSupport.h"

#include "flow/RoutineAnalysis.h"
#include "flow/TablesAnalysisVisitor.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"

#include <gtest/gtest.h>

#include <variant>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::FlowProject;

// Declarations the snippets use, in a file of their own.
constexpr std::u16string_view Declarations = uR"(<?php
const LIMIT = 10;
class Base {
    const KIND = 'base';
    public int $count = 0;
    /** @var Base */
    public $parent;
    public static int $made = 0;
}
class Child extends Base {
    const SIZE = 1.5;
    /** @var string */
    public $label;
    public function m() { $r = self::KIND; $s = static::SIZE; $n = new self(); }
}
namespace Lib;
const NAME = 'lib';
)";

class TablesAnalysisTest : public ::testing::Test {
protected:
    // The factory set by At holds on to the tables of its project. Clearing it lets them go and
    // keeps this visitor out of other tests.
    void TearDown() override { State::SetVisitorFactory(nullptr); }

    /// The function or method of the file named `name`; null when none is.
    static std::shared_ptr<const IRoutine> RoutineNamed(const nodes::GlobalCodeNode& file, std::u16string_view name) {
        // Functions and methods are compared by their bare names in one pass, so the first match
        // wins when two classes share a method name. The const_cast is there because Elements
        // takes a mutable element; nothing is changed through it.
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file.Element()))) {
            if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == name)
                return RoutineFactory::CreateRoutine(*function);
            if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == name)
                return RoutineFactory::CreateRoutine(*method);
        }
        return nullptr;
    }

    // Text in place of engine types, so a failure prints something readable and a missing routine
    // or variable can be reported through the same field.
    struct Answer {
        std::string Type;
        std::string Value;
    };

    /// The type (and any known value) of `$variable` at the "^" of `code`
    /// (removed before parsing), in the routine `routineName` of that file,
    /// analysed over a project that also holds `Declarations` unless the
    /// code is those declarations itself.
    static Answer At(std::u16string code, std::u16string_view variable = u"r", std::u16string_view routineName = u"f",
                     bool ownDeclarations = false) {
        // The first "^" is the marker. Once it is erased, the offset names the character that came
        // after it.
        const std::size_t caret = code.find(u'^');
        code.erase(caret, 1);
        auto project = FlowProject::Create();
        // When the code is the declarations themselves, adding them a second time would declare
        // each class twice.
        if (!ownDeclarations)
            project->Add(u"/w/decl.php", std::u16string(Declarations));
        auto file = project->Add(u"/w/code.php", code);
        const auto tables = project->Tables();
        // The lambda keeps its own copy of the tables, and each call of At replaces the factory of
        // the call before.
        State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<TablesAnalysisVisitor>(table, tables, false, std::move(stop));
        });
        const auto routine = RoutineNamed(*file, routineName);
        const LangElement* innermost = nullptr;
        // There is no early exit: a later match replaces an earlier one, so the result is the last
        // element in the order of Elements that holds the caret. Both ends of a span count, so a
        // caret directly behind an element still belongs to it.
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
            if (const syntax::Span span = element->Span(); span.IsValid() &&
                                                           span.Start() <= static_cast<int32_t>(caret) &&
                                                           static_cast<int32_t>(caret) <= span.End())
                innermost = element;
        // Answered as text because ASSERT macros need a void function; the comparison in the test
        // then fails and shows the reason.
        if (!routine)
            return {"(no routine)", ""};
        auto result = State::AnalyseStateAt(innermost, static_cast<int32_t>(caret), routine, tables);
        const int32_t index = result.Analysis->Table->GetVarIndex(variable);
        if (index < 0)
            return {"(no local)", ""};
        Answer answer{testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index)), ""};
        FactValue value;
        // Only string values are passed on. With no known value, or one of another kind, Value
        // stays empty.
        if (result.State->TryGetVarValue(variable, value))
            if (const auto* text = std::get_if<std::u16string>(&value))
                answer.Value = text::Utf16ToUtf8(*text);
        return answer;
    }
};

TEST_F(TablesAnalysisTest, NamesAreTypedFromTheirDeclarations) {
    // Value defaults to empty and is compared in each row, so a row without one also states that
    // no string value is known: Child::KIND gives a string with no value, while NAME gives "lib".
    struct Row {
        const char* What;
        std::u16string Code;
        std::string Type;
        std::string Value = "";
    };
    // App has no LIMIT, so PHP's rule for unqualified constants leads to the global one. A ::class
    // name needs no declared class, so Nope::class is still the string "Nope". That string value
    // is also what makes `new $c()` precise: with $c = 'Child' the result is Child, and with a
    // plain string parameter it is only object. `$o->parent->count` goes through the documented
    // type Base to reach its int.
    const Row rows[] = {
        {"global constant", u"<?php function f() { $r = LIMIT; ^ }", "int"},
        {"namespaced constant", u"<?php namespace Lib; function f() { $r = NAME; ^ }", "string", "lib"},
        {"falls back to the global constant", u"<?php namespace App; function f() { $r = LIMIT; ^ }", "int"},
        {"unknown constant", u"<?php function f() { $r = NOPE; ^ }", "mixed"},
        {"class constant", u"<?php function f() { $r = Child::SIZE; ^ }", "float"},
        {"inherited class constant", u"<?php function f() { $r = Child::KIND; ^ }", "string"},
        {"unknown class constant", u"<?php function f() { $r = Child::NOPE; ^ }", "mixed"},
        {"constant of an unknown class", u"<?php function f() { $r = Nope::KIND; ^ }", "mixed"},
        {"class name", u"<?php function f() { $r = Child::class; ^ }", "string", "Child"},
        {"class name of an unknown class", u"<?php function f() { $r = Nope::class; ^ }", "string", "Nope"},
        {"new of a named class", u"<?php function f() { $r = new Child(); ^ }", "Child"},
        {"new of a class named by a known string", u"<?php function f() { $c = 'Child'; $r = new $c(); ^ }", "Child"},
        {"new of a class named by any string", u"<?php function f(string $c) { $r = new $c(); ^ }", "object"},
        {"declared property", u"<?php function f() { $o = new Child(); $r = $o->count; ^ }", "int"},
        {"documented property", u"<?php function f() { $o = new Child(); $r = $o->label; ^ }", "string"},
        {"property of a property", u"<?php function f() { $o = new Child(); $r = $o->parent->count; ^ }", "int"},
        {"undeclared property", u"<?php function f() { $o = new Child(); $r = $o->nope; ^ }", "mixed"},
        {"inherited static property", u"<?php function f() { $r = Child::$made; ^ }", "int"},
        {"undeclared static property", u"<?php function f() { $r = Child::$nope; ^ }", "mixed"},
        {"property of an unknown class", u"<?php function f() { $o = new Nope(); $r = $o->count; ^ }", "mixed"},
    };
    for (const Row& row : rows) {
        const Answer answer = At(row.Code);
        EXPECT_EQ(answer.Type, row.Type) << row.What;
        EXPECT_EQ(answer.Value, row.Value) << row.What;
    }
}

TEST_F(TablesAnalysisTest, SelfAndStaticInAMethodNameItsClass) {
    // The declarations' own method, analysed in place.
    std::u16string code(Declarations);
    // "$n = new self();" has 16 characters, so the marker goes right behind it. The caret is then
    // past the three assignments of m, and one position serves the three checks.
    code.insert(code.find(u"$n = new self();") + 16, u" ^");
    // KIND is declared in Base, so self in a method of Child has to look through the parent class
    // to find the string.
    EXPECT_EQ(At(code, u"r", u"m", true).Type, "string");
    EXPECT_EQ(At(code, u"s", u"m", true).Type, "float");
    // self is the class that contains the method, so this is Child and not Base.
    EXPECT_EQ(At(code, u"n", u"m", true).Type, "Child");
}

TEST_F(TablesAnalysisTest, CapabilitiesComeFromTheTables) {
    auto project = FlowProject::Create();
    auto file = project->Add(u"/w/a.php", u"<?php function f() { return 1; }");
    const auto routine = RoutineNamed(*file, u"f");
    // ASSERT, because the table below is made from this routine, and RoutineNamed answers null
    // when it finds no match.
    ASSERT_TRUE(routine);
    // Filled by Create through its reference parameter. It is not used again here, since the
    // visitors need only the table.
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(routine, nullptr, state);

    // The last argument comes back as IsCheckVisitor, so the two visitors pass different values
    // for it.
    const TablesAnalysisVisitor overProject(*table, project->Tables(), true);
    EXPECT_TRUE(overProject.IsCheckVisitor());
    EXPECT_NE(overProject.DynamicTables(), nullptr);
    EXPECT_NE(overProject.AnalysisExtension(), nullptr);

    // Tables that do not come from a project are accepted, but then there are neither dynamic
    // tables nor an extension, and a caller has to expect null from both.
    const TablesAnalysisVisitor overEmpty(*table, std::make_shared<testing::VersionedTables>(1), false);
    EXPECT_FALSE(overEmpty.IsCheckVisitor());
    EXPECT_EQ(overEmpty.DynamicTables(), nullptr);
    EXPECT_EQ(overEmpty.AnalysisExtension(), nullptr);

    // Tables without a project behind them are allowed, a null pointer is not: the constructor
    // itself throws, so no visitor without tables can exist.
    EXPECT_THROW(TablesAnalysisVisitor(*table, nullptr, false), ArgumentException);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
