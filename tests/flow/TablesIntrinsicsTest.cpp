// The intrinsic functions in the flow: real calls of built-in functions,
// analysed over the library's tables, narrow their arguments on each branch,
// record what exists on a path, fold class-dependent results and change the
// routine's locals in place.
#include "FlowTestSupport.h"
#include "IntrinsicFlowSupport.h"

#include "flow/RoutineAnalysis.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"
#include "types/NoReturnsFlagsProperty.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::IntrinsicCallsVisitor;
using testing::LibraryFlowProject;

std::string ValueText(const FactValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return "'" + text::Utf16ToUtf8(*text) + "'";
    if (const bool* yes = std::get_if<bool>(&value))
        return *yes ? "true" : "false";
    if (const int64_t* number = std::get_if<int64_t>(&value))
        return std::to_string(*number);
    return "null";
}

/// The state at the "^" of a snippet (removed before parsing), inside the
/// function or method named `routine`.
class Snippet {
public:
    explicit Snippet(std::u16string code, std::u16string_view routine = u"f",
                     std::optional<std::u16string_view> version = std::nullopt)
        : project_(LibraryFlowProject::Create()) {
        // The caret becomes a statement of its own, and the state is read
        // just before it.
        std::size_t caret = code.find(u'^');
        if (caret != std::u16string::npos) {
            code.replace(caret, 1, u"$probe = 0;");
            ++caret;
        }
        if (version)
            project_->SetPhpVersion(version);
        file_ = project_->Add(u"/w/code.php", code);
        const auto tables = project_->Tables();
        State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<IntrinsicCallsVisitor>(table, tables, false, std::move(stop));
        });
        for (LangElement* element : testing::Elements(Root())) {
            if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == routine)
                routine_ = RoutineFactory::CreateRoutine(*function);
            if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == routine)
                routine_ = RoutineFactory::CreateRoutine(*method);
        }
        if (!routine_)
            throw std::runtime_error("no such routine");
        const int32_t position =
            caret == std::u16string::npos ? routine_->BodySpan().End() - 1 : static_cast<int32_t>(caret);
        const LangElement* innermost = nullptr;
        for (LangElement* element : testing::Elements(Root()))
            if (const syntax::Span span = element->Span();
                span.IsValid() && span.Start() <= position && position <= span.End())
                innermost = element;
        result_ = State::AnalyseStateAt(innermost, position, routine_, tables);
        State::SetVisitorFactory(nullptr);
    }

    /// The local's mask as text; "(no local)" for a name the routine lacks,
    /// "(not reached)" when the walk never got to the caret.
    std::string Type(std::u16string_view name) const {
        const int32_t index = Index(name);
        if (!result_.Reached)
            return "(not reached)";
        return index < 0 ? "(no local)" : testing::MaskText(Table(), result_.State->GetVarTypeAt(index));
    }
    /// The local's known value as text; empty when none is known.
    std::string Value(std::u16string_view name) const {
        FactValue value;
        return result_.State->TryGetVarValue(name, value) ? ValueText(value) : "";
    }
    bool Initialized(std::u16string_view name) const { return result_.State->IsVarInitialized(Index(name)); }
    LocalsState& State() const {
        EXPECT_TRUE(result_.Reached);
        return *result_.State;
    }
    const LocalsTable& Table() const { return *result_.Analysis->Table; }
    const IRoutine& Routine() const { return *routine_; }
    LangElement& Root() const { return *const_cast<LangElement*>(file_->Element()); }

private:
    int32_t Index(std::u16string_view name) const { return Table().GetVarIndex(name); }

    std::shared_ptr<LibraryFlowProject> project_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::shared_ptr<const IRoutine> routine_;
    State::StateAt result_;
};

struct Row {
    const char* What;
    std::u16string Code;
    std::string Type;
    std::string Value = "";
};

void Check(std::span<const Row> rows, std::u16string_view variable = u"r") {
    for (const Row& row : rows) {
        const Snippet snippet(row.Code);
        EXPECT_EQ(snippet.Type(variable), row.Type) << row.What;
        EXPECT_EQ(snippet.Value(variable), row.Value) << row.What;
    }
}

TEST(TablesIntrinsicsTest, TypeChecksNarrowTheVariableOnEachBranch) {
    const Row rows[] = {
        {"is_int, true branch", u"<?php function f(int|string $x) { if (is_int($x)) { $r = $x; ^ } }", "int"},
        {"is_int, false branch", u"<?php function f(int|string $x) { if (!is_int($x)) { $r = $x; ^ } }", "string"},
        {"is_int of a string, false branch keeps it",
         u"<?php function f(string $x) { if (!is_int($x)) { $r = $x; ^ } }", "string"},
        {"is_null, true branch", u"<?php function f(?string $x) { if (is_null($x)) { $r = $x; ^ } }", "null"},
        {"is_numeric of an untyped local, true branch", u"<?php function f($v) { if (is_numeric($v)) { $r = $v; ^ } }",
         "int|string"},
        {"is_numeric, false branch drops the numbers",
         u"<?php function f(int|float|string $v) { if (!is_numeric($v)) { $r = $v; ^ } }", "string"},
        {"is_array, true branch keeps the arrays",
         u"<?php function f($a) { $x = $a ? 1 : ['s']; if (is_array($x)) { $r = $x; ^ } }", "string[]"},
        {"is_array, false branch drops the arrays",
         u"<?php function f($a) { $x = $a ? 1 : ['s']; if (!is_array($x)) { $r = $x; ^ } }", "int"},
        {"is_array of a property", u"<?php function f($o) { if (is_array($o->p)) { $r = $o->p; ^ } }", "array"},
        {"is_object of an untyped local", u"<?php function f($x) { if (is_object($x)) { $r = $x; ^ } }", "object"},
        {"is_a of a string with ::class",
         u"<?php class Foo {} function f(string $c) { if (is_a($c, Foo::class, true)) { $r = $c; ^ } }",
         "class-string<Foo>"},
        {"is_a of an object with ::class",
         u"<?php class Foo {} class Bar {} function f(Bar $o) { if (is_a($o, Foo::class)) { $r = $o; ^ } }", "Bar|Foo"},
        {"is_subclass_of with a string value",
         u"<?php class Foo {} function f($o) { if (is_subclass_of($o, 'Foo')) { $r = $o; ^ } }", "Foo"},
        {"is_a with self", u"<?php class Foo { function f($o) { if (is_a($o, 'self')) { $r = $o; ^ } } }", "Foo"},
        {"is_a, false branch changes nothing",
         u"<?php class Foo {} function f(string $c) { if (!is_a($c, Foo::class, true)) { $r = $c; ^ } }", "string"},
    };
    Check(rows);
}

TEST(TablesIntrinsicsTest, CallsAreTypedFromTheirArgumentsAndTheirClass) {
    const Row rows[] = {
        {"is_int of an int is known true", u"<?php function f(int $y) { $r = is_int($y); ^ }", "bool", "true"},
        {"is_int of int or string has no value", u"<?php function f(int|string $y) { $r = is_int($y); ^ }", "bool"},
        {"is_int of a documented int has no value", u"<?php /** @param int $y */ function f($y) { $r = is_int($y); ^ }",
         "bool"},
        {"microtime(true)", u"<?php function f() { $r = microtime(true); ^ }", "float"},
        {"get_parent_class() without a parent", u"<?php class A { function f() { $r = get_parent_class(); ^ } }",
         "bool", "false"},
        {"get_parent_class() with a parent",
         u"<?php namespace N; class P {} class A extends P { function f() { $r = get_parent_class(__CLASS__); ^ } }",
         "string", "'N\\P'"},
        {"clone of an object keeps its class", u"<?php class A {} function f(A $a) { $r = clone $a; ^ }", "A"},
        {"clone of anything is an object", u"<?php function f($a) { $r = clone $a; ^ }", "object"},
    };
    Check(rows);
}

TEST(TablesIntrinsicsTest, WhatTheClassCannotDecideIsTypedTheOrdinaryWay) {
    // The library's own return type of each call, read where nothing decides.
    const Snippet plain(u"<?php function f($x) { $p = get_parent_class($x); $e = explode(',', $x); }");
    const Row rows[] = {
        {"get_parent_class() in a trait", u"<?php trait T { function f() { $r = get_parent_class(); ^ } }",
         plain.Type(u"p")},
        {"get_parent_class() of another object", u"<?php class A { function f($x) { $r = get_parent_class($x); ^ } }",
         plain.Type(u"p")},
    };
    Check(rows);
    EXPECT_NE(plain.Type(u"p"), "bool");
    // explode's result by the target version.
    const std::u16string code = u"<?php function f(string $s) { $r = explode(',', $s); ^ }";
    EXPECT_EQ(Snippet(code, u"f", u"8.0").Type(u"r"), "string[]");
    EXPECT_EQ(Snippet(code, u"f", u"7.4").Type(u"r"), plain.Type(u"e"));
    EXPECT_EQ(Snippet(code).Type(u"r"), plain.Type(u"e"));
    EXPECT_NE(plain.Type(u"e"), "string[]");
}

TEST(TablesIntrinsicsTest, ExistenceChecksRecordFactsOnTheirBranches) {
    {
        const std::u16string code = u"<?php function f() { if (function_exists('g')) { $t = 1; ^ } else { $e = 1; } }";
        EXPECT_EQ(Snippet(code).State().FunctionExists(u"g"), 1);
        std::u16string elseCode = code;
        elseCode.erase(elseCode.find(u'^'), 1);
        elseCode.insert(elseCode.find(u"$e = 1;") + 7, u"^");
        EXPECT_EQ(Snippet(elseCode).State().FunctionExists(u"g"), -1);
        EXPECT_EQ(Snippet(u"<?php function f() { if (function_exists('g')) { $t = 1; } $a = 1; ^ }")
                      .State()
                      .FunctionExists(u"g"),
                  0);
    }
    // Class and constant facts on the true branch only.
    EXPECT_EQ(Snippet(u"<?php function f() { if (class_exists('A')) { $t = 1; ^ } }").State().ClassExists(u"A"), 1);
    EXPECT_EQ(Snippet(u"<?php function f() { if (!class_exists('A')) { $t = 1; ^ } }").State().ClassExists(u"A"), 0);
    EXPECT_EQ(Snippet(u"<?php function f() { if (defined('X')) { $t = 1; ^ } }").State().ConstantExists(u"X"), 1);
    EXPECT_EQ(Snippet(u"<?php class A { public $p; function f() { if (property_exists($this, 'q')) { $t = 1; ^ } } }")
                  .State()
                  .PropertyExists(u"q"),
              1);
    // Methods as "Class::m" functions, from a string or from the object's classes.
    EXPECT_EQ(
        Snippet(u"<?php function f() { if (method_exists('A', 'm')) { $t = 1; ^ } }").State().FunctionExists(u"A::m"),
        1);
    EXPECT_EQ(Snippet(u"<?php namespace A; class B {} function f(B $o) { if (!method_exists($o, 'm')) { $t = 1; ^ } }")
                  .State()
                  .FunctionExists(u"A\\B::m"),
              -1);
    // The method must be named by a literal, even where its value is known.
    EXPECT_EQ(Snippet(u"<?php class B {} function f(B $o) { $n = 'm'; if (method_exists($o, $n)) { $t = 1; ^ } }")
                  .State()
                  .FunctionExists(u"B::m"),
              0);
    const Snippet null(u"<?php function f() { $r = method_exists(null, 'm'); ^ }");
    EXPECT_EQ(null.Value(u"r"), "false");
}

TEST(TablesIntrinsicsTest, ArrayUnshiftAddsToTheLocalInPlace) {
    const Row rows[] = {
        {"an array of the same items", u"<?php function f() { $r = [1, 2]; array_unshift($r, [1]); ^ }", "int[]"},
        {"an item", u"<?php function f() { $r = [1, 2]; array_unshift($r, 'a'); ^ }", "array<int|string>"},
        {"items and a spread",
         u"<?php function f(array $more) { $r = [1]; $s = ['x']; array_unshift($r, 2.5, ...$s); ^ }",
         "array<float|int|string>"},
        {"an empty array adds nothing", u"<?php function f() { $r = [1]; array_unshift($r, []); ^ }", "int[]"},
        {"a property changes no local",
         u"<?php class A { public $list; function f() { $r = [1]; $n = array_unshift($this->list, 'a'); ^ } }",
         "int[]"},
    };
    Check(rows);
    EXPECT_EQ(Snippet(u"<?php function f() { $a = [1]; $r = array_unshift($a, 'a'); ^ }").Type(u"r"), "int");
}

TEST(TablesIntrinsicsTest, ExtractAndCompactTouchEveryLocal) {
    const Snippet extracted(u"<?php function f(array $data, int $n) { $a = 1; extract($data); ^ $b = $c; }");
    EXPECT_EQ(extracted.Type(u"a"), "mixed");
    EXPECT_TRUE(extracted.Initialized(u"c"));
    // A parameter keeps its type: extract only overwrites what it finds.
    EXPECT_EQ(extracted.Type(u"n"), "int");

    const Snippet compacted(u"<?php function f() { $a = 1; $b = 2; return compact('a'); }");
    EXPECT_TRUE(compacted.State().Common().GetUnusedVars().empty());
    const Snippet unused(u"<?php function f() { $a = 1; $b = 2; return 0; }");
    EXPECT_EQ(unused.State().Common().GetUnusedVars().size(), 2u);
}

TEST(TablesIntrinsicsTest, ResponseHeaderIsFilledByHttpReads) {
    EXPECT_EQ(Snippet(u"<?php function f($u) { $c = file_get_contents($u); $r = $http_response_header; ^ }").Type(u"r"),
              "string[]");
    EXPECT_EQ(Snippet(u"<?php function f($u) { $c = FOPEN($u, 'r'); $r = $http_response_header; ^ }").Type(u"r"),
              "string[]");
    EXPECT_NE(Snippet(u"<?php function f($u) { $c = file($u); $r = $http_response_header; ^ }").Type(u"r"), "string[]");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
