// The scope around a caret: routine, type, property and naming context, and
// the keyword rules' view of it.
#include "FoundNode.h"
#include "codesense/parser/FindScopeVisitor.h"
#include "nodes/Routines.h"
#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace quorvale::php::codesense::parser {
namespace {

namespace ast = syntax::ast;
using nodes::KeywordScopeKind;

// Checks which scope FindScopeVisitor finds around a caret and what CodeSenseContext then makes of
// it. Each case parses a snippet through FoundNode, which cuts "$0" out of the text and remembers
// its offset, then passes the tree and that offset to FindScope. The table rows cover the
// combinations of namespace, type and routine, while the separate tests look at closure parents, a
// null tree and merged aliases. The returned scope has to stay alive while its results are read,
// because the context built from it holds plain pointers.
struct ScopeRow {
    const char16_t* Code;
    KeywordScopeKind Scope;
    const char* Namespace; // "" for the global namespace
    // The value "*" stands for a type whose name is not compared, as for the anonymous class;
    // HasType is still checked there.
    const char* Type;      // "" for none
    bool HasType;
    // True only for a caret directly between the members of a class. Inside a method, a hook, a
    // property initializer or a doc comment the expected value is false, even though HasType is
    // true.
    bool InTypeBody = false;
};

// A missing context and the global namespace both come back as "", so a test that needs a context
// has to assert that separately.
std::string NamespaceOf(const syntax::NamingContext* naming) {
    if (!naming || !naming->CurrentNamespace())
        return "";
    // Namespace A is printed as "A\", and the cut below turns it into "A". The empty check comes
    // first because back() on an empty string is undefined.
    std::string name = text::Utf16ToUtf8(naming->CurrentNamespace()->ToString());
    // The namespace is a name with an empty base name.
    if (!name.empty() && name.back() == '\\')
        name.pop_back();
    return name;
}

// Copies pointers without taking ownership: Routine is the raw pointer out of the scope's smart
// pointer. The scope must outlive the returned context, so do not pass a temporary.
CodeSenseContext ContextOf(const FindScopeVisitor::Scope& scope, int32_t position) {
    CodeSenseContext context;
    context.Routine = scope.Routine.get();
    context.TypeDecl = scope.TypeDecl;
    context.PropertyDecl = scope.PropertyDecl;
    context.HookedProperty = scope.HookedProperty;
    context.Naming = scope.Naming;
    context.Position = position;
    return context;
}

// clang-format off
const ScopeRow ScopeRows[] = {
    {u"$0", KeywordScopeKind::GlobalCode, "", "", false},
    {u"namespace A; function f() { $0 }", KeywordScopeKind::Function, "A", "", false},
    {u"namespace A { $0 }", KeywordScopeKind::GlobalCode, "A", "", false},
    {u"namespace A { }$0", KeywordScopeKind::GlobalCode, "A", "", false},
    {u"namespace A { } $0", KeywordScopeKind::GlobalCode, "", "", false},
    {u"namespace A; $0", KeywordScopeKind::GlobalCode, "A", "", false},
    {u"namespace A; namespace B; $0", KeywordScopeKind::GlobalCode, "B", "", false},
    {u"namespace A { } namespace B { $0 }", KeywordScopeKind::GlobalCode, "B", "", false},
    {u"namespace N; /** $0 */ class C {}", KeywordScopeKind::GlobalCode, "N", "N\\C", true},
    {u"class C { $0 }", KeywordScopeKind::GlobalCode, "", "C", true, true},
    {u"class C { /** $0 */ function m() {} }", KeywordScopeKind::Method, "", "C", true},
    {u"class C { function m() { $0 } }", KeywordScopeKind::Method, "", "C", true},
    {u"class C { public int $x { get { return $0 1; } } }", KeywordScopeKind::PropertyHook, "", "C", true},
    {u"class C { public int $x { get; set { $0 } } }", KeywordScopeKind::PropertyHook, "", "C", true},
    {u"class C { public int $x = 1 + $0 2; }", KeywordScopeKind::GlobalCode, "", "C", true},
    {u"class C { function m() { $f = function () { $0 }; } }", KeywordScopeKind::Closure, "", "C", true},
    {u"class C { function m() { $f = fn() => $0 1; } }", KeywordScopeKind::ArrowFunction, "", "C", true},
    {u"$f = new class { function m() { $0 } };", KeywordScopeKind::Method, "", "*", true},
    {u"if (true) { function f() { $g = function () { $0 }; } }", KeywordScopeKind::Closure, "", "", false},
};
// clang-format on

TEST(FindScopeTest, RowsOfEverySort) {
    for (const ScopeRow& row : ScopeRows) {
        SCOPED_TRACE(text::Utf16ToUtf8(row.Code));
        // The prefix moves the caret by six characters: the row "$0" alone has its caret at 6.
        // Positions are therefore taken from FoundNode and not counted in the row.
        testing::FoundNode found(u"<?php " + std::u16string(row.Code));
        ASSERT_NE(found.Root(), nullptr);
        const auto scope = FindScopeVisitor::FindScope(found.Root(), found.Position());
        // Even global code must have a routine. A failed ASSERT ends the whole test, leaving later
        // rows unchecked, while the EXPECT lines let the loop go on.
        ASSERT_NE(scope.Routine, nullptr);
        const CodeSenseContext context = ContextOf(scope, found.Position());
        EXPECT_EQ(context.ScopeKind(), row.Scope);
        EXPECT_EQ(context.HasEnclosingType(), row.HasType);
        EXPECT_EQ(context.IsInTypeDeclaration(), row.InTypeBody);
        EXPECT_EQ(NamespaceOf(scope.Naming), row.Namespace);
        if (std::string(row.Type) != "*") {
            // A null TypeDecl is read as "", which is what rows without a type expect.
            EXPECT_EQ(scope.TypeDecl ? text::Utf16ToUtf8(scope.TypeDecl->QualifiedName().ToString()) : "", row.Type);
        }
    }
}

TEST(FindScopeTest, AClosureInAMethodRunsOverTheMethodsRoutine) {
    testing::FoundNode found(u"<?php class C { function m() { $f = function () { $0 }; } }");
    const auto scope = FindScopeVisitor::FindScope(found.Root(), found.Position());
    auto* closure = dynamic_cast<const controlflow::analysis::LambdaRoutine*>(scope.Routine.get());
    ASSERT_NE(closure, nullptr);
    ASSERT_NE(closure->ParentRoutine(), nullptr);
    // The pointer cast gives null for a wrong element, which the next assertion catches. The
    // reference cast inside it throws std::bad_cast if the parent is not a RoutineBase.
    auto* method = dynamic_cast<const ast::MethodDecl*>(
        dynamic_cast<const controlflow::analysis::RoutineBase&>(*closure->ParentRoutine()).Element());
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->Name().View(), u"m");
}

// Without a tree there is not even a global routine, unlike the first table row, where an empty
// script still has one.
TEST(FindScopeTest, ANullTreeGivesTheEmptyScope) {
    const auto scope = FindScopeVisitor::FindScope(nullptr, 0);
    EXPECT_EQ(scope.Routine, nullptr);
    EXPECT_EQ(scope.TypeDecl, nullptr);
    EXPECT_EQ(scope.Naming, nullptr);
}

TEST(FindScopeTest, ExtraAliasesJoinTheFilesOwnWhichWin) {
    testing::FoundNode found(u"<?php namespace App; use Y\\Foo; $0");
    ExtraNamingAliases extra;
    // Foo clashes with the file's own use of Y\Foo, Bar and helper are new under two different
    // kinds, and Odd carries a kind that is expected to be left out.
    extra.Aliases = {
        {syntax::AliasKind::Type, syntax::Name(u"Foo"), syntax::QualifiedName::Parse(u"X\\Foo", true)},
        {syntax::AliasKind::Type, syntax::Name(u"Bar"), syntax::QualifiedName::Parse(u"X\\Bar", true)},
        {syntax::AliasKind::Function, syntax::Name(u"helper"), syntax::QualifiedName::Parse(u"X\\helper", true)},
        {static_cast<syntax::AliasKind>(7), syntax::Name(u"Odd"), syntax::QualifiedName::Parse(u"X\\Odd", true)},
    };
    // The tree is handed the address of a local that is destroyed before the tree is, so the
    // property is removed again as soon as the scope has been found.
    found.Root()->SetProperty(typeid(ExtraNamingAliases), &extra);
    const auto scope = FindScopeVisitor::FindScope(found.Root(), found.Position());
    found.Root()->RemoveProperty(typeid(ExtraNamingAliases));
    ASSERT_NE(scope.Naming, nullptr);
    EXPECT_NE(scope.MergedNaming, nullptr);
    EXPECT_EQ(NamespaceOf(scope.Naming), "App");
    const syntax::AliasTable* table = scope.Naming->Aliases();
    ASSERT_NE(table, nullptr);
    auto target = [&](std::u16string_view name, syntax::AliasKind kind) {
        auto at = table->find(syntax::Alias(syntax::Name(name), kind));
        return at == table->end() ? std::string("<none>") : text::Utf16ToUtf8(at->second.ToString());
    };
    EXPECT_EQ(target(u"Foo", syntax::AliasKind::Type), "Y\\Foo");
    EXPECT_EQ(target(u"Bar", syntax::AliasKind::Type), "X\\Bar");
    EXPECT_EQ(target(u"helper", syntax::AliasKind::Function), "X\\helper");
    EXPECT_EQ(target(u"Odd", static_cast<syntax::AliasKind>(7)), "<none>");
    // One alias of the file and four extra ones are offered. Foo counts once and Odd is dropped,
    // which leaves Foo, Bar and helper.
    EXPECT_EQ(table->size(), 3u);
}

TEST(FindScopeTest, WithoutExtraAliasesTheNamespacesContextIsUsed) {
    testing::FoundNode found(u"<?php namespace App; use Y\\Foo; $0");
    const auto scope = FindScopeVisitor::FindScope(found.Root(), found.Position());
    // Counterpart of the merge test: with no property on the root no merged context is made, yet
    // Naming is still set.
    EXPECT_EQ(scope.MergedNaming, nullptr);
    ASSERT_NE(scope.Naming, nullptr);
    EXPECT_EQ(NamespaceOf(scope.Naming), "App");
}

} // namespace
} // namespace quorvale::php::codesense::parser
