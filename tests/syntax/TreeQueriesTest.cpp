/*
 * Checks the read-only queries over syntax trees: finding nodes by position or span, collecting
 * them within a scope, comparing subtrees, and the SyntaxFacts questions about names, conditions,
 * arguments, spans and constant expressions. Each test builds a small tree by hand in a fixture's
 * arena, labels the nodes it cares about, and compares the query's result with a short text of
 * labels or with node addresses. Positions are chosen to fall on or next to the edges of spans.
 * Several functions report through output parameters, and the tests reuse the same variables
 * between calls to show that a failed call clears them.
 */
#include "ServicesFixture.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::query;
using namespace quorvale::php::syntax::testing;

namespace {

/// `$a = $b;` at 0..10, then `namespace N;` at 10..14 whose body holds
/// `$c;` at 20..25, the whole text 30 long.
struct QueryTree : ServicesFixture {
    GlobalCode* root;
    ExpressionStmt* first;
    NamespaceDecl* ns;
    ExpressionStmt* second;

    // Builds the tree from the leaves up, since a node takes its children when it is created.
    QueryTree() {
        auto* assign = Label(Assign(Label(Var("a", 0), "$a"), Label(Var("b", 5), "$b")), "assign");
        first = Label(Stmt(assign, 0, 10), "stmt1");
        second = Label(Stmt(Label(Var("c", 20), "$c"), 20, 5), "stmt2");
        // The namespace's own span covers just 10..14, and its body is attached afterwards.
        ns = Label(arena.New<NamespaceDecl>(At(10, 4), QualifiedNameRef(At(10), Namespace({"N"})), nullptr), "ns");
        // The body covers 10..30, well past the end of the namespace's own span. This mismatch is
        // what the position tests below rely on.
        ns->SetBody(Label(Block({second}, 10, 20), "body"));
        root = Label(arena.New<GlobalCode>(At(0, 30), Nodes<Statement>({first, ns}), &unit), "global");
        // Comes last, when the namespace body is attached and the root leads to all the nodes.
        SetParents(root);
    }
    // Turns a query result into label text in the order the query gives it. The items are copied
    // to a vector of base pointers because Labels accepts just that type.
    template <class T>
    std::string Walk(const WhereSelectResult<T>& result) {
        std::vector<LangElement*> nodes;
        for (T* item : result)
            nodes.push_back(item);
        return Labels(nodes);
    }
};

// The result runs from the root down to the innermost node that holds the position.
TEST(TreeQueriesTest, ElementsAtPosition) {
    QueryTree t;
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsAtPosition(t.root, 0)), "global stmt1 assign $a");
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsAtPosition(t.root, 6)), "global stmt1 assign $b");
    // The end is exclusive; the namespace is found through its body's span.
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsAtPosition(t.root, 10)), "global ns body");
    // Position 21 lies outside the namespace's own span of 10..14 but inside its body, so the walk
    // must still go through the namespace to reach the variable.
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsAtPosition(t.root, 21)), "global ns body stmt2 $c");
    // A position before the root gives an empty result, without even the root.
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsAtPosition(t.root, -1)), "");
    // The walk may stop early and be started again.
    auto result = QueryExtensions::ElementsAtPosition(t.root, 0);
    // The enumerator has its own place in the walk; moving it once must not use up anything in the
    // result.
    auto e = result.GetEnumerator();
    // Has to be an ASSERT, because the next line reads the current item.
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(t.LabelOf(e.Current()), "global");
    // A new loop over the same result starts again at the root, not after the item already read.
    EXPECT_EQ(t.Walk(result), "global stmt1 assign $a");
}

// Here both ends of a span count, unlike in the position query, where the end is exclusive.
TEST(TreeQueriesTest, ElementsIntersectingSpanCountsTouching) {
    QueryTree t;
    // The span 25..28 meets stmt2, which covers 20..25, at the single point 25. The variable
    // inside ends earlier and is left out.
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsIntersectingSpan(t.root, Span(25, 3))), "global ns body stmt2");
    // An empty span still matches what surrounds it: 8 is inside stmt1 at 0..10 but past the end
    // of the assignment.
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsIntersectingSpan(t.root, Span(8, 0))), "global stmt1");
    EXPECT_EQ(t.Walk(QueryExtensions::ElementsIntersectingSpan(t.root, Span::Invalid())), "");
}

// Variables belong to the nearest enclosing function, so a query started at one scope must not
// collect those of a scope nested in it.
TEST(TreeQueriesTest, ElementsInScopeSkipsNestedFunctionsAndClasses) {
    ServicesFixture f;
    // The closure's $y must not appear in the result for the function around it.
    auto* inner = f.arena.New<LambdaFunctionExpr>(f.At(0), f.At(0), PhpMemberAttributes{}, false,
                                                  NodeArray<FormalParam>(), f.At(0), NodeArray<FormalParam>(), nullptr,
                                                  f.Block({f.Stmt(f.Label(f.Var("y"), "$y"))}));
    auto* klass =
        f.arena.New<NamedTypeDecl>(f.At(0), f.At(0), false, PhpMemberAttributes{}, false, NameRef(f.At(0), Name(u"K")),
                                   nullptr, NodeArray<TypeRef>(), NodeArray<TypeMemberDecl>(), f.At(0));
    // The closure sits on the right of an assignment, so skipping it must not lose the $z on the
    // left.
    auto* body = f.Block({f.Stmt(f.Label(f.Var("x"), "$x")),
                          f.Stmt(f.Label(f.Assign(f.Label(f.Var("z"), "$z"), inner), "assign")), klass});
    auto* function = f.arena.New<FunctionDecl>(f.At(0), false, false, PhpMemberAttributes{}, nullptr,
                                               NameRef(f.At(0), Name(u"g")), NodeArray<FormalParam>(), f.At(0), body);
    auto* global =
        f.arena.New<GlobalCode>(f.At(0, 9), f.Nodes<Statement>({function, f.Stmt(f.Label(f.Var("w"), "$w"))}), &f.unit);
    // The starting node is itself a function and is still entered; functions met below it are not.
    auto vars = QueryExtensions::ElementsInScope<DirectVarUse>(function).ToVector();
    // The iterator pair builds a vector of base pointers, as Labels doesn't accept a vector of
    // DirectVarUse pointers.
    EXPECT_EQ(f.Labels({vars.begin(), vars.end()}), "$x $z");
    auto globals = QueryExtensions::ElementsInScope<DirectVarUse>(global).ToVector();
    // $x and $z belong to the function declared in the global code, so $w alone remains.
    EXPECT_EQ(f.Labels({globals.begin(), globals.end()}), "$w");
}

TEST(TreeQueriesTest, ChildrenContainsSameElementMembersAndTypes) {
    ServicesFixture f;
    auto* a = f.Label(f.Var("a"), "$a");
    auto* one = f.Label(f.Int(1), "1");
    auto* sum = f.Bin(Tokens::T_PLUS, a, one);
    // Direct children come in source order, without the node itself.
    EXPECT_EQ(f.Labels(QueryExtensions::Children(sum)), "$a 1");
    std::vector<LangElement*> result;
    // A leaf adds nothing, and the return value reports that no child was found.
    EXPECT_FALSE(QueryExtensions::Children(one, &result));
    EXPECT_THROW(QueryExtensions::Children(nullptr, &result), ArgumentNullException);
    EXPECT_THROW(QueryExtensions::Children(sum, nullptr), ArgumentNullException);

    // Holds a sum equal to the one above but made of other nodes at positions 40 and 45, nested
    // inside a call's argument.
    auto* root = f.Block({f.Stmt(f.Call("g", f.Args({f.Bin(Tokens::T_PLUS, f.Var("a", 40), f.Int(1, 45))})))});
    // The match goes by structure, since neither the addresses nor the positions agree.
    EXPECT_TRUE(QueryExtensions::ContainsSameElement(root, sum));
    // One different variable name is enough to prevent a match.
    EXPECT_FALSE(QueryExtensions::ContainsSameElement(root, f.Bin(Tokens::T_PLUS, f.Var("b"), f.Int(1))));
    // A null root counts as a tree that contains nothing, whereas Children throws on null.
    EXPECT_FALSE(QueryExtensions::ContainsSameElement(nullptr, sum));

    // The two members touch: this one covers 5..10 and the next 10..15.
    auto* m1 = f.arena.New<ConstDeclList>(f.At(5, 5), PhpMemberAttributes{}, NodeArray<ClassConstantDecl>(), nullptr);
    auto* m2 = f.arena.New<ConstDeclList>(f.At(10, 5), PhpMemberAttributes{}, NodeArray<ClassConstantDecl>(), nullptr);
    auto* type = f.arena.New<NamedTypeDecl>(f.At(0, 20), f.At(0, 5), false, PhpMemberAttributes{}, false,
                                            NameRef(f.At(0), Name(u"Foo")), nullptr, NodeArray<TypeRef>(),
                                            f.Nodes<TypeMemberDecl>({m1, m2}), f.At(4, 16));
    // Position 10 is the end of the first member and the start of the second. Ends are exclusive,
    // so the second one is found.
    EXPECT_EQ(QueryExtensions::TypeMemberAtPosition(type, 10), m2);
    EXPECT_EQ(QueryExtensions::TypeMemberAtPosition(type, 9), m1);
    // Still inside the type at 0..20, but past the last member.
    EXPECT_EQ(QueryExtensions::TypeMemberAtPosition(type, 15), nullptr);
    EXPECT_EQ(QueryExtensions::TypeMemberAtPosition(nullptr, 5), nullptr);
    std::vector<TypeDecl*> types{type};
    // The lookup ignores case, as PHP does for class names: FOO finds Foo.
    EXPECT_EQ(QueryExtensions::FirstOrDefault(types, ServicesFixture::QN("FOO")), type);
    EXPECT_EQ(QueryExtensions::FirstOrDefault(types, ServicesFixture::QN("Bar")), nullptr);
}

// With backslashes allowed, they may lead, trail or stand in pairs, but no part between them may
// start with a digit. Without that permission, one backslash makes the text invalid. Letters
// beyond ASCII are accepted, while the section sign and the empty text are not.
TEST(SyntaxFactsTreeTest, Identifiers) {
    struct Case {
        std::u16string_view text;
        bool withBackslash, withoutBackslash;
    };
    const Case cases[] = {
        {u"Foo\\Bar", true, false}, {u"1abc", false, false},  {u"a1", true, true},     {u"\\Foo", true, false},
        {u"Foo\\", true, false},    {u"a\\\\b", true, false}, {u"_x", true, true},     {u"\u00E9t\u00E9", true, true},
        {u"", false, false},        {u"a-b", false, false},   {u"a\\1", false, false}, {u"\u00A7", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyntaxFacts::IsValidIdentifier(c.text, true), c.withBackslash);
        EXPECT_EQ(SyntaxFacts::IsValidIdentifier(c.text, false), c.withoutBackslash);
    }
    EXPECT_TRUE(SyntaxFacts::IsValid(ServicesFixture::QN("A\\B")));
    // A namespace without a final name isn't a valid name, yet it isn't empty either, as the last
    // check shows.
    EXPECT_FALSE(SyntaxFacts::IsValid(ServicesFixture::Namespace({"A"})));
    EXPECT_TRUE(SyntaxFacts::IsEmpty(QualifiedName()));
    EXPECT_FALSE(SyntaxFacts::IsEmpty(ServicesFixture::Namespace({"A"})));
}

// Covers three separate things: whether a declaration depends on a condition, how far a branch's
// header reaches, and how a chain of else-ifs becomes a flat list.
TEST(SyntaxFactsTreeTest, ConditionalsAndBranches) {
    ServicesFixture f;
    auto* declared =
        f.arena.New<FunctionDecl>(f.At(0), true, false, PhpMemberAttributes{}, nullptr, NameRef(f.At(0), Name(u"f")),
                                  NodeArray<FormalParam>(), f.At(0), f.Block({}));
    // Lies in the same if branch as the other function, but inside a closure, which forms a
    // boundary between them.
    auto* inClosure =
        f.arena.New<FunctionDecl>(f.At(0), true, false, PhpMemberAttributes{}, nullptr, NameRef(f.At(0), Name(u"h")),
                                  NodeArray<FormalParam>(), f.At(0), f.Block({}));
    auto* closure =
        f.arena.New<LambdaFunctionExpr>(f.At(0), f.At(0), PhpMemberAttributes{}, false, NodeArray<FormalParam>(),
                                        f.At(0), NodeArray<FormalParam>(), nullptr, f.Block({inClosure}));
    auto* condition = f.Var("c");
    auto* branch =
        f.arena.New<ConditionalStmt>(f.At(3, 10), condition, f.At(6), f.Block({declared, f.Stmt(closure)}, 9, 4));
    auto* ifStmt = f.arena.New<IfStmt>(f.At(3, 10), branch);
    auto* root = f.arena.New<GlobalCode>(f.At(0, 20), f.Nodes<Statement>({ifStmt}), &f.unit);
    // IsConditional receives just the declaration, so the parent links must be set for it to find
    // the surrounding if.
    ServicesFixture::SetParents(root);

    Expression* found = nullptr;
    EXPECT_TRUE(SyntaxFacts::IsConditional(declared, found));
    // The output is the condition expression itself, not the branch.
    EXPECT_EQ(found, condition);
    EXPECT_FALSE(SyntaxFacts::IsConditional(inClosure, found));
    // The earlier call left the condition in this variable, so null proves that a negative answer
    // resets it.
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(SyntaxFacts::IsConditional(ifStmt, found));
    // The branch starts at 3 and its body at 9, so the header is 3..9, six characters long.
    EXPECT_EQ(SyntaxFacts::HeaderSpan(branch), Span(3, 6));
    // With neither a condition nor a body the header is empty but keeps the branch's start.
    EXPECT_EQ(SyntaxFacts::HeaderSpan(f.arena.New<ConditionalStmt>(f.At(3, 4), nullptr, f.At(0), nullptr)), Span(3, 0));
    EXPECT_THROW(SyntaxFacts::HeaderSpan(nullptr), ArgumentNullException);

    // if (a) {} else if (b) {} else {}: the inner if's branches replace the else.
    auto* innerElse = f.arena.New<ConditionalStmt>(f.At(0), nullptr, f.At(0), f.Block({}));
    auto* innerIf = f.arena.New<ConditionalStmt>(f.At(0), f.Var("b"), f.At(0), f.Block({}));
    innerIf->SetNext(innerElse);
    // An else is a branch without a condition. Its body here is directly another if, which is how
    // else if with a space is represented in this tree.
    auto* outerElse = f.arena.New<ConditionalStmt>(f.At(0), nullptr, f.At(0), f.arena.New<IfStmt>(f.At(0), innerIf));
    auto* outerIf = f.arena.New<ConditionalStmt>(f.At(0), f.Var("a"), f.At(0), f.Block({}));
    outerIf->SetNext(outerElse);
    // The outer else disappears and its inner branches take its place: a, b, then the inner else.
    auto flat = SyntaxFacts::FlatternConditions(f.arena.New<IfStmt>(f.At(0), outerIf));
    // Stops the test on a wrong size, since the next lines index into the list.
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0], outerIf);
    EXPECT_EQ(flat[1], innerIf);
    EXPECT_EQ(flat[2], innerElse);
    EXPECT_THROW(SyntaxFacts::FlatternConditions(nullptr), ArgumentNullException);
}

TEST(SyntaxFactsTreeTest, ClassConstantsArgumentsAndSpans) {
    ServicesFixture f;
    TypeRef* type = nullptr;
    auto* foo = f.Type("Foo");
    EXPECT_TRUE(SyntaxFacts::IsClassConstUse(
        f.arena.New<PseudoClassConstUse>(f.At(0), foo, PseudoClassConstUse::Types::Class, f.At(5)), type));
    EXPECT_EQ(type, foo);
    // An ordinary constant use named class counts as well, not just the dedicated node.
    EXPECT_TRUE(SyntaxFacts::IsClassConstUse(f.ClassConst(foo, "class"), type));
    // The name is compared with case, and the refusal clears the type left by the call before.
    EXPECT_FALSE(SyntaxFacts::IsClassConstUse(f.ClassConst(foo, "CLASS"), type));
    EXPECT_EQ(type, nullptr);
    EXPECT_FALSE(SyntaxFacts::IsClassConstUse(f.arena.New<IndirectClassConstUse>(f.At(0), foo, f.Var("x")), type));

    auto* named = f.arena.New<NamedArgument>(NamedArgument{f.Int(2), VariableNameRef(f.At(0), VariableName(u"x"))});
    // Stands for the argument list (1, x: 2), with the named argument at index 1.
    std::vector<ActualParam> args{ActualParam(0, f.Int(1)), ActualParam(0, named)};
    // Index 1 exists but holds an argument with another name, so it isn't taken by position.
    EXPECT_EQ(SyntaxFacts::FindArgument(args, u"y", 1), -1);
    EXPECT_EQ(SyntaxFacts::FindArgument(args, u"x", 1), 1);
    // The positional argument at index 0 wins over the later argument named x.
    EXPECT_EQ(SyntaxFacts::FindArgument(args, u"x", 0), 0);
    // An index past the end is allowed; the name alone finds the argument.
    EXPECT_EQ(SyntaxFacts::FindArgument(args, u"x", 7), 1);
    EXPECT_EQ(SyntaxFacts::FindArgument({}, u"x", 0), -1);
    // Gives the value inside the named argument, not the NamedArgument wrapper around it.
    EXPECT_EQ(SyntaxFacts::GetParamExpr(args, 1, u"x"), named->Expression);
    EXPECT_EQ(SyntaxFacts::GetParamExpr(args, 5, u"q"), nullptr);

    VariableNameRef name(f.At(10), VariableName(u"prop"));
    // The span starts at the name's position and is as long as the name, four characters.
    EXPECT_EQ(SyntaxFacts::PropertyNameSpan(&name), Span(10, 4));
    VariableNameRef empty(f.At(10), VariableName(u""));
    // An empty name has no place in the source, so it is treated like null.
    EXPECT_EQ(SyntaxFacts::PropertyNameSpan(&empty), Span::Invalid());
    EXPECT_EQ(SyntaxFacts::PropertyNameSpan(nullptr), Span::Invalid());

    auto* function =
        f.arena.New<FunctionDecl>(f.At(20, 10), false, false, PhpMemberAttributes{}, nullptr,
                                  NameRef(f.At(0), Name(u"g")), NodeArray<FormalParam>(), f.At(0), f.Block({}));
    auto* doc = f.arena.New<PHPDocBlock>(f.At(5, 7), u"/** */");
    PHPDocBlockHelper::SetPHPDocNoLock(*function, doc);
    auto* group = f.arena.New<AttributeGroup>(f.At(13, 4), NodeArray<AttributeElement>());
    AstExtensions::SetAttributes(f.arena, *function, f.Nodes<AttributeGroup>({group}));
    // The doc comment covers 5..12, the attributes 13..17 and the function 20..30. The result runs
    // from the earliest start to the function's end, 5..30, which is a length of 25.
    EXPECT_EQ(SyntaxFacts::EntireSpan(function), Span(5, 25));
    EXPECT_EQ(SyntaxFacts::EntireSpan(f.Stmt(f.Var("a"), 3, 4)), Span(3, 4));

    auto* ns =
        f.arena.New<NamespaceDecl>(f.At(0, 12), QualifiedNameRef(f.At(0), ServicesFixture::Namespace({"N"})), nullptr);
    ns->SetBody(f.Block({}, 0, 40));
    // The body reaches 40 although the namespace's own span ends at 12, so the longer end is
    // taken.
    EXPECT_EQ(SyntaxFacts::EntireSpan(ns), Span(0, 40));

    std::optional<VariableNameRef> property;
    auto* intType = f.arena.New<PrimitiveTypeRef>(f.At(0), PrimitiveTypeRef::PrimitiveType::Int);
    auto* param = f.arena.New<FormalParamEx>(f.At(0, 2), VariableNameRef(f.At(0), VariableName(u"p")), intType,
                                             uint8_t{0}, nullptr, PhpMemberAttributes{}, nullptr);
    EXPECT_TRUE(SyntaxFacts::TryGetPropertyDesc(param, property, type));
    EXPECT_EQ(property->Name().View(), u"p");
    EXPECT_EQ(type, intType);
    EXPECT_TRUE(SyntaxFacts::TryGetPropertyDesc(f.Param("q"), property, type));
    // A parameter without a type still succeeds, and the type of the previous one must not remain.
    EXPECT_EQ(type, nullptr);
    EXPECT_FALSE(SyntaxFacts::TryGetPropertyDesc(f.Var("a"), property, type));
    // After a failure the property is empty again, although the call before had filled it.
    EXPECT_FALSE(property.has_value());
}

// The form with one argument judges function expressions, while the form with two also lists the
// nodes that prevent an expression from being constant.
TEST(SyntaxFactsTreeTest, ConstantExpressions) {
    ServicesFixture f;
    std::vector<LangElement*> offending;
    auto closure = [&](PhpMemberAttributes modifiers, std::vector<FormalParam*> uses) {
        return f.arena.New<LambdaFunctionExpr>(f.At(0), f.At(0), modifiers, false, NodeArray<FormalParam>(), f.At(0),
                                               f.Nodes(uses), nullptr, f.Block({}));
    };
    auto* arrow = f.arena.New<ArrowFunctionExpr>(f.At(0), f.At(0), PhpMemberAttributes::Static, false,
                                                 NodeArray<FormalParam>(), f.At(0), nullptr, f.Int(1));
    // Being static doesn't help an arrow function; the closure on the next line passes with the
    // same modifier.
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(arrow));
    EXPECT_TRUE(SyntaxFacts::IsConstantExpression(closure(PhpMemberAttributes::Static, {})));
    // One captured variable is enough to refuse a static closure.
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(closure(PhpMemberAttributes::Static, {f.Param("x")})));
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(closure(PhpMemberAttributes{}, {})));
    // The cast gives the null pointer a type, which lets the compiler choose the closure overload.
    EXPECT_THROW(SyntaxFacts::IsConstantExpression(static_cast<const LambdaFunctionExpr*>(nullptr)),
                 ArgumentNullException);

    auto* a = f.Var("a");
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(f.Bin(Tokens::T_PLUS, a, f.Int(1)), offending));
    // Just the variable is listed, neither the sum around it nor the literal beside it.
    EXPECT_EQ(offending, std::vector<LangElement*>{a});
    EXPECT_TRUE(SyntaxFacts::IsConstantExpression(
        f.ClassConst(f.arena.New<ReservedTypeRef>(f.At(0), ReservedTypeRef::ReservedType::Self), "A"), offending));
    // The previous call had added a node, so the list is cleared on each call rather than appended
    // to.
    EXPECT_TRUE(offending.empty());
    auto* staticRef = f.arena.New<ReservedTypeRef>(f.At(0), ReservedTypeRef::ReservedType::Static);
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(f.ClassConst(staticRef, "A"), offending));
    // The type reference is reported, because self in the same place is accepted and static is
    // what makes the difference.
    EXPECT_EQ(offending, std::vector<LangElement*>{staticRef});
    // Reading a property is allowed when its object is itself a constant.
    EXPECT_TRUE(SyntaxFacts::IsConstantExpression(f.Prop(f.Const("X"), "p"), offending));
    EXPECT_FALSE(SyntaxFacts::IsConstantExpression(arrow, offending));
    // A missing expression counts as constant here, whereas a null closure throws above.
    EXPECT_TRUE(SyntaxFacts::IsConstantExpression(nullptr, offending));
    EXPECT_TRUE(SyntaxFacts::IsConstantExpression(f.Const("A"), offending));
}

} // namespace
