// What the member lookup finds and what property, constant and array-item
// uses are typed as over a project with the built-in library; which check
// hooks a diagnostic visitor is told.
#include "FlowTestSupport.h"

#include "flow/AnalysisChain.h"
#include "flow/PhpMemberResolution.h"
#include "flow/RoutineAnalysis.h"
#include "flow/TablesAnalysisVisitor.h"
#include "nodes/RoutineFactory.h"
#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/MergedClass.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <variant>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using helpers::PhpMemberResolution;
using helpers::ResolvedMember;
using helpers::StaticCall;
using nodes::tables::ITableField;
using nodes::tables::ITableType;
using nodes::typeref::TypeRefMask;
using testing::RoutineNamed;

// Names and types in the analysed code are UTF-16, while the expected texts here are plain
// std::string literals, so whatever reaches a log line or a comparison as text goes through this
// conversion first.
std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

/// Records the check hooks it is told, one line each, and runs the pass
/// frame the statement rules give a real analysis: dynamic properties
/// emptied and published around each pass, the class's initialisers typed
/// before a constructor.
class RecordingVisitor final : public TablesAnalysisVisitor {
public:
    // The log is kept by reference, so it has to outlive the visitor. `checks` goes straight to
    // the base class, and the tests pass false to show that the hooks below then stay silent.
    RecordingVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, bool checks,
                     std::vector<std::string>& log, std::stop_token stop)
        : TablesAnalysisVisitor(table, std::move(tables), checks, std::move(stop)), log_(log) {}

    // The order matters: the property set is opened first, so that what the initialisers and the
    // body write lands in it, and it is published only after the base pass has seen the whole
    // graph. That publishing is how a type written in one method reaches the later analysis of
    // another.
    void VisitCFG(ControlFlowGraph& graph) override {
        BeginDynamicProperties();
        // The cast gives null for a routine that is not a method declaration, so a plain function
        // skips the initialiser step.
        if (const auto* method = dynamic_cast<const MethodDeclRoutine*>(Table().Routine().get()))
            if (method->Method().Name() == std::u16string_view(u"__construct"))
                AnalyzeCtorInit(method->Method());
        TablesAnalysisVisitor::VisitCFG(graph);
        PublishDynamicProperties();
    }

    void CheckUnknownTypeUse(const syntax::QualifiedName& name, syntax::Span, const TypeRef*) override {
        Log("unknown type " + Utf8(name.ToString()));
    }
    void CheckTypeUse(const ITableType& declaration, syntax::Span, const TypeRef*) override {
        Log("type " + Utf8(declaration.QualifiedName().ToString()));
    }
    // A null `classRef` marks a constant that was not written behind a class name. `Base::NOPE` is
    // logged as "unknown class constant NOPE" and a bare `NOPE` as "unknown constant NOPE".
    void CheckUnknownConstantUse(const syntax::QualifiedName& name, syntax::Span, const TypeRef* classRef) override {
        Log(std::string(classRef ? "unknown class constant " : "unknown constant ") + Utf8(name.ToString()));
    }
    // Only the declaring class is logged, not the constant's name, so an expected line such as
    // "class constant of Base" shows where the constant was found.
    void CheckClassConstantUse(const TypeRef*, const nodes::tables::ITableConstant&,
                               ClassRefNode& declaringClass) override {
        Log("class constant of " + Utf8(declaringClass.QualifiedName().ToString()));
    }
    // This overload is told about a property that was found. The class name is the declaring one,
    // so `$o->count` on a Base gives "property Base::count", and a static access adds " static" at
    // the end.
    void CheckPropertyUse(const ITableField& property, const syntax::QualifiedName& declaringClassName, syntax::Span,
                          const Access&, bool isStatic, ClassRefNode&) override {
        Log("property " + Utf8(declaringClassName.ToString()) + "::" + Utf8(property.MemberName().View()) +
            (isStatic ? " static" : ""));
    }
    void ReportUnknownPropertyUse(const syntax::VariableName& name, int32_t, TypeRefMask, bool namesClass,
                                  const ResolvedMember<nodes::tables::ITableFunction>&, TypeRefMask) override {
        Log("unknown property " + Utf8(name.View()) + (namesClass ? " static" : ""));
    }
    // `magic` holds the accessor that was found in place of a declared property. For `$o->any` on
    // a class with a getter the line is "magic __get for any".
    void CheckGetterSetterPropertyUse(TypeRefMask, const syntax::VariableName& name, int32_t, bool, const Access&,
                                      const ResolvedMember<nodes::tables::ITableFunction>& magic,
                                      TypeRefMask) override {
        Log("magic " + Utf8(magic.Member->QualifiedName().Name().View()) + " for " + Utf8(name.View()));
    }
    // This overload has no declaration to show: it is told about a property use whether or not the
    // property was found, which is why "use nope" follows "unknown property nope" in the
    // expectations.
    void CheckPropertyUse(const syntax::VariableName& name, syntax::Span, TypeRefMask, syntax::Span) override {
        Log("use " + Utf8(name.View()));
    }
    // The declared type stands left of the arrow and the written one right of it: storing 'x' in
    // `public int $count` gives "assign count int <- string".
    void CheckPropertyAssignment(const syntax::VariableName& name, syntax::Span, TypeRefMask, syntax::Span,
                                 TypeRefMask declared, TypeRefMask written, syntax::Span) override {
        Log("assign " + Utf8(name.View()) + " " + testing::MaskText(Table(), declared) + " <- " +
            testing::MaskText(Table(), written));
    }
    // Access is a set of flags, so the write bit is tested with a mask rather than by equality. An
    // access that carries other bits as well is still logged as a write.
    void CheckArrayUse(Expression&, const Access& access) override {
        Log(std::string("array use") + ((access.Value & Access::Write) ? " write" : ""));
    }
    void CheckArrayIndex(Expression&) override { Log("array index"); }
    void CheckArgumentUnpack(Expression&) override { Log("unpack"); }
    // The index counts from zero. For `$b['k'] = 'v'` the line is "parameter offsetSet 1 string",
    // because the stored value is the second argument of offsetSet.
    void CheckParameterUseInternal(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                                   const CallInfo& info, const ActualParam&, int32_t index, Expression*,
                                   TypeRefMask type, syntax::Span) override {
        Log("parameter " + Utf8(info.Name.ToString()) + " " + std::to_string(index) + " " +
            testing::MaskText(Table(), type));
    }

private:
    // A line already present is dropped, since a routine can be walked more than once and would
    // otherwise repeat its hooks. What remains is in order of first occurrence, which is what lets
    // tests compare the whole list. It also means a test cannot count how often a hook ran.
    void Log(std::string line) {
        if (std::find(log_.begin(), log_.end(), line) == log_.end())
            log_.push_back(std::move(line));
    }
    std::vector<std::string>& log_;
};

// The fixture offers two ways in: At() runs a full analysis and reports the state at a caret,
// while MakeLookup() prepares the pieces needed to call the member lookup without running an
// analysis.
class TablesMembersTest : public ::testing::Test {
protected:
    // The factory is static state shared between tests. Resetting it here keeps a factory
    // installed by one test, and the tables and log it captured, from carrying over into the next.
    void TearDown() override { State::SetVisitorFactory(nullptr); }

    // Type holds a parenthesised text, "(no routine)" or "(no local)", when there is nothing to
    // report, so a mistyped name in a test shows up as a readable mismatch. Hooks is filled even
    // when the local is missing.
    struct Answer {
        std::string Type;
        std::string Value;
        std::vector<std::string> Hooks;
    };

    /// The type (and known string value) of `$variable` at the "^" of `code`
    /// (removed before parsing) in the routine `routineName`, after the
    /// routines `first` of the same file were analysed; the hooks a check
    /// visitor was told on the way when `checks`.
    static Answer At(std::u16string code, std::u16string_view variable = u"r", std::u16string_view routineName = u"f",
                     std::vector<std::u16string_view> first = {}, bool checks = false) {
        // The caret's offset is taken before it is erased, so afterwards it points at the
        // character that followed the "^". Only the first caret is removed, so each snippet should
        // hold exactly one.
        const std::size_t caret = code.find(u'^');
        if (caret != std::u16string::npos)
            code.erase(caret, 1);
        auto project = testing::FlowProject::CreateWithLibrary();
        auto file = project->Add(u"/w/code.php", code);
        const auto tables = project->Tables();
        auto log = std::make_shared<std::vector<std::string>>();
        // The factory stays installed after this function returns, so it captures the tables and
        // the log as shared pointers by value. The visitor keeps a plain reference to the log, and
        // the captured pointer keeps that log alive.
        State::SetVisitorFactory([tables, checks, log](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<RecordingVisitor>(table, tables, checks, *log, std::move(stop));
        });
        // The states computed here are thrown away. These runs matter for the dynamic properties
        // their visitors publish, which the routine under test may read afterwards. A name that
        // matches no routine is skipped silently.
        for (std::u16string_view name : first)
            if (const auto routine = RoutineNamed(*file, name))
                State::AnalyseStateAt(nullptr, 0, routine, tables);
        // Hooks from the preparing runs are dropped here, so the answer lists only what the
        // routine under test caused.
        log->clear();
        const auto routine = RoutineNamed(*file, routineName);
        if (!routine)
            return {"(no routine)", "", {}};
        const LangElement* innermost = nullptr;
        // Each match overwrites the previous one, so the last element containing the caret wins.
        // This relies on the walk listing an enclosing element before the ones inside it. Both
        // ends of a span count as inside, so a caret directly behind a statement still belongs to
        // it. The const_cast is needed because the walk takes a mutable element, though only spans
        // are read here.
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
            if (const syntax::Span span = element->Span(); span.IsValid() &&
                                                           span.Start() <= static_cast<int32_t>(caret) &&
                                                           static_cast<int32_t>(caret) <= span.End())
                innermost = element;
        auto result = State::AnalyseStateAt(innermost, static_cast<int32_t>(caret), routine, tables);
        // The log is copied after the analysis has run and before the variable is looked up, so
        // both return paths below carry the hooks.
        Answer answer{"(no local)", "", *log};
        const int32_t index = result.Analysis->Table->GetVarIndex(variable);
        if (index < 0)
            return answer;
        answer.Type = testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index));
        FactValue value;
        // Only a string value is reported. A known value of another kind, such as the number
        // behind a constant, leaves Value empty just like an unknown one.
        if (result.State->TryGetVarValue(variable, value))
            if (const auto* text = std::get_if<std::u16string>(&value))
                answer.Value = Utf8(*text);
        return answer;
    }

    /// A routine of a parsed project with its own context and the tables'
    /// graph, for calling the lookup directly.
    struct Lookup {
        // The project, the parsed file, the table and the graph are held together here because a
        // test goes on reading classes and members out of the lookup results long after
        // MakeLookup() has returned.
        std::shared_ptr<testing::FlowProject> Project;
        std::shared_ptr<const nodes::GlobalCodeNode> File;
        std::shared_ptr<const IRoutine> Routine;
        std::unique_ptr<LocalsState> Initial;
        std::shared_ptr<LocalsTable> Table;
        std::shared_ptr<ClassRefGraph> Graph;

        typeref::TypeRefContext& Context() const { return Table->Context(); }
        // Builds the mask through the table's own context. Masks have to come from the context
        // they are later passed along with, which is why Fields() uses the same Context() for its
        // lookup.
        TypeRefMask ClassMask(std::u16string_view name) const {
            return Context().GetTypeMask(Context().CreateClassTypeRef(syntax::QualifiedName::Parse(name, false)));
        }
        /// The properties `name` of `receiver` (a mask, or the class `type` names).
        helpers::ResolveMemberResult<ITableField> Fields(std::u16string_view name, TypeRefMask receiver,
                                                         std::vector<ResolvedMember<ITableField>>& found,
                                                         const TypeRef* type = nullptr,
                                                         std::u16string_view magic = u"__get") const {
            // The receiver can be given in two ways: as a mask for an instance access, or as
            // `type` for a class written in the code. The lambda answers for one declaration at a
            // time, while the walk over parents, traits and repeated declarations is left to
            // ResolveMember. `magic` names the accessor to look for as well.
            const syntax::VariableName variable(name);
            return PhpMemberResolution::ResolveMember<ITableField>(
                *Routine, *Graph, Context(), found, receiver, type,
                [&variable](const ITableType& declaration) { return declaration.GetField(variable); }, magic);
        }
    };

    /// `files` (path, text) parsed into one project; the routine `routineName`
    /// of the first file.
    static Lookup MakeLookup(std::vector<std::pair<std::u16string, std::u16string>> files,
                             std::u16string_view routineName) {
        Lookup lookup;
        lookup.Project = testing::FlowProject::CreateWithLibrary();
        // Every file is added before the tables are asked for, so classes spread over several
        // files are in one project. Only the first file is kept, because routines are looked up
        // there.
        for (auto& [path, code] : files) {
            auto file = lookup.Project->Add(path, code);
            if (!lookup.File)
                lookup.File = file;
        }
        lookup.Routine = RoutineNamed(*lookup.File, routineName);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a Lookup. After a failure here the code below still runs.
        EXPECT_TRUE(lookup.Routine);
        lookup.Table = LocalsTable::Create(lookup.Routine, nullptr, lookup.Initial);
        lookup.Graph = ClassRefGraph::Get(lookup.Project->Tables());
        return lookup;
    }
};

// The lookup itself.

TEST_F(TablesMembersTest, ADocumentedPropertyComesBeforeTheDeclarationItDescribes) {
    // `Kid` gets $p twice: as a string from its own doc comment and as an int from the parent's
    // declaration. The result must hold both, with the one of the nearer class first.
    const Lookup lookup = MakeLookup({{u"/w/a.php", uR"(<?php
class Base { public int $p = 0; }
/** @property string $p */
class Kid extends Base {}
function f() {}
)"},
                                      {u"/w/b.php", u"<?php class Twice { public string $p = ''; }"},
                                      {u"/w/c.php", u"<?php class Twice { public int $p = 0; }"}},
                                     u"f");
    std::vector<ResolvedMember<ITableField>> found;
    const auto result = lookup.Fields(u"p", lookup.ClassMask(u"Kid"), found);
    ASSERT_EQ(result.Count, 2);
    ASSERT_EQ(found.size(), 2u);
    // DeclaringClass says where the member was written and Class through which receiver it was
    // reached. For the inherited entry these differ: the first is Base, the second Kid.
    EXPECT_EQ(Utf8(found[0].DeclaringClass->QualifiedName().ToString()), "Kid");
    EXPECT_EQ(Utf8(found[1].DeclaringClass->QualifiedName().ToString()), "Base");
    // Both were reached through the one receiver class.
    EXPECT_EQ(found[0].Class, found[1].Class);
    EXPECT_EQ(Utf8(found[1].Class->QualifiedName().ToString()), "Kid");
    // A class declared twice contributes the property of each declaration.
    found.clear();
    const auto twice = lookup.Fields(u"p", lookup.ClassMask(u"Twice"), found);
    EXPECT_EQ(twice.Count, 2);
    // The same classes in a full analysis: both findings go into the type of the use, so the doc
    // comment widens the declared int to int|string instead of replacing it.
    EXPECT_EQ(At(uR"(<?php
class Base { public int $p = 0; }
/** @property string $p */
class Kid extends Base {}
function f(Kid $k) { $r = $k->p; ^ }
)")
                  .Type,
              "int|string");
}

TEST_F(TablesMembersTest, AnInvisiblePropertyIsStillWhatTheNameStandsFor) {
    constexpr std::u16string_view classes = uR"(<?php
class Priv { private int $secret = 1; public function __get($n): string { return ''; } }
class Bare { private int $secret = 1; }
)";
    // The routine is a plain function outside both classes, so the private $secret is not visible
    // from it. The lookup must return the property all the same.
    const Lookup lookup = MakeLookup({{u"/w/a.php", std::u16string(classes) + u"function f() {}"}}, u"f");
    struct Row {
        const char* Class;
        bool Magic;
    };
    for (const Row row : {Row{"Priv", true}, Row{"Bare", false}}) {
        std::vector<ResolvedMember<ITableField>> found;
        const auto result = lookup.Fields(u"secret", lookup.ClassMask(text::Utf8ToUtf16(row.Class)), found);
        EXPECT_EQ(result.Count, 1) << row.Class;
        ASSERT_EQ(found.size(), 1u) << row.Class;
        EXPECT_EQ(Utf8(found[0].Member->MemberName().View()), "secret") << row.Class;
        // Finding the property does not stop the search for a getter: Priv reports its __get next
        // to the hidden property, while Bare has none to report. Callers therefore have to decide
        // which of the two counts.
        EXPECT_EQ(static_cast<bool>(result.Magic), row.Magic) << row.Class;
        EXPECT_TRUE(result.ClassFound) << row.Class;
    }
    // The declared type wins over the getter's, and only the per-property
    // check runs.
    const Answer answer =
        At(std::u16string(classes) + u"function f() { $o = new Priv(); $r = $o->secret; ^ }", u"r", u"f", {}, true);
    // The getter is declared to return string, so an int here can only come from the property's
    // own declaration.
    EXPECT_EQ(answer.Type, "int");
    const std::vector<std::string> hooks = answer.Hooks;
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "property Priv::secret"), hooks.end());
    for (const std::string& hook : hooks)
        EXPECT_EQ(hook.find("magic"), std::string::npos) << hook;
}

TEST_F(TablesMembersTest, SelfInATraitIsEachClassThatUsesIt) {
    constexpr std::u16string_view code = uR"(<?php
trait T { public function g() { $r = self::$x; ^ } }
class UsesT { use T; public static int $x = 0; }
function f() {}
)";
    // The snippet is used twice: the caret is cut out here because this copy is parsed directly,
    // and the later call to At() gets the text with the caret still in it.
    const Lookup lookup = MakeLookup({{u"/w/a.php", std::u16string(code).erase(code.find(u'^'), 1)}}, u"g");
    const auto uses = testing::Elements(*const_cast<LangElement*>(lookup.File->Element()));
    const DirectStFldUse* use = nullptr;
    // The walk keeps the last static property use it meets. The snippet contains just one,
    // `self::$x`, so the order of the walk does not matter here.
    for (LangElement* element : uses)
        if (auto* found = dynamic_cast<DirectStFldUse*>(element))
            use = found;
    ASSERT_TRUE(use);
    std::vector<ResolvedMember<ITableField>> found;
    // The receiver mask is mixed and names no class, so the answer can only come from the target
    // type `self`. The trait has no $x of its own, and the single result is the one declared by
    // UsesT.
    const auto result = lookup.Fields(u"x", TypeRefMask::Mixed(), found, use->TargetType());
    EXPECT_TRUE(result.ClassFound);
    ASSERT_EQ(result.Count, 1);
    EXPECT_EQ(Utf8(found[0].DeclaringClass->QualifiedName().ToString()), "UsesT");
    EXPECT_EQ(At(std::u16string(code), u"r", u"g").Type, "int");
    // `$this` in a trait is the trait's own type: the users are walked once
    // the trait itself has nothing.
    EXPECT_EQ(At(uR"(<?php
trait T { public function g() { $r = $this->y; ^ } }
class UsesT { use T; public int $y = 0; }
)",
                 u"r", u"g")
                  .Type,
              "int");
}

TEST_F(TablesMembersTest, OnlyTheFirst32ReceiverClassesAreLookedAt) {
    // A union of 33 classes of which only the last, or the 32nd, declares $p.
    auto code = [](int declaring) {
        std::u16string text = u"<?php\n";
        // The trailing underscore is there because `union` is a C++ keyword.
        std::u16string union_;
        for (int i = 1; i <= 33; ++i) {
            const std::u16string name = u"C" + text::Utf8ToUtf16(std::to_string(i));
            text += u"class " + name + (i == declaring ? u" { public int $p = 0; }\n" : u" {}\n");
            union_ += (i > 1 ? u"|" : u"") + name;
        }
        return text + u"/** @param " + union_ + u" $o */\nfunction f($o) { $r = $o->p; ^ }\n";
    };
    // The union is written as C1|C2|...|C33. With $p in C32 the declaring class is the last one
    // within the limit, and its int is found. With $p in C33 it is one past the limit, so the
    // lookup finds nothing and the use is mixed.
    EXPECT_EQ(At(code(32)).Type, "int");
    EXPECT_EQ(At(code(33)).Type, "mixed");
}

TEST_F(TablesMembersTest, IsStaticCallFollowsTheRoutineAndTheNamedClass) {
    constexpr std::u16string_view code = uR"(<?php
class Base { public static $p; }
class Other { public static $p; }
class Child extends Base {
    public function inst() { $a = self::$p; $b = Base::$p; $c = Other::$p; $d = static::$p; }
    public static function stat() { $a = self::$p; $b = Base::$p; }
}
function g() { $a = Base::$p; }
)";
    // The lookup is built for `inst`, but its graph covers the whole project, so the other
    // routines of the same file can be tested against it below.
    const Lookup lookup = MakeLookup({{u"/w/a.php", std::u16string(code)}}, u"inst");
    struct Row {
        const char* Routine;
        const char* Variable;
        StaticCall Expected;
    };
    // Inside an instance method, `self` and `static` keep the current object, so they are not
    // static. `Base::` from a subclass stays undecided, since PHP lets such a call forward $this
    // to the parent. `Other::` is unrelated to the class and therefore static. In a static method
    // or a plain function there is no object at all, so every row there expects Yes.
    const Row rows[] = {
        {"inst", "a", StaticCall::No}, {"inst", "b", StaticCall::Undecided}, {"inst", "c", StaticCall::Yes},
        {"inst", "d", StaticCall::No}, {"stat", "a", StaticCall::Yes},       {"stat", "b", StaticCall::Yes},
        {"g", "a", StaticCall::Yes},
    };
    for (const Row& row : rows) {
        const auto routine = RoutineNamed(*lookup.File, text::Utf8ToUtf16(row.Routine));
        ASSERT_TRUE(routine) << row.Routine;
        const TypeRef* type = nullptr;
        // The row is found through the variable on the left of the assignment, because the same
        // `self::$p` occurs in more than one routine. Walking only the routine's own element keeps
        // $a of `inst` apart from $a of `stat`.
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(routine->Element())))
            if (auto* assign = dynamic_cast<ValueAssignEx*>(element))
                if (auto* target = NodeCast<DirectVarUse>(assign->Target());
                    target && Utf8(target->Variable().View()) == row.Variable)
                    if (auto* use = NodeCast<DirectStFldUse>(assign->RValue()))
                        type = use->TargetType();
        ASSERT_TRUE(type) << row.Routine << " $" << row.Variable;
        EXPECT_EQ(PhpMemberResolution::IsStaticCall(*routine, *lookup.Graph, type), row.Expected)
            << row.Routine << " $" << row.Variable;
    }
    // An instance access is never static.
    EXPECT_EQ(PhpMemberResolution::IsStaticCall(*lookup.Routine, *lookup.Graph, nullptr), StaticCall::No);
}

TEST_F(TablesMembersTest, ARoutineSeesItsOwnDeclarationAndIdeHelpersOfItsClass) {
    struct Row {
        const char* Path;
        bool Best;
    };
    // The first two paths match by file name and the next two by a directory name. The
    // counterexamples are near misses, such as a directory without the leading underscore, so a
    // loose substring match would fail the test.
    const Row rows[] = {
        {"/w/_ide_helper.php", true},
        {"/w/_ide_helper_models.php", true},
        {"/w/.idea/_laravel_idea/facades.php", true},
        {"/w/vendor/_laravel_ide/a.php", true},
        {"/w/ide/helpers.php", false},
        {"/w/laravel_idea/a.php", false},
        {"/w/other.php", false},
    };
    for (const Row& row : rows) {
        // Both files declare a class A, one with $own and the method, the other with $other. The
        // property names are what tells the two copies apart further down.
        const Lookup lookup = MakeLookup({{u"/w/a.php", u"<?php class A { public $own; public function m() {} }"},
                                          {text::Utf8ToUtf16(row.Path), u"<?php class A { public $other; }"}},
                                         u"m");
        const auto declaration = lookup.Project->Tables()->GetClass(syntax::QualifiedName::Parse(u"A", false));
        // The span only views the parts, so the declaration is held in a local while they are
        // read.
        std::span<const std::shared_ptr<const ITableType>> parts;
        ASSERT_TRUE(tables::MergedClass::IsMerged(declaration.get(), parts)) << row.Path;
        ASSERT_EQ(parts.size(), 2u);
        for (const auto& part : parts) {
            // The copy with $own is the one that declares the routine, so it has to be a best
            // choice whatever the second file is called. The other copy qualifies only through its
            // path.
            const bool own = part->GetField(syntax::VariableName(u"own")) != nullptr;
            EXPECT_EQ(PhpMemberResolution::IsBestChoice(*lookup.Routine, *part), own || row.Best) << row.Path;
        }
        // Inside A, the unrelated copy's members are not A's.
        ClassRefNode& node = PhpMemberResolution::ResolveClassNode(*lookup.Routine, *lookup.Graph, lookup.Context(),
                                                                   syntax::QualifiedName::Parse(u"A", false));
        ASSERT_TRUE(node.Declaration());
        EXPECT_EQ(node.Declaration()->GetField(syntax::VariableName(u"other")) != nullptr, row.Best) << row.Path;
        EXPECT_NE(node.Declaration()->GetField(syntax::VariableName(u"own")), nullptr) << row.Path;
    }
}

// Types of uses.

/// An iterator over `Foo`s, for the item and foreach tables.
constexpr const char16_t* IteratorOfFoo = uR"(class Walk implements Iterator {
    public function current(): Foo { return new Foo(); }
    public function key(): mixed { return 0; }
    public function next(): void {}
    public function rewind(): void {}
    public function valid(): bool { return false; }
}
)";

TEST_F(TablesMembersTest, UsesAreTypedFromDeclarationsAndTheLibrary) {
    struct Row {
        const char* What;
        std::u16string Code;
        std::string Type;
        // Rows without a fourth entry expect an empty value, which is checked like any other, so
        // they also state that no string value is known at the caret.
        std::string Value = "";
    };
    // Some results are easy to misread. A declared property of a stdClass subclass is int|mixed,
    // because such an object accepts undeclared properties too. `Nope::class` yields the written
    // name without needing the class. Writing `$r[0]` keeps $r a string, not an array, but its
    // known value 'ab' is gone. An unqualified constant inside a namespace falls back to the
    // global one, so LIMIT is found there.
    const Row rows[] = {
        {"undeclared property of a stdClass subclass", uR"(<?php
class Loose extends stdClass { public int $n = 0; }
function f() { $o = new Loose(); $r = $o->nope; ^ })",
         "mixed"},
        {"declared property of a stdClass subclass", uR"(<?php
class Loose extends stdClass { public int $n = 0; }
function f() { $o = new Loose(); $r = $o->n; ^ })",
         "int|mixed"},
        {"class name of an unknown class", u"<?php function f() { $r = Nope::class; ^ }", "string", "Nope"},
        {"server variable from the key table", u"<?php function f() { $r = $_SERVER['REQUEST_METHOD']; ^ }", "string"},
        {"server variable missing from the key table", u"<?php function f() { $r = $_SERVER['NO_SUCH_KEY']; ^ }",
         "mixed"},
        {"ArrayAccess offsetGet", uR"(<?php
class Foo {}
class Bag implements ArrayAccess {
    public function offsetExists($o): bool { return true; }
    public function offsetGet($o): Foo { return new Foo(); }
    public function offsetSet($o, $v): void {}
    public function offsetUnset($o): void {}
}
function f(Bag $b) { $r = $b['k']; ^ })",
         "Foo"},
        {"bound IteratorAggregate", uR"(<?php
class Foo {}
/** @param IteratorAggregate<int, Foo> $it */
function f($it) { $r = $it[0]; ^ })",
         "Foo"},
        {"Iterator current",
         std::u16string(u"<?php\nclass Foo {}\n") + IteratorOfFoo + u"function f(Walk $it) { $r = $it[0]; ^ }", "Foo"},
        {"object shape property", uR"(<?php
/** @param object{id: int} $o */
function f($o) { $r = $o->id; ^ })",
         "int"},
        {"string written by index", u"<?php function f() { $r = 'ab'; $r[0] = 'x'; ^ }", "string"},
        {"unknown constant in a namespace", u"<?php namespace App; function f() { $r = NOPE; ^ }", "mixed"},
        {"global constant through the fallback name", uR"(<?php
namespace { const LIMIT = 10; }
namespace App { function f() { $r = LIMIT; ^ } })",
         "int"},
    };
    for (const Row& row : rows) {
        const Answer answer = At(row.Code);
        EXPECT_EQ(answer.Type, row.Type) << row.What;
        EXPECT_EQ(answer.Value, row.Value) << row.What;
    }
}

// A foreach over an object gives what the object iterates: an iterator's
// current(), an aggregate's iterator, the value a generic iterable names;
// ArrayAccess alone says nothing (PHP walks the properties then).
TEST_F(TablesMembersTest, ForeachValuesAreWhatTheObjectIterates) {
    // The classes differ so that each source of a type can be told apart. Box leads through
    // getIterator() to Walk and on to Foo. Bars declares only a plain Iterator as return type, so
    // Bar can come only from its doc binding. Loop returns itself, which must end in mixed and not
    // in endless following.
    const std::u16string classes = std::u16string(u"<?php\nclass Foo {}\nclass Bar {}\n") + IteratorOfFoo + uR"(
class Box implements IteratorAggregate { public function getIterator(): Walk { return new Walk(); } }
/** @implements IteratorAggregate<int, Bar> */
class Bars implements IteratorAggregate { public function getIterator(): Iterator { return new ArrayIterator([]); } }
class Loop implements IteratorAggregate { public function getIterator(): Loop { return $this; } }
class Bag implements ArrayAccess {
    public function offsetExists($o): bool { return true; }
    public function offsetGet($o): Foo { return new Foo(); }
    public function offsetSet($o, $v): void {}
    public function offsetUnset($o): void {}
}
class Both extends Walk implements ArrayAccess {
    public function offsetExists($o): bool { return true; }
    public function offsetGet($o): Bar { return new Bar(); }
    public function offsetSet($o, $v): void {}
    public function offsetUnset($o): void {}
}
/** @return Generator<int, Bar> */
function bars() { yield new Bar(); }
)";
    // `Both` is the decisive row for precedence: its inherited current() gives Foo and its
    // offsetGet() gives Bar, and a foreach must take Foo. The caret sits inside the loop body,
    // where $r has been assigned the iterated value.
    const struct {
        const char* what;
        const char16_t* code;
        const char* type;
    } rows[] = {
        {"an iterator", u"function f(Walk $it) { foreach ($it as $r) { ^ } }", "Foo"},
        {"an aggregate's iterator", u"function f(Box $it) { foreach ($it as $r) { ^ } }", "Foo"},
        {"a bound aggregate", u"function f(Bars $it) { foreach ($it as $r) { ^ } }", "Bar"},
        {"a generic traversable", u"/** @param Traversable<Bar> $it */ function f($it) { foreach ($it as $r) { ^ } }",
         "Bar"},
        {"a generator's values", u"function f() { foreach (bars() as $r) { ^ } }", "Bar"},
        {"a nullable iterator", u"function f(?Walk $it) { foreach ($it as $r) { ^ } }", "Foo"},
        {"an array or an iterator", u"/** @param Bar[]|Walk $it */ function f($it) { foreach ($it as $r) { ^ } }",
         "Bar|Foo"},
        {"an iterator that is ArrayAccess too", u"function f(Both $it) { foreach ($it as $r) { ^ } }", "Foo"},
        {"ArrayAccess alone", u"function f(Bag $it) { foreach ($it as $r) { ^ } }", "mixed"},
        {"an aggregate that hands itself on", u"function f(Loop $it) { foreach ($it as $r) { ^ } }", "mixed"},
        {"a plain Iterator", u"function f(Iterator $it) { foreach ($it as $r) { ^ } }", "mixed"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(At(classes + row.code).Type, row.type) << row.what;
}

TEST_F(TablesMembersTest, AnUndeclaredPropertyOfThisIsFoundInTheSecondPass) {
    // `set` writes an int into $data, which the class never declares. Analysing `set` first
    // publishes that type, and `get` can pick it up only after noticing that the property is
    // undeclared.
    constexpr std::u16string_view code = uR"(<?php
class Keeper {
    public function set() { $this->data = 5; }
    public function get() { $r = $this->data; ^ }
}
)";
    // Written by another method and published: the second pass finds it.
    EXPECT_EQ(At(std::u16string(code), u"r", u"get", {u"set"}).Type, "int");
    // Items appended to an undeclared property make it an array.
    EXPECT_EQ(At(uR"(<?php
class Keeper {
    public function add() { $this->list[] = 5; }
    public function get() { $r = $this->list; ^ }
}
)",
                 u"r", u"get", {u"add"})
                  .Type,
              "int[]");
    // Without the writer nothing is known.
    EXPECT_EQ(At(std::u16string(code), u"r", u"get").Type, "mixed");

    // Reading an undeclared property of `$this` asks for a second pass; of
    // another object it does not.
    auto project = testing::FlowProject::CreateWithLibrary();
    // `other` reads the same undeclared property through a local object instead of $this, so that
    // the two routines differ only in the receiver.
    auto file = project->Add(u"/w/k.php", std::u16string(code).erase(code.find(u'^'), 1) +
                                              u"function other() { $o = new Keeper(); $r = $o->data; }");
    const auto tables = project->Tables();
    // This replaces the recording factory that At() left installed. The plain visitor suffices,
    // since only its request for another pass is read.
    State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<TablesAnalysisVisitor>(table, tables, false, std::move(stop));
    });
    for (const auto& [name, requested] : {std::pair{u"get", true}, std::pair{u"other", false}}) {
        // Each routine gets its own chain and analysis, so the flag of the first cannot influence
        // the second. AnalyseGraph() is called directly and the request is read right after it.
        const AnalysisChain chain;
        auto analysis = State::CreateAnalysis(RoutineNamed(*file, name), tables, chain);
        ASSERT_TRUE(analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false));
        EXPECT_EQ(analysis->Visitor->Requires2ndPass(), requested) << Utf8(name);
    }
}

TEST_F(TablesMembersTest, APromotedParameterDefaultIsTheDynamicType) {
    constexpr std::u16string_view code = uR"(<?php
class Holder {
    public function __construct(private $x = [], private int $n = 1) {}
    public function get() { $r = $this->x; ^ }
}
)";
    // $x has no declared type, so the array comes from its default `[]`, recorded when the
    // constructor is analysed. Without that run, as in the next check, reading $x in `get` gives
    // mixed.
    EXPECT_EQ(At(std::u16string(code), u"r", u"get", {u"__construct"}).Type, "array");
    EXPECT_EQ(At(std::u16string(code), u"r", u"get").Type, "mixed");
}

TEST_F(TablesMembersTest, ACheckVisitorIsToldWhatTheUsesFound) {
    constexpr std::u16string_view classes = uR"(<?php
class Base { const KIND = 'b'; public int $count = 0; public static int $made = 0; }
class Magic { public function __get($name): string { return ''; } }
class Loose extends stdClass {}
class Bag implements ArrayAccess {
    public function offsetExists($o): bool { return true; }
    public function offsetGet($o): int { return 1; }
    public function offsetSet($o, $v): void {}
    public function offsetUnset($o): void {}
}
)";
    struct Row {
        const char* What;
        std::u16string Body;
        std::vector<std::string> Hooks;
    };
    // Several rows are about what is not told. A constant of an unknown class reports the class
    // alone. Writing an undeclared property gives no "unknown property", since PHP creates it on
    // assignment, and a stdClass subclass gives none even for a read. For array items the index is
    // checked before the array itself.
    const Row rows[] = {
        {"class constant", u"$r = Base::KIND;", {"class constant of Base"}},
        {"unknown class constant", u"$r = Base::NOPE;", {"unknown class constant NOPE"}},
        {"constant of an unknown class", u"$r = Nope::KIND;", {"unknown type Nope"}},
        {"unknown global constant", u"$r = NOPE;", {"unknown constant NOPE"}},
        {"class name of an unknown class", u"$r = Nope::class;", {"unknown type Nope"}},
        {"property", u"$o = new Base(); $r = $o->count;", {"type Base", "property Base::count", "use count"}},
        {"static property", u"$r = Base::$made;", {"type Base", "property Base::made static", "use made"}},
        {"unknown property", u"$o = new Base(); $r = $o->nope;", {"type Base", "unknown property nope", "use nope"}},
        {"unknown property written", u"$o = new Base(); $o->nope = 1;", {"type Base", "use nope"}},
        {"undeclared property of a stdClass subclass", u"$o = new Loose(); $r = $o->nope;", {"type Loose", "use nope"}},
        {"magic getter", u"$o = new Magic(); $r = $o->any;", {"type Magic", "magic __get for any", "use any"}},
        {"typed property written",
         u"$o = new Base(); $o->count = 'x';",
         {"type Base", "property Base::count", "use count", "assign count int <- string"}},
        {"array item", u"$a = [1]; $r = $a[0];", {"array index", "array use"}},
        {"item written into an ArrayAccess",
         u"$b = new Bag(); $b['k'] = 'v';",
         {"type Bag", "array index", "array use write", "parameter offsetSet 1 string"}},
        {"spread item", u"$a = [1]; $r = [...$a];", {"unpack"}},
    };
    for (const Row& row : rows) {
        const Answer answer =
            At(std::u16string(classes) + u"function f() { " + row.Body + u" ^ }", u"r", u"f", {}, true);
        // The whole list is compared, so an additional hook or a changed order fails the row as
        // much as a missing one.
        EXPECT_EQ(answer.Hooks, row.Hooks) << row.What;
    }
    // A visitor without diagnostics is told nothing.
    EXPECT_TRUE(At(std::u16string(classes) + u"function f() { $r = Base::NOPE; $r = NOPE; ^ }").Hooks.empty());
}

TEST_F(TablesMembersTest, AConstructorRecordsItsInitialisersAndChecksTypedOnes) {
    const Answer answer = At(uR"(<?php
class Init {
    /** @var string */
    public $doc = 'a';
    public int $typed = 'wrong';
    public function __construct(public int $n = 'bad', public $free = 1.5) { ^ }
}
)",
                             u"this", u"__construct", {}, true);
    // Only $typed and $n have native types, so they alone reach the assignment hook. $doc has
    // merely a doc comment and $free no type at all. The property initialiser comes before the
    // promoted parameter, although both are handled before the constructor's body.
    EXPECT_EQ(answer.Hooks, (std::vector<std::string>{"assign typed int <- string", "assign n int <- string"}));
}

// No analysis runs here: the routine and its table exist only to supply a type context and an
// owner for the property set, so neither the fixture nor the library is needed.
TEST(RoutineDynamicPropertiesTest, RecordsMergeAndArgumentsAreRequired) {
    auto project = testing::FlowProject::Create();
    auto file = project->Add(u"/w/a.php", u"<?php function f() {}");
    const auto routine = RoutineNamed(*file, u"f");
    ASSERT_TRUE(routine);
    std::unique_ptr<LocalsState> initial;
    auto table = LocalsTable::Create(routine, nullptr, initial);
    auto& context = table->Context();

    RoutineDynamicProperties set(&context, routine);
    const nodes::tables::DynamicPropertyKey key{syntax::QualifiedName::Parse(u"A", false), syntax::VariableName(u"p")};
    // Asking for a key that was never stored gives a mask without type bits instead of an error.
    EXPECT_FALSE(set.GetPropertyType(key).HasTypeBits());
    // Storing a mask without type bits leaves no record. Otherwise a write of unknown type would
    // make the set look as if it held something.
    set.SetPropertyType(key, TypeRefMask());
    EXPECT_TRUE(set.Empty());
    set.SetPropertyType(key, context.GetIntTypeMask());
    // The second store for the same key adds to the first instead of replacing it, so int and then
    // string read back as int|string.
    set.SetPropertyType(key, context.GetStringTypeMask());
    EXPECT_EQ(testing::MaskText(*table, set.GetPropertyType(key)), "int|string");
    // Property names are exact, class names are not.
    EXPECT_FALSE(
        set.GetPropertyType({syntax::QualifiedName::Parse(u"A", false), syntax::VariableName(u"P")}).HasTypeBits());
    // PHP treats class names as case-insensitive and property names as case-sensitive, so `a`
    // finds the record stored under A, while the property `P` above does not match `p`.
    EXPECT_TRUE(
        set.GetPropertyType({syntax::QualifiedName::Parse(u"a", false), syntax::VariableName(u"p")}).HasTypeBits());
    // A key needs both halves: it is rejected when either the class name or the property name is
    // empty.
    EXPECT_FALSE(RoutineDynamicProperties::IsValid({syntax::QualifiedName(), syntax::VariableName(u"p")}));
    EXPECT_FALSE(RoutineDynamicProperties::IsValid({syntax::QualifiedName::Parse(u"A", false), {}}));
    EXPECT_TRUE(RoutineDynamicProperties::IsValid(key));
    set.Clear();
    EXPECT_TRUE(set.Empty());

    try {
        // The constructor must throw before the next line is reached. ADD_FAILURE only records a
        // failure, so the handler below does not hide it. The message is checked for the
        // parameter's name, which keeps the two missing arguments distinguishable.
        RoutineDynamicProperties(nullptr, routine);
        ADD_FAILURE() << "no error for a missing context";
    } catch (const ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("typeCtx"), std::string::npos) << e.what();
    }
    try {
        RoutineDynamicProperties(&context, nullptr);
        ADD_FAILURE() << "no error for a missing routine";
    } catch (const ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("routine"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
