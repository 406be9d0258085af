// The statement rules of the analysis over the declarations, through the
// visitor every analysis gets by default: how a routine's end is recorded,
// what `include`, a bare condition, `instanceof`, `catch`, `match`, `yield`
// and inline `@var` comments give, and that the check hooks are reached only
// by a visitor that reports diagnostics.
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "flow/TablesAnalysisVisitor.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/RoutineFactory.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/errors/CommonError.h"
#include "types/errors/ErrorInfo.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::NoReturnFlags;
using testing::FlowProject;

// Declarations the snippets use, in a file of their own.
constexpr std::u16string_view Declarations = uR"(<?php
const LIMIT = 10;
interface Throwable {}
class Exception implements Throwable {}
class MyError extends Exception {}
class NotAnException {}
interface Countable {}
class A {}
class B {}
class C extends A {}
class Foo {}
class Config {}
class Result {}
/** @psalm-yield Result */
class Promise {}
)";

/// The function or method of the file named `name`; global code for "{main}".
std::shared_ptr<const IRoutine> RoutineNamed(const nodes::GlobalCodeNode& file, std::u16string_view name) {
    // Both the factory and the element walk take mutable nodes, so the const of the file's tree is
    // cast away here. The tree still belongs to the file node, so callers keep that alive while
    // they use the routine.
    auto* root = const_cast<GlobalCode*>(&file.Root());
    if (name == u"{main}")
        return RoutineFactory::CreateRoutine(*root);
    // Functions and methods are matched by bare name, and the first hit in walk order wins. A
    // snippet that declares the same method name in two classes therefore yields whichever comes
    // first.
    for (LangElement* element : testing::Elements(*root)) {
        if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == name)
            return RoutineFactory::CreateRoutine(*function);
        if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == name)
            return RoutineFactory::CreateRoutine(*method);
    }
    // An unknown name gives null instead of failing here; `TypeAt` turns that into a readable
    // text, the other callers have to check it themselves.
    return nullptr;
}

/// What the check hooks and `AddError` were told, by hook name.
class RecordingVisitor final : public TablesAnalysisVisitor {
public:
    using TablesAnalysisVisitor::TablesAnalysisVisitor;

    // Reading with `[]` inserts a zero entry, so a test that wants to see `empty()` must ask
    // before it looks up a hook by name.
    std::map<std::string, int> Calls;
    // Kept in the order of reporting, so a comparison with an expected vector also checks the
    // order.
    std::vector<std::pair<std::u16string, syntax::Span>> Errors;
    std::vector<std::u16string> MisusedCatches;
    std::vector<std::pair<std::u16string, syntax::Span>> UnknownTypes;

    void CheckLocalVarAccess(DirectVarUse&, const Access&) override { ++Calls["CheckLocalVarAccess"]; }
    void CheckAssignment(AssignEx&, const Access&, int32_t) override { ++Calls["CheckAssignment"]; }
    void CheckForeach(Expression*, ForeachVar*, ForeachVar*) override { ++Calls["CheckForeach"]; }
    void CheckThrowExpression(Expression*) override { ++Calls["CheckThrowExpression"]; }
    void CheckExitPaths(ControlFlowGraph&, const UnreachableBlockVisitor::Result&) override {
        ++Calls["CheckExitPaths"];
    }
    void CheckInstanceOfEx(InstanceOfEx&) override { ++Calls["CheckInstanceOfEx"]; }
    void CheckPlusOperation(TypeRefMask, syntax::Span, TypeRefMask, int32_t) override { ++Calls["CheckPlusOperation"]; }
    // Counts like the other hooks but also keeps the type's text, so a test can tell which class
    // of a catch was complained about.
    void CheckMissusedCatchVariableTypeRef(const TypeRef& type, ClassRefNode*) override {
        ++Calls["CheckMissusedCatchVariableTypeRef"];
        MisusedCatches.push_back(type.ToString());
    }
    void CheckPseudoConstWrongContext(PseudoConstUse&) override { ++Calls["CheckPseudoConstWrongContext"]; }
    // The expectation inside the hook fails the running test when the name arrives without a type
    // reference or with one of a different name. This hook fills `UnknownTypes` and leaves `Calls`
    // alone.
    void CheckUnknownTypeUse(const syntax::QualifiedName& name, syntax::Span span, const TypeRef* type) override {
        UnknownTypes.emplace_back(name.ToString(), span);
        EXPECT_TRUE(type && type->QualifiedName() == name);
    }

protected:
    // Stands in for the base's handling: the error's key and span are stored and no error object
    // is handed back to the caller.
    errors::CommonError* AddError(errors::CommonError error) override {
        Errors.emplace_back(error.Info()->Key(), error.Span());
        return nullptr;
    }
};

// Every test gets its own instance, hence its own project. Tests use either `TypeAt`, which asks
// for one variable's type at a marked position, or `Record`, which runs a pass by hand and returns
// the visitor for inspection.
class TablesRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = FlowProject::Create();
        project_->Add(u"/w/decl.php", std::u16string(Declarations));
    }
    // The factory is static state shared by all tests. Without this reset, a test that called
    // `Record` would leave its recording visitor to the tests that run after it in the same
    // process.
    void TearDown() override { State::SetVisitorFactory(nullptr); }

    /// The type of `$variable` at the "^" of `code` (removed before
    /// parsing), stored at `path`, in its routine `routineName`.
    std::string TypeAt(std::u16string code, std::u16string_view variable = u"r", std::u16string_view routineName = u"f",
                       std::u16string path = u"/w/code.php") {
        // The first "^" is the marker, so a snippet can't use the xor operator before it, and a
        // snippet without one makes `erase` throw `std::out_of_range`. After the erase, the same
        // offset points at the character that followed the marker.
        const std::size_t caret = code.find(u'^');
        code.erase(caret, 1);
        auto file = project_->Add(std::move(path), code);
        const auto routine = RoutineNamed(*file, routineName);
        if (!routine)
            return "(no routine)";
        const LangElement* innermost = nullptr;
        // The last element whose span holds the offset wins, which is the innermost one as long as
        // parents are listed before their children. Both ends count as inside, so an element that
        // ends exactly at the marker matches too, as in `$r = 1; ^ }`.
        for (LangElement* element : testing::Elements(*const_cast<GlobalCode*>(&file->Root())))
            if (const syntax::Span span = element->Span(); span.IsValid() &&
                                                           span.Start() <= static_cast<int32_t>(caret) &&
                                                           static_cast<int32_t>(caret) <= span.End())
                innermost = element;
        auto result = State::AnalyseStateAt(innermost, static_cast<int32_t>(caret), routine, project_->Tables());
        // The index belongs to the table of this very analysis, and so does the mask read with it
        // below; neither can be mixed with those of another run. A negative index means the
        // routine has no such local.
        const int32_t index = result.Analysis->Table->GetVarIndex(variable);
        if (index < 0)
            return "(no local)";
        return testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index));
    }

    /// Runs one complete first pass of `routineName` in `code` with a
    /// recording visitor (reporting when `checks`), made through the factory.
    RecordingVisitor& Record(std::u16string code, bool checks, std::u16string_view routineName = u"f") {
        // Every call stores its snippet under this one path, also when a test calls `Record`
        // twice.
        auto file = project_->Add(u"/w/recorded.php", std::move(code));
        // The lambda outlives this call, so `checks` is captured by value. From here until
        // `TearDown`, each analysis made through the factory gets a recording visitor, including
        // those a later `TypeAt` in the same test would start.
        State::SetVisitorFactory(State::VisitorFactory(
            [checks](LocalsTable& table, const std::shared_ptr<const nodes::tables::ITables>& tables,
                     const AnalysisChain& chain, std::stop_token stop) -> std::unique_ptr<AnalysisVisitor> {
                TablesAnalysisVisitor::Frame frame;
                // The frame keeps a pointer, not a copy. That holds here because the chain passed
                // in is the fixture's `chain_`, which outlives the analysis.
                frame.Chain = &chain;
                return std::make_unique<RecordingVisitor>(table, tables, checks, std::move(stop), std::move(frame));
            }));
        const auto routine = RoutineNamed(*file, routineName);
        // The fatal `ASSERT_` macros work only in functions returning void, so this helper uses
        // `EXPECT_`, and a wrong routine name goes on with a null routine.
        EXPECT_TRUE(routine);
        // Assigning destroys the previous analysis together with its visitor. A reference returned
        // by an earlier `Record` must not be used after the next call.
        analysis_ = State::CreateAnalysis(routine, project_->Tables(), chain_);
        // The initial state has to be filled before the graph is walked, since the pass starts
        // from it.
        State::InitVariables(*analysis_->Table, *analysis_->Initial, project_->Tables());
        // The last argument says whether this is the second pass. Passing false runs the first
        // one; a test that needs the second calls `AnalyseGraph` again with true on the same graph
        // and state.
        analysis_->Visitor->AnalyseGraph(*analysis_->Graph, *analysis_->Initial, false);
        auto* recording = dynamic_cast<RecordingVisitor*>(analysis_->Visitor.get());
        EXPECT_TRUE(recording);
        return *recording;
    }

    std::shared_ptr<FlowProject> project_;
    AnalysisChain chain_;
    // Declared last so that it is destroyed first: its visitor points at `chain_` and works on the
    // tables of `project_`.
    std::unique_ptr<RoutineAnalysis> analysis_;
};

/// The no-return flags analysis left on the routine's declaration.
NoReturnFlags FlagsOf(const IRoutine& routine) {
    // A declaration without the property and one with an empty flag set both read as `None`, so
    // `None` alone doesn't prove that a pass was completed.
    const helpers::NoReturnsFlagsProperty* flags = nullptr;
    return helpers::NoReturnsFlagsProperty::TryGet(routine.Element(), flags) ? flags->Flags() : NoReturnFlags::None;
}

TEST_F(TablesRulesTest, TheDefaultVisitorKnowsTheDeclarations) {
    auto file = project_->Add(u"/w/default.php", u"<?php function f() { $r = LIMIT; }");
    const auto routine = RoutineNamed(*file, u"f");
    auto analysis = State::CreateAnalysis(routine, project_->Tables(), chain_);
    const auto* visitor = dynamic_cast<const TablesAnalysisVisitor*>(analysis->Visitor.get());
    ASSERT_NE(visitor, nullptr);
    EXPECT_FALSE(visitor->IsCheckVisitor());
    EXPECT_EQ(visitor->Chain(), &chain_);
    // A visitor made without a frame learns the chain when tied to the analysis.
    std::unique_ptr<LocalsState> state;
    // `Create` hands the matching locals state back through `state`; the visitor below needs just
    // the table.
    auto table = LocalsTable::Create(routine, project_->Tables(), state);
    TablesAnalysisVisitor plain(*table, project_->Tables(), false);
    EXPECT_EQ(plain.Chain(), nullptr);
    // Tying the visitor to a context is what supplies the chain here, which is why the pointer is
    // null before this call and set after it.
    plain.SetContext(project_->Tables(), &chain_);
    EXPECT_EQ(plain.Chain(), &chain_);
    EXPECT_EQ(visitor->WellKnownTables(), &library::WellKnownLibraryTables::Instance());
    EXPECT_EQ(text::Utf16ToUtf8(visitor->EnvironmentId().Name), "PHP");
    // No tables, nothing to look up in: the expression analysis alone.
    auto bare = State::CreateAnalysis(routine, nullptr, chain_);
    EXPECT_EQ(dynamic_cast<const TablesAnalysisVisitor*>(bare->Visitor.get()), nullptr);

    EXPECT_EQ(TypeAt(u"<?php function f() { $r = LIMIT; ^ }"), "int");
}

TEST_F(TablesRulesTest, ACompletePassRecordsHowTheRoutineEnds) {
    struct Row {
        const char* What;
        std::u16string Code;
        std::u16string_view Routine;
        NoReturnFlags Flags;
    };
    // The rows differ in how strong the verdict is. A function that cannot return is marked hard,
    // a method with the same body soft, and global code that throws gets `Throws` without either.
    // An endless loop counts as not returning unless it yields, because calling a generator hands
    // back an object at once.
    const Row rows[] = {
        {"returns", u"<?php function f() { return 1; }", u"f", NoReturnFlags::None},
        {"may throw", u"<?php function f($a) { if ($a) throw new Exception(); return 1; }", u"f",
         NoReturnFlags::Throws},
        {"loops for ever", u"<?php function f() { while (true) {} }", u"f", NoReturnFlags::NeverReturnsHard},
        {"an endless generator", u"<?php function f() { while (true) { yield 1; } }", u"f", NoReturnFlags::None},
        {"always throws", u"<?php function f() { throw new Exception(); }", u"f",
         NoReturnFlags::Throws | NoReturnFlags::NeverReturnsHard},
        {"a method always throws", u"<?php class K { function m() { throw new Exception(); } }", u"m",
         NoReturnFlags::Throws | NoReturnFlags::NeverReturnsSoft},
        {"global code throws", u"<?php throw new Exception();", u"{main}", NoReturnFlags::Throws},
    };
    // Gives each row a path of its own, `/w/endsa.php`, `/w/endsb.php` and so on, so the seven
    // snippets stay separate files although most of them declare `f`.
    int n = 0;
    for (const Row& row : rows) {
        auto file = project_->Add(u"/w/ends" + std::u16string(1, u'a' + n++) + u".php", row.Code);
        const auto routine = RoutineNamed(*file, row.Routine);
        ASSERT_TRUE(routine) << row.What;
        // A fresh chain per row keeps one routine's analysis from being seen as nested in
        // another's.
        AnalysisChain chain;
        ASSERT_TRUE(FlowAnalysis::AnalyseRoutine(routine, project_->Tables(), chain)) << row.What;
        // Compared as integers so that a failure prints the flag bits as a number.
        EXPECT_EQ(static_cast<int>(FlagsOf(*routine)), static_cast<int>(row.Flags)) << row.What;
    }
}

TEST_F(TablesRulesTest, AProvisionalFirstPassPublishesItsPropertiesButLeavesTheExitsAlone) {
    // Reading a property of its own object that nobody declares asks for a
    // second pass: another method may write it.
    RecordingVisitor& visitor = Record(uR"(<?php
class Keeper {
    public function m() { $this->data = 5; $r = $this->data; throw new Exception(); }
})",
                                       true, u"m");
    // The whole test rests on this: if the first pass were already final, the zero count and the
    // empty flags expected below would not hold.
    ASSERT_TRUE(visitor.Requires2ndPass());
    const auto routine = analysis_->Routine;
    // The key is the declaring class plus the property name without its `$`.
    const nodes::tables::DynamicPropertyKey key{syntax::QualifiedName(syntax::Name(std::u16string_view(u"Keeper"))),
                                                syntax::VariableName(std::u16string_view(u"data"))};
    const auto* dynamic = project_->Tables()->AsDynamicTables();
    ASSERT_NE(dynamic, nullptr);
    EXPECT_NE(dynamic->GetDynamicProperty(key), nullptr);
    // Exits are judged on final types, so the first pass must neither run the hook nor leave
    // flags, although the body plainly ends in a throw.
    EXPECT_EQ(visitor.Calls["CheckExitPaths"], 0);
    EXPECT_EQ(FlagsOf(*routine), NoReturnFlags::None);

    // The same visitor, graph and initial state are used again, so the counters go on from the
    // first pass, and the count of 1 below comes from this pass alone.
    visitor.AnalyseGraph(*analysis_->Graph, *analysis_->Initial, true);
    EXPECT_EQ(visitor.Calls["CheckExitPaths"], 1);
    EXPECT_EQ(FlagsOf(*routine), NoReturnFlags::Throws | NoReturnFlags::NeverReturnsSoft);
}

TEST_F(TablesRulesTest, AnIncludeTakesWhatTheIncludedFileReturns) {
    // Two files are called `settings.php` and return different classes, so the type shows which
    // one was found: `Config` means the one in `/w/app`, `Foo` the one in `/w`.
    const std::pair<std::u16string, std::u16string> included[] = {
        {u"/w/conf/config.php", u"<?php return new Config();"},
        {u"/w/app/settings.php", u"<?php return new Config();"},
        {u"/w/settings.php", u"<?php return new Foo();"},
        {u"file:///w/uri/config.php", u"<?php return new Config();"},
        {u"file:///C:/w/win.php", u"<?php return new Config();"},
    };
    // The global code of each file is analysed beforehand, so what it returns is already recorded
    // when a snippet includes it.
    for (const auto& [path, code] : included) {
        auto file = project_->Add(path, code);
        AnalysisChain chain;
        ASSERT_TRUE(FlowAnalysis::AnalyseRoutine(RoutineNamed(*file, u"{main}"), project_->Tables(), chain));
    }
    struct Row {
        const char* What;
        std::u16string Code;
        std::string Type;
    };
    // All rows run from `/w/app/main.php`, so `../conf/config.php` leads to `/w/conf/config.php`.
    // The once form adds `bool` because PHP gives true when the file was included before. A path
    // that can't be computed or found gives `mixed`.
    const Row rows[] = {
        {"by full path", u"<?php function f() { $r = include '/w/conf/config.php'; ^ }", "Config"},
        {"against the including file's folder first", u"<?php function f() { $r = require 'settings.php'; ^ }",
         "Config"},
        {"by the file's folder", u"<?php function f() { $r = require __DIR__ . '/settings.php'; ^ }", "Config"},
        {"a folder above", u"<?php function f() { $r = include '../conf/config.php'; ^ }", "Config"},
        {"by its URI", u"<?php function f() { $r = include '/w/uri/config.php'; ^ }", "Config"},
        {"by its URI with a drive", u"<?php function f() { $r = include 'C:\\w\\win.php'; ^ }", "Config"},
        {"once: or true", u"<?php function f() { $r = include_once '/w/conf/config.php'; ^ }", "bool|Config"},
        {"unknown file", u"<?php function f() { $r = include '/w/none.php'; ^ }", "mixed"},
        {"not a constant", u"<?php function f($p) { $r = include $p; ^ }", "mixed"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypeAt(row.Code, u"r", u"f", u"/w/app/main.php"), row.Type) << row.What;
    // From a file of another folder the relative name is taken as written.
    EXPECT_EQ(TypeAt(u"<?php function f() { $r = include 'settings.php'; ^ }", u"r", u"f", u"/w/other/main.php"),
              "mixed");
}

TEST_F(TablesRulesTest, ABareVariableConditionDropsNull) {
    struct Row {
        const char* What;
        std::u16string Code;
        std::u16string_view Variable;
        std::string Type;
    };
    // The marker sits inside `$t` so that the state is taken within the branch. Dropping null from
    // `?Foo` leaves `Foo`; dropping it from a plain null leaves nothing, and then the variable's
    // name decides: `$fooText` and `$strName` become `string`, `$x` becomes `mixed`. With `!$x`
    // the narrowing moves to the else branch.
    const Row rows[] = {
        {"nullable class", u"<?php function f(?Foo $x) { if ($x) { $^t = 1; } }", u"x", "Foo"},
        {"null named as text", u"<?php function f() { $fooText = null; if ($fooText) { $^t = 1; } }", u"fooText",
         "string"},
        {"null named as a string", u"<?php function f() { $strName = null; if ($strName) { $^t = 1; } }", u"strName",
         "string"},
        {"null of another name", u"<?php function f() { $x = null; if ($x) { $^t = 1; } }", u"x", "mixed"},
        {"the false branch keeps null", u"<?php function f(?Foo $x) { if ($x) { } else { $^t = 1; } }", u"x",
         "Foo|null"},
        {"negated, false branch", u"<?php function f(?Foo $x) { if (!$x) { } else { $^t = 1; } }", u"x", "Foo"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypeAt(row.Code, row.Variable), row.Type) << row.What;
}

TEST_F(TablesRulesTest, InstanceOfKeepsWhatMayBeTheTestedClass) {
    struct Row {
        const char* What;
        std::u16string Code;
        std::string Type;
    };
    // The tested class is part of each result, and the subject's own classes stay if an object
    // could be both. For `B|C` tested against `A`, `B` is unrelated and goes, while `C` extends
    // `A` and stays. An interface on either side rules nothing out, since a subclass may implement
    // it.
    const Row rows[] = {
        {"an interface keeps every class", u"<?php function f(A|B $x) { if ($x instanceof Countable) { $^t = 1; } }",
         "A|B|Countable"},
        {"an unrelated class is dropped", u"<?php function f(A|B $x) { if ($x instanceof A) { $^t = 1; } }", "A"},
        {"a subclass stays", u"<?php function f(B|C $x) { if ($x instanceof A) { $^t = 1; } }", "A|C"},
        {"an interface of the subject stays", u"<?php function f(Countable|B $x) { if ($x instanceof A) { $^t = 1; } }",
         "A|Countable"},
        {"mixed becomes the class", u"<?php function f($x) { if ($x instanceof A) { $^t = 1; } }", "A"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TypeAt(row.Code, u"x"), row.Type) << row.What;
}

TEST_F(TablesRulesTest, AMaskIsAssignableToAClassWhenOneOfItsClassesIsOrDerivesFromIt) {
    auto file = project_->Add(u"/w/assignable.php", u"<?php function f() {}");
    auto analysis = State::CreateAnalysis(RoutineNamed(*file, u"f"), project_->Tables(), chain_);
    auto& visitor = dynamic_cast<TablesAnalysisVisitor&>(*analysis->Visitor);
    // Masks are built in the context of the visitor's own table, because a mask has meaning only
    // together with the context that numbered its types.
    auto& context = analysis->Table->Context();
    const auto name = [](std::u16string_view text) { return syntax::QualifiedName(syntax::Name(text)); };
    const auto mask = [&](std::u16string_view text) {
        return context.GetTypeMask(context.CreateClassTypeRef(name(text)));
    };
    struct Row {
        const char* What;
        nodes::typeref::TypeRefMask Mask;
        bool Assignable;
    };
    // One fitting class is enough, so `A|B` passes for `A` although `B` alone does not. `Mixed`
    // passes because it may hold anything.
    const Row rows[] = {
        {"mixed", nodes::typeref::TypeRefMask::Mixed(), true},
        {"the class itself among others", mask(u"A") | mask(u"B"), true},
        {"a subclass", mask(u"C"), true},
        {"an unrelated class", mask(u"B"), false},
        {"no class at all", context.GetStringTypeMask(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(visitor.IsAssignableFrom(name(u"A"), row.Mask), row.Assignable) << row.What;
}

TEST_F(TablesRulesTest, ACatchOfNoExceptionIsReportedAndTypedThrowable) {
    EXPECT_EQ(TypeAt(u"<?php function f() { try { g(); } catch (MyError $e) { $^t = 1; } }", u"e"), "MyError");
    // `NotAnException` doesn't implement `Throwable`, so `Throwable` is added to the variable's
    // type. `MyError` reaches it through `Exception` and stays as written.
    EXPECT_EQ(TypeAt(u"<?php function f() { try { g(); } catch (NotAnException $e) { $^t = 1; } }", u"e"),
              "NotAnException|Throwable");
    EXPECT_EQ(TypeAt(u"<?php function f() { try { g(); } catch (MyError | NotAnException $e) { $^t = 1; } }", u"e"),
              "MyError|NotAnException|Throwable");

    RecordingVisitor& visitor =
        Record(u"<?php function f() { try { g(); } catch (MyError $a) {} catch (NotAnException $b) {} }", true);
    // The valid first catch must leave no entry, so the whole list is compared and not just
    // searched.
    EXPECT_EQ(visitor.MisusedCatches, std::vector<std::u16string>{u"NotAnException"});
}

TEST_F(TablesRulesTest, MatchArmsThatCannotMatch) {
    // The arms that cannot match give nothing to the result.
    EXPECT_EQ(TypeAt(u"<?php function f(string $x) { $r = match ($x) { 1 => new A(), 'a' => new B() }; ^ }"), "B");
    // With a `::class` subject, an arm is ruled out when its text names no known class. `'B'`
    // stays possible because `B` is declared, even though the subject here is `A`.
    EXPECT_EQ(TypeAt(u"<?php function f() { $r = match (A::class) { 'Missing\\Klass' => new A(), 'B' => new B() };"
                     u" ^ }"),
              "B");

    // Kept in a variable because the expected spans are computed from this same text. `Record`
    // takes a copy, so the offsets stay valid.
    const std::u16string code = u"<?php function f(string $x) { $r = match ($x) { 'a', 1 => 1, 2 => 2, default => 3 };"
                                u" $s = match (Foo::class) { 'Missing\\Klass' => 1, 'Foo' => 2 }; }";
    RecordingVisitor& visitor = Record(code, true);
    // Finds the first occurrence, so the text given must be unique up to that point: `2 => 2` is
    // safe to search for, a bare `1` would not be.
    auto at = [&](std::u16string_view text) {
        const auto start = static_cast<int32_t>(code.find(text));
        return syntax::Span(start, static_cast<int32_t>(text.size()));
    };
    // In the first arm `'a'` can still match, so the error covers just the `1`: the five
    // characters of `'a', ` are skipped and the length is 1. An arm whose every condition fails is
    // reported as a whole, from its condition to its result.
    const std::vector<std::pair<std::u16string, syntax::Span>> expected = {
        {u"UnreachableCode", syntax::Span(at(u"'a', 1").Start() + 5, 1)},
        {u"UnreachableCode", at(u"2 => 2")},
        {u"UnreachableCode", at(u"'Missing\\Klass' => 1")},
    };
    EXPECT_EQ(visitor.Errors, expected);
    // The unknown type's span is that of the quoted text alone, not of the arm. `'Foo'` in the
    // next arm is declared and gives no entry.
    const std::vector<std::pair<std::u16string, syntax::Span>> unknown = {{u"Missing\\Klass", at(u"'Missing\\Klass'")}};
    EXPECT_EQ(visitor.UnknownTypes, unknown);
    // Only a visitor that reports keeps them.
    EXPECT_TRUE(Record(code, false).Errors.empty());
}

TEST_F(TablesRulesTest, AnInlineVarCommentTypesTheAssignedVariable) {
    EXPECT_EQ(TypeAt(u"<?php function f() { /** @var Foo $r */ $r = make(); ^ }"), "Foo");
    EXPECT_EQ(TypeAt(u"<?php function f() { /** @var Foo */ $r = make(); ^ }"), "Foo");
    // `make()` is declared nowhere, so without a fitting tag the call's own `mixed` remains. A tag
    // naming another variable must not change `$r`.
    EXPECT_EQ(TypeAt(u"<?php function f() { /** @var Foo $other */ $r = make(); ^ }"), "mixed");
    // An unnamed tag belongs to the variable a tag before it names.
    EXPECT_EQ(TypeAt(u"<?php function f() { /**\n * @name $other\n * @var Foo\n */ $r = make(); ^ }"), "mixed");
    EXPECT_EQ(TypeAt(u"<?php function f() { /**\n * @global Config $other\n * @var Foo\n */ $r = make(); ^ }"),
              "mixed");

    // Asked for directly: a tag without a name answers unless a named one is required.
    auto file = project_->Add(u"/w/var.php", u"<?php function f() { /** @var Foo */ $r = 1; }");
    const auto routine = RoutineNamed(*file, u"f");
    auto analysis = State::CreateAnalysis(routine, project_->Tables(), chain_);
    auto& visitor = dynamic_cast<TablesAnalysisVisitor&>(*analysis->Visitor);
    const doccomments::DocBlock* block = nullptr;
    // Takes the first doc comment met in the walk; the snippet has just one, whichever element it
    // is attached to.
    for (LangElement* element : testing::Elements(*const_cast<GlobalCode*>(&file->Root())))
        if (!block)
            block = dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(element));
    ASSERT_NE(block, nullptr);
    nodes::typeref::TypeRefMask mask;
    // With a name required, the unnamed tag is refused and the mask reads as `mixed`. The same
    // block answers below once the requirement is dropped.
    EXPECT_FALSE(visitor.TryGetTypeFromDocBlock(block, u"r", true, mask));
    EXPECT_TRUE(mask.IsMixed());
    ASSERT_TRUE(visitor.TryGetTypeFromDocBlock(block, u"r", false, mask));
    EXPECT_EQ(testing::MaskText(*analysis->Table, mask), "Foo");
}

TEST_F(TablesRulesTest, AYieldGivesWhatTheGeneratorIsSent) {
    // The value of a `yield` expression is what the caller sends in, the third type argument of
    // `Generator`, here `bool`. The yielded `'a'` has no part in it.
    EXPECT_EQ(TypeAt(u"<?php /** @return Generator<int, string, bool> */ function f() { $r = yield 'a'; ^ }"), "bool");
    // No return type is declared, so the answer comes from the yielded object: `Promise` carries
    // `@psalm-yield Result` in the shared declarations.
    EXPECT_EQ(TypeAt(u"<?php function f() { $r = yield new Promise(); ^ }"), "Result");
    EXPECT_EQ(TypeAt(u"<?php function f() { $r = yield 'a'; ^ }"), "mixed");
}

TEST_F(TablesRulesTest, CheckHooksAreReachedOnlyByAReportingVisitor) {
    // Each statement is there to trigger particular hooks: `1 + 2` the plus check, `__CLASS__`
    // outside a class the pseudo-constant check, the final throw both the throw and the exit
    // check. A new hook in the list below needs a construct here that reaches it.
    const std::u16string code = u"<?php function f($items) { $a = 1 + 2; foreach ($items as $v) {}"
                                u" if ($a instanceof A) {} $n = __CLASS__; throw new Exception(); }";
    const char* hooks[] = {"CheckAssignment",   "CheckPlusOperation",           "CheckForeach",
                           "CheckInstanceOfEx", "CheckPseudoConstWrongContext", "CheckThrowExpression",
                           "CheckExitPaths",    "CheckLocalVarAccess"};
    RecordingVisitor& reporting = Record(code, true);
    for (const char* hook : hooks)
        EXPECT_GT(reporting.Calls[hook], 0) << hook;
    // This call replaces the analysis behind `reporting`, so it has to come last. The map is that
    // of a new visitor, not yet touched by a lookup, so empty means that no counting hook ran.
    EXPECT_TRUE(Record(code, false).Calls.empty());
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
