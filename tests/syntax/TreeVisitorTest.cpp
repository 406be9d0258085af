/*
 * Pins down which children the default traversal of the syntax tree visits and in what order, and
 * how it behaves with null input, very deep trees and exceptions. A table pairs a builder for each
 * kind of node with the labels expected from it; the first test builds each node in a fresh
 * fixture, collects its direct children and compares the labels. The full walks use small
 * TreeVisitor subclasses whose VisitElement acts on the element first and then calls the base,
 * which carries the walk further down. Labels given at construction and looked up through the
 * fixture tie an element to its expected text, so the fixture has to outlive the nodes and the
 * visitors. One further test covers SpanExtensions::SliceEnd on its own.
 */
#include "TreeFixture.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SpanExtensions.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::testing;

namespace {

// Adds builders for the parts the table needs repeatedly. Nodes come from the arena and most get a
// label, because the expectations are written as labels and not as pointers or types.
struct Fixture : TreeFixture {
    // Kept as a member because the GlobalCode row passes its address into the node, so it must
    // live as long as the tree does.
    FakeSourceUnit unit{u"a.php"};

    // Attaches a labelled doc block to an element that already exists. The block is not a
    // constructor argument of the declarations, so a row that expects "doc" also shows that the
    // traversal finds a block attached afterwards.
    PHPDocBlock* Doc(LangElement* element) {
        auto* block = Label(arena.New<PHPDocBlock>(Span(0, 7), u"/** */"), "doc");
        PHPDocBlockHelper::SetPHPDocNoLock(*element, block);
        return block;
    }
    // Attaches one labelled group. The group has no attribute elements, which is enough here: the
    // rows expect the group itself as a child, not what it contains.
    void Attributes(LangElement* element) {
        auto* group = Label(arena.New<AttributeGroup>(Span(0, 1), NodeArray<AttributeElement>()), "attr");
        AstExtensions::SetAttributes(arena, *element, List<AttributeGroup>({group}));
    }
    // Attaches both a doc block and an attribute group, whatever the node kind. A row that uses it
    // but leaves "doc" or "attr" out of its expectation therefore checks that the traversal skips
    // that part, as with "doc K" for GlobalConstDeclList. The pointer comes back with its own
    // type, so the call can wrap a New expression in place.
    template <class T>
    T* Decorated(T* element) {
        Doc(element);
        Attributes(element);
        return element;
    }
    // The label doubles as the parameter's name, so P("p1") shows up as "p1" in an expected list.
    FormalParam* P(const char* label) {
        return Label(arena.New<FormalParam>(Span(0, 2), VariableName(ToU16(label))), label);
    }
    // Wraps each expression in an ActualParam. The rows with calls expect the expressions
    // themselves, as in "o x y", so the wrapper never appears as a child of its own.
    CallSignature Args(std::vector<Expression*> arguments) {
        std::vector<ActualParam> params;
        for (auto* argument : arguments)
            params.emplace_back(0, argument);
        return CallSignature(arena.NewArray(params), Span(0, 2));
    }
    // Has no base type, interfaces or members, so once decorated its children are just "doc attr".
    // The "anon" label serves the other use, where an AnonymousTypeRef has the declaration as its
    // child.
    AnonymousTypeDecl* Anonymous() {
        return Label(arena.New<AnonymousTypeDecl>(Span(26, 10), Span(26, 5), false, PhpMemberAttributes{}, false,
                                                  nullptr, NodeArray<TypeRef>(), NodeArray<TypeMemberDecl>(),
                                                  Span(32, 3)),
                     "anon");
    }
};

// One row of the table. The node text is used just as the failure message, so it can also carry a
// note on the order; children holds the expected labels in visiting order, separated by single
// spaces, and is empty for a node without children.
struct OrderCase {
    const char* node;
    // Building is deferred until the test hands in a fixture, so each node lives in the arena of
    // the iteration that checks it.
    std::function<LangElement*(Fixture&)> make;
    const char* children;
};

// Expectations list direct children only. Several rows also label grandchildren, so a collector
// that went one level too deep would produce extra labels and fail. Where a constructor takes its
// arguments in a different order from the visit, the expected string is what counts. A new node
// kind needs a row of its own here to be covered by the order test.
std::vector<OrderCase> OrderCases() {
    using F = Fixture;
    return {
        {"GlobalCode",
         [](F& f) {
             return f.arena.New<GlobalCode>(Span(0, 1), f.List<Statement>({f.S("s1"), f.S("s2")}), &f.unit);
         },
         "s1 s2"},
        {"HaltCompiler", [](F& f) { return f.arena.New<HaltCompiler>(Span(0, 1)); }, ""},
        {"TryStmt",
         [](F& f) {
             // The type "E" and the block "cb" are grandchildren of the TryStmt. They are labelled
             // but missing from "body catch finally", which shows that collecting stops at the
             // catch item.
             auto* c = f.Label(f.arena.New<CatchItem>(Span(0, 1), f.T("E"), nullptr, f.B("cb")), "catch");
             auto* fin = f.Label(f.arena.New<FinallyItem>(Span(0, 1), f.B("fb")), "finally");
             return f.arena.New<TryStmt>(Span(0, 1), f.B("body"), f.List<CatchItem>({c}), fin);
         },
         "body catch finally"},
        {"NamespaceDecl",
         [](F& f) { return f.arena.New<NamespaceDecl>(Span(0, 1), QualifiedNameRef::Invalid(), f.B("body"), nullptr); },
         "body"},
        {"GlobalConstDeclList",
         [](F& f) {
             // The initial value "i" belongs to the constant, not to the list, so it appears in
             // the GlobalConstantDecl row and not in this one.
             auto* k =
                 f.Label(f.arena.New<GlobalConstantDecl>(Span(0, 1), VariableName(u"K"), Span(0, 1), f.V("i")), "K");
             // Decorated also attaches an attribute group, yet the expected list is "doc K":
             // attributes are not among the children visited for this node.
             return f.Decorated(f.arena.New<GlobalConstDeclList>(Span(0, 1), f.List<GlobalConstantDecl>({k})));
         },
         "doc K"},
        {"GlobalConstantDecl",
         [](F& f) { return f.arena.New<GlobalConstantDecl>(Span(0, 1), VariableName(u"K"), Span(0, 1), f.V("i")); },
         "i"},
        {"TraitAdaptationBlock",
         [](F& f) {
             // The precedence rule names type "T", but that label is one level below the block and
             // must not be reported.
             auto* a = f.Label(f.arena.New<TraitsUse::TraitAdaptationPrecedence>(
                                   Span(0, 1), TraitsUse::TraitMethodRef{f.T("T"), NameRef()}, NodeArray<TypeRef>()),
                               "prec");
             return f.arena.New<TraitAdaptationBlock>(Span(0, 1), f.List<TraitsUse::TraitAdaptation>({a}));
         },
         "prec"},
        {"BlockStmt",
         [](F& f) {
             return f.B("b", {f.S("s1"), f.S("s2")});
         },
         "s1 s2"},
        {"ExpressionStmt", [](F& f) { return f.arena.New<ExpressionStmt>(Span(0, 1), f.V("e")); }, "e"},
        {"EmptyStmt", [](F& f) { return f.arena.New<EmptyStmt>(Span(0, 1)); }, ""},
        {"UnsetStmt",
         [](F& f) {
             return f.arena.New<UnsetStmt>(Span(0, 1), f.List<Expression>({f.V("a"), f.V("b")}));
         },
         "a b"},
        {"GlobalStmt", [](F& f) { return f.arena.New<GlobalStmt>(Span(0, 1), f.List<SimpleVarUse>({f.V("a")})); }, "a"},
        {"StaticStmt",
         [](F& f) {
             auto* d = f.Label(f.arena.New<StaticVarDecl>(Span(0, 2), VariableName(u"s"), f.V("i")), "s");
             return f.arena.New<StaticStmt>(Span(0, 1), f.List<StaticVarDecl>({d}));
         },
         "s"},
        {"StaticVarDecl", [](F& f) { return f.arena.New<StaticVarDecl>(Span(0, 2), VariableName(u"s"), f.V("i")); },
         "i"},
        {"DeclareStmt",
         [](F& f) {
             // A directive of the declare statement is an ordinary GlobalConstantDecl. Its value
             // "one" is a grandchild and stays out of the expected list.
             auto* d = f.Label(
                 f.arena.New<GlobalConstantDecl>(Span(0, 1), VariableName(u"strict_types"), Span(0, 1), f.V("one")),
                 "dir");
             return f.arena.New<DeclareStmt>(Span(0, 1), f.List<GlobalConstantDecl>({d}), f.S("st"));
         },
         "dir st"},
        {"UseStatement",
         [](F& f) { return f.arena.New<UseStatement>(Span(0, 1), NodeArray<UseBase>(), AliasKind::Type); }, ""},
        {"PHPDocStmt",
         [](F& f) { return f.arena.New<PHPDocStmt>(f.Label(f.arena.New<PHPDocBlock>(Span(0, 6), u"/***/"), "doc")); },
         "doc"},
        {"IfStmt",
         [](F& f) {
             // The branches form a linked chain, not a list. The expected children are the
             // conditions and bodies of the whole chain, flattened; the ConditionalStmt nodes
             // themselves are not listed.
             auto* first = f.arena.New<ConditionalStmt>(Span(0, 1), f.V("c1"), Span(0, 1), f.S("s1"));
             auto* second = f.arena.New<ConditionalStmt>(Span(0, 1), f.V("c2"), Span(0, 1), f.S("s2"));
             // The final else branch: its condition is null, so it adds just "s3", giving "c1 s1
             // c2 s2 s3" with no gap for the absent condition.
             auto* last = f.arena.New<ConditionalStmt>(Span(0, 1), nullptr, Span::Invalid(), f.S("s3"));
             first->SetNext(second);
             second->SetNext(last);
             // Only the head is passed; the other two branches are reachable solely through the
             // SetNext links made above.
             return f.arena.New<IfStmt>(Span(0, 1), first);
         },
         "c1 s1 c2 s2 s3"},
        {"NamedTypeDecl",
         [](F& f) {
             auto* m =
                 f.Label(f.arena.New<FieldDeclList>(Span(0, 1), PhpMemberAttributes{}, NodeArray<FieldDecl>(), nullptr),
                         "member");
             // Fixes the order doc block, attributes, base type, interfaces, members. The name is
             // a NameRef and not a node, so it has no label in the result.
             return f.Decorated(f.arena.New<NamedTypeDecl>(
                 Span(0, 1), Span(0, 1), false, PhpMemberAttributes{}, false, NameRef(Span(0, 1), u"C"), f.T("Base"),
                 f.List<TypeRef>({f.T("I1"), f.T("I2")}), f.List<TypeMemberDecl>({m}), Span(0, 1)));
         },
         "doc attr Base I1 I2 member"},
        {"AnonymousTypeDecl", [](F& f) { return f.Decorated(f.Anonymous()); }, "doc attr"},
        {"MethodDecl",
         [](F& f) {
             // The return type comes after the parameters and before the body, which matches the
             // order in the source text of a PHP method.
             return f.Decorated(f.arena.New<MethodDecl>(Span(0, 1), NameRef(Span(0, 1), u"m"), false,
                                                        f.List<FormalParam>({f.P("p1"), f.P("p2")}), Span(0, 1),
                                                        f.T("R"), PhpMemberAttributes{}, nullptr, f.B("body")));
         },
         "doc attr p1 p2 R body"},
        {"PropertyDecl: the default value of a hooked property is visited",
         [](F& f) {
             // The hook body "hb" is a grandchild, present to show that the hook is reported as
             // one child and not opened up.
             auto* hook = f.Label(f.arena.New<PropertyHookDecl>(Span(0, 1), false, PhpMemberAttributes{},
                                                                NameRef(Span(0, 3), u"get"), NodeArray<FormalParam>(),
                                                                Span::Invalid(), f.V("hb")),
                                  "hook");
             // Hooks come before the initial value here. A promoted constructor parameter has it
             // the other way round, with the default value first, so the two orders must not be
             // unified without changing one of the rows.
             return f.Decorated(f.arena.New<PropertyDecl>(Span(0, 1), PhpMemberAttributes{}, f.T("Ty"),
                                                          VariableNameRef(Span(0, 2), VariableName(u"p")),
                                                          f.List<PropertyHookDecl>({hook}), f.V("init")));
         },
         "doc attr Ty hook init"},
        {"PropertyHookDecl",
         [](F& f) {
             return f.Decorated(
                 f.arena.New<PropertyHookDecl>(Span(0, 1), false, PhpMemberAttributes{}, NameRef(Span(0, 3), u"set"),
                                               f.List<FormalParam>({f.P("v")}), Span(0, 1), f.B("body")));
         },
         "doc attr v body"},
        {"FieldDeclList",
         [](F& f) {
             auto* field = f.Label(f.arena.New<FieldDecl>(Span(0, 2), VariableName(u"x"), f.V("i")), "x");
             // The declared type is the last constructor argument but is visited before the
             // fields, so "Ty" precedes "x".
             return f.Decorated(
                 f.arena.New<FieldDeclList>(Span(0, 1), PhpMemberAttributes{}, f.List<FieldDecl>({field}), f.T("Ty")));
         },
         "doc attr Ty x"},
        {"FieldDecl", [](F& f) { return f.arena.New<FieldDecl>(Span(0, 2), VariableName(u"x"), f.V("i")); }, "i"},
        {"ConstDeclList",
         [](F& f) {
             auto* k =
                 f.Label(f.arena.New<ClassConstantDecl>(Span(0, 1), VariableName(u"K"), Span(0, 1), f.V("i")), "K");
             // Same pattern as for fields: the type is passed last and visited ahead of the
             // constants.
             return f.Decorated(f.arena.New<ConstDeclList>(Span(0, 1), PhpMemberAttributes{},
                                                           f.List<ClassConstantDecl>({k}), f.T("Ty")));
         },
         "doc attr Ty K"},
        {"ClassConstantDecl",
         [](F& f) { return f.arena.New<ClassConstantDecl>(Span(0, 1), VariableName(u"K"), Span(0, 1), f.V("i")); },
         "i"},
        {"EnumCaseDecl: value before attributes, no doc block",
         [](F& f) { return f.Decorated(f.arena.New<EnumCaseDecl>(Span(0, 1), NameRef(Span(0, 1), u"A"), f.V("val"))); },
         "val attr"},
        {"FunctionDecl",
         [](F& f) {
             // The return type is passed before the parameters but expected after them, so "p R
             // body" would catch a traversal that simply followed the constructor's order.
             return f.Decorated(f.arena.New<FunctionDecl>(Span(0, 1), false, false, PhpMemberAttributes{}, f.T("R"),
                                                          NameRef(Span(0, 1), u"f"), f.List<FormalParam>({f.P("p")}),
                                                          Span(0, 1), f.B("body")));
         },
         "doc attr p R body"},
        {"TraitsUse",
         [](F& f) {
             auto* block = f.Label(
                 f.arena.New<TraitAdaptationBlock>(Span(0, 1), NodeArray<TraitsUse::TraitAdaptation>()), "block");
             return f.arena.New<TraitsUse>(Span(0, 1), f.List<TypeRef>({f.T("T1"), f.T("T2")}), block);
         },
         "T1 T2 block"},
        {"TraitAdaptationAlias",
         [](F& f) {
             // The trait's type is the one child. The member name and the new name are NameRef
             // values, and here both are left empty.
             return f.arena.New<TraitsUse::TraitAdaptationAlias>(
                 Span(0, 1), TraitsUse::TraitMethodRef{f.T("T"), NameRef()}, NameRef(), std::nullopt);
         },
         "T"},
        {"EchoStmt (multi)",
         [](F& f) {
             return f.arena.New<EchoStmt::MultiEcho>(Span(0, 1), f.List<Expression>({f.V("a"), f.V("b")}));
         },
         "a b"},
        {"EchoStmt (simple)", [](F& f) { return f.arena.New<EchoStmt::SimpleEcho>(Span(0, 1), f.V("a")); }, "a"},
        {"SwitchStmt",
         [](F& f) {
             // Each switch item counts as a single child. The value "cv" and the statements "cs"
             // and "ds" sit inside the items and are covered by the CaseItem and DefaultItem rows.
             auto* c = f.Label(f.arena.New<CaseItem>(Span(0, 1), f.V("cv"), f.List<Statement>({f.S("cs")})), "case");
             auto* d = f.Label(f.arena.New<DefaultItem>(Span(0, 1), f.List<Statement>({f.S("ds")})), "default");
             return f.arena.New<SwitchStmt>(Span(0, 1), f.V("v"), Span(0, 1), f.List<SwitchItem>({c, d}),
                                            Tokens::T_RBRACE, Span(0, 1));
         },
         "v case default"},
        {"CaseItem",
         [](F& f) {
             return f.arena.New<CaseItem>(Span(0, 1), f.V("cv"), f.List<Statement>({f.S("s1"), f.S("s2")}));
         },
         "cv s1 s2"},
        {"DefaultItem", [](F& f) { return f.arena.New<DefaultItem>(Span(0, 1), f.List<Statement>({f.S("s1")})); },
         "s1"},
        {"MatchEx",
         [](F& f) {
             // The arm is one child of the match; its condition "c" and result "r" belong to the
             // MatchArm row that follows.
             auto* arm = f.Label(f.arena.New<MatchArm>(Span(0, 1), f.List<Expression>({f.V("c")}), f.V("r")), "arm");
             return f.arena.New<MatchEx>(Span(0, 1), f.V("subject"), f.List<MatchArm>({arm}));
         },
         "subject arm"},
        {"MatchArm",
         [](F& f) {
             return f.arena.New<MatchArm>(Span(0, 1), f.List<Expression>({f.V("c1"), f.V("c2")}), f.V("r"));
         },
         "c1 c2 r"},
        {"JumpStmt", [](F& f) { return f.arena.New<JumpStmt>(Span(0, 1), JumpStmt::Types::Return, f.V("e")); }, "e"},
        {"GotoStmt", [](F& f) { return f.arena.New<GotoStmt>(Span(0, 1), u"l", Span(0, 1)); }, ""},
        {"LabelStmt", [](F& f) { return f.arena.New<LabelStmt>(Span(0, 1), u"l", Span(0, 1)); }, ""},
        {"WhileStmt (do ... while): condition first",
         [](F& f) { return f.arena.New<WhileStmt>(Span(0, 1), f.S("body"), f.V("cond"), Span(0, 1), Span(0, 5)); },
         "cond body"},
        {"ForStmt",
         [](F& f) {
             // The three expression lists are flattened one after another, then the body follows,
             // so the result does not tell where one list ends and the next begins. The distinct
             // labels i, c and s make a swap of two lists visible.
             return f.arena.New<ForStmt>(Span(0, 1), f.List<Expression>({f.V("i")}), f.List<Expression>({f.V("c")}),
                                         f.List<Expression>({f.V("s")}), Span(0, 1), f.S("body"));
         },
         "i c s body"},
        {"ForeachStmt",
         [](F& f) {
             // ForeachVar is a wrapper: the expected children are the key and value expressions
             // inside, not the two ForeachVar objects. The key precedes the value.
             return f.arena.New<ForeachStmt>(Span(0, 1), f.V("e"), f.arena.New<ForeachVar>(f.V("k"), false),
                                             f.arena.New<ForeachVar>(f.V("v"), true), f.S("body"));
         },
         "e k v body"},
        {"EncapsedExpression",
         [](F& f) { return EncapsedExpression::Create(f.arena, Span(0, 1), f.V("e"), Tokens::T_LPAREN); }, "e"},
        {"DirectVarUse (member)",
         [](F& f) { return DirectVarUse::Create(f.arena, Span(4, 1), VariableName(u"x"), f.V("o")); }, "o"},
        {"GlobalConstUse", [](F& f) { return f.arena.New<GlobalConstUse>(Span(0, 1), TranslatedQualifiedName()); }, ""},
        {"DirectClassConstUse",
         [](F& f) { return f.arena.New<DirectClassConstUse>(Span(0, 1), f.T("C"), VariableName(u"K"), Span(0, 1)); },
         "C"},
        {"IndirectClassConstUse",
         [](F& f) { return f.arena.New<IndirectClassConstUse>(Span(0, 1), f.T("C"), f.V("n")); }, "C n"},
        {"PseudoClassConstUse",
         [](F& f) {
             return f.arena.New<PseudoClassConstUse>(Span(0, 1), f.T("C"), PseudoClassConstUse::Types::Class,
                                                     Span(0, 1));
         },
         "C"},
        {"PseudoConstUse", [](F& f) { return f.arena.New<PseudoConstUse>(Span(0, 1), PseudoConstUseTypes::Dir); }, ""},
        {"IndirectVarUse", [](F& f) { return f.arena.New<IndirectVarUse>(Span(0, 1), f.V("n"), f.V("o")); }, "o n"},
        {"IncludingEx",
         [](F& f) {
             return f.arena.New<IncludingEx>(Span(0, 1), false, IncludingEx::InclusionTypes::Require, f.V("t"));
         },
         "t"},
        {"IssetEx",
         [](F& f) {
             return f.arena.New<IssetEx>(Span(0, 1), f.List<Expression>({f.V("a"), f.V("b")}));
         },
         "a b"},
        {"EmptyEx", [](F& f) { return f.arena.New<EmptyEx>(Span(0, 1), f.V("e")); }, "e"},
        {"EvalEx", [](F& f) { return f.arena.New<EvalEx>(Span(0, 1), f.V("e")); }, "e"},
        {"ExitEx", [](F& f) { return f.arena.New<ExitEx>(Span(0, 1), f.V("e")); }, "e"},
        {"BinaryEx", [](F& f) { return BinaryEx::Create(f.arena, Span(0, 1), Tokens::T_PLUS, f.V("l"), f.V("r")); },
         "l r"},
        {"ShellEx", [](F& f) { return f.arena.New<ShellEx>(Span(0, 1), f.V("e")); }, "e"},
        {"ItemUse: index before array",
         [](F& f) { return f.arena.New<ItemUse::SimpleItemUse>(Span(0, 1), f.V("a"), f.V("i")); }, "i a"},
        {"DirectFcnCall (member)",
         [](F& f) {
             // The object is passed last but visited first, ahead of the arguments. The indirect
             // call in the next row differs: there the name expression comes before the object,
             // giving "n o x".
             return f.arena.New<DirectFcnCall::MemberDirectFcnCall>(Name(u"m"), 3, f.Args({f.V("x"), f.V("y")}),
                                                                    f.V("o"));
         },
         "o x y"},
        {"IndirectFcnCall",
         [](F& f) { return f.arena.New<IndirectFcnCall>(Span(0, 1), f.V("n"), f.Args({f.V("x")}), f.V("o")); },
         "n o x"},
        {"DirectStMtdCall",
         [](F& f) {
             // The method name is a NameRef, so just the class and the argument count as children.
             // The indirect form below has an expression for the name, which is then visited
             // between the two.
             return f.arena.New<DirectStMtdCall>(Span(0, 1), f.T("C"), NameRef(Span(3, 1), u"m"), f.Args({f.V("x")}));
         },
         "C x"},
        {"IndirectStMtdCall",
         [](F& f) { return f.arena.New<IndirectStMtdCall>(Span(0, 1), f.T("C"), f.V("n"), f.Args({f.V("x")})); },
         "C n x"},
        {"DirectStFldUse",
         [](F& f) { return f.arena.New<DirectStFldUse>(Span(0, 1), f.T("C"), VariableName(u"f"), Span(3, 2)); }, "C"},
        {"IndirectStFldUse: name before class",
         [](F& f) { return f.arena.New<IndirectStFldUse>(Span(0, 1), f.T("A"), f.V("n")); }, "n A"},
        {"ArrayEx [1, 'k' => 2]",
         [](F& f) {
             // The first item has a null key, which is skipped; the second yields its key and then
             // its value. Two items thus give three labels, "one k two".
             std::vector<ArrayItem> items{ArrayItem::CreateValue(nullptr, f.V("one")),
                                          ArrayItem::CreateValue(f.V("k"), f.V("two"))};
             return ArrayEx::CreateArray(f.arena, Span(0, 1), items, true);
         },
         "one k two"},
        {"ArrayEx list(, $b)",
         [](F& f) {
             // A default-constructed ArrayItem stands for the slot left out in list(, $b). It adds
             // no child, so the result is "b" alone.
             std::vector<ArrayItem> items{ArrayItem(), ArrayItem::CreateValue(nullptr, f.V("b"))};
             return ArrayEx::CreateList(f.arena, Span(0, 1), items, false);
         },
         "b"},
        {"ConditionalEx", [](F& f) { return f.arena.New<ConditionalEx>(Span(0, 1), f.V("c"), f.V("t"), f.V("f")); },
         "c t f"},
        {"IncDecEx", [](F& f) { return f.arena.New<IncDecEx>(Span(0, 1), true, true, f.V("v")); }, "v"},
        {"ValueAssignEx",
         [](F& f) { return f.arena.New<ValueAssignEx>(Span(0, 1), Operations::AssignValue, f.V("t"), f.V("v")); },
         "t v"},
        {"RefAssignEx", [](F& f) { return f.arena.New<RefAssignEx>(Span(0, 1), f.V("t"), f.V("v")); }, "t v"},
        {"UnaryEx", [](F& f) { return f.arena.New<UnaryEx>(Span(0, 1), Operations::Minus, f.V("e")); }, "e"},
        {"NewEx", [](F& f) { return f.arena.New<NewEx>(Span(0, 1), f.T("C"), f.Args({f.V("x")})); }, "C x"},
        {"InstanceOfEx", [](F& f) { return f.arena.New<InstanceOfEx>(Span(0, 1), f.V("e"), f.T("C")); }, "e C"},
        {"ConcatEx",
         [](F& f) {
             return f.arena.New<ConcatEx>(Span(0, 1), f.List<Expression>({f.V("a"), f.V("b")}));
         },
         "a b"},
        {"LambdaFunctionExpr: attributes, no doc block",
         [](F& f) {
             // Two parameter lists are involved: "p" comes from the first and "u" from the second,
             // and both are visited before the return type "R" and the body.
             return f.Decorated(f.arena.New<LambdaFunctionExpr>(
                 Span(0, 1), Span(0, 1), PhpMemberAttributes{}, false, f.List<FormalParam>({f.P("p")}), Span(0, 1),
                 f.List<FormalParam>({f.P("u")}), f.T("R"), f.B("body")));
         },
         "attr p u R body"},
        {"ArrowFunctionExpr",
         [](F& f) {
             // The null argument is the absent return type, which leaves no trace between the
             // parameter and the result expression.
             return f.arena.New<ArrowFunctionExpr>(Span(0, 1), Span(0, 1), PhpMemberAttributes{}, false,
                                                   f.List<FormalParam>({f.P("p")}), Span(0, 1), nullptr, f.V("r"));
         },
         "p r"},
        {"YieldEx", [](F& f) { return f.arena.New<YieldEx>(Span(0, 1), f.V("k"), f.V("v")); }, "k v"},
        {"YieldFromEx", [](F& f) { return f.arena.New<YieldFromEx>(Span(0, 1), f.V("v")); }, "v"},
        {"ThrowEx", [](F& f) { return f.arena.New<ThrowEx>(Span(0, 1), f.V("e")); }, "e"},
        {"LongIntLiteral", [](F& f) { return f.arena.New<LongIntLiteral>(Span(0, 1), 1, 0); }, ""},
        {"DoubleLiteral", [](F& f) { return f.arena.New<DoubleLiteral>(Span(0, 1), 1.0, 0); }, ""},
        {"StringLiteral", [](F& f) { return StringLiteral::Create(f.arena, Span(0, 3), u"a"); }, ""},
        {"BinaryStringLiteral",
         [](F& f) { return f.arena.New<BinaryStringLiteral>(Span(0, 1), std::span<const uint8_t>()); }, ""},
        {"BoolLiteral", [](F& f) { return f.arena.New<BoolLiteral>(0, true); }, ""},
        {"NullLiteral", [](F& f) { return f.arena.New<NullLiteral>(0); }, ""},
        {"CatchItem", [](F& f) { return f.arena.New<CatchItem>(Span(0, 1), f.T("E"), f.V("e"), f.B("body")); },
         "E e body"},
        {"FinallyItem", [](F& f) { return f.arena.New<FinallyItem>(Span(0, 1), f.B("body")); }, "body"},
        {"FormalTypeParam", [](F& f) { return f.arena.New<FormalTypeParam>(Span(0, 1), Name(u"T")); }, ""},
        {"FormalParam (plain): attributes only",
         [](F& f) {
             // Uses Attributes directly and not Decorated, so that no doc block is attached to the
             // parameter. Attributes returns nothing, hence the local variable.
             auto* p = f.P("p");
             f.Attributes(p);
             return p;
         },
         "attr"},
        {"FormalParamEx (promoted): hooks after the default value",
         [](F& f) {
             // Both the final argument, the hook's body, and its parameter list are empty; the row
             // needs the hook just as a labelled child.
             auto* hook = f.Label(f.arena.New<PropertyHookDecl>(Span(0, 1), false, PhpMemberAttributes{},
                                                                NameRef(Span(0, 3), u"get"), NodeArray<FormalParam>(),
                                                                Span::Invalid(), nullptr),
                                  "hook");
             auto* hooks = f.arena.New<FormalParamEx::HooksProperty>(f.List<PropertyHookDecl>({hook}));
             // The PromotedProperty flag is what matters in this row: with it set, the hooks are
             // visited, after the type and the default value. The next row builds the same kind of
             // parameter without flags and expects the hooks to be left out.
             auto* p = f.arena.New<FormalParamEx>(
                 Span(0, 1), VariableNameRef(Span(0, 2), VariableName(u"x")), f.T("Ty"), 0, f.V("d"),
                 PhpMemberAttributes::Private | PhpMemberAttributes::PromotedProperty, hooks);
             f.Attributes(p);
             return p;
         },
         "attr Ty d hook"},
        {"FormalParamEx (not promoted): no hooks",
         [](F& f) {
             // This hook is stored in the parameter exactly as in the promoted row. The expected
             // "Ty d" shows that the traversal decides by the flags and not by whether hooks are
             // present.
             auto* hook = f.arena.New<PropertyHookDecl>(Span(0, 1), false, PhpMemberAttributes{}, NameRef(),
                                                        NodeArray<FormalParam>(), Span::Invalid(), nullptr);
             auto* hooks = f.arena.New<FormalParamEx::HooksProperty>(f.List<PropertyHookDecl>({hook}));
             return f.arena.New<FormalParamEx>(Span(0, 1), VariableNameRef(Span(0, 2), VariableName(u"x")), f.T("Ty"),
                                               0, f.V("d"), PhpMemberAttributes{}, hooks);
         },
         "Ty d"},
        {"PrimitiveTypeRef",
         [](F& f) { return f.arena.New<PrimitiveTypeRef>(Span(0, 3), PrimitiveTypeRef::PrimitiveType::Int); }, ""},
        {"ClassTypeRef", [](F& f) { return f.T("C"); }, ""},
        {"TranslatedTypeRef", [](F& f) { return f.arena.New<TranslatedTypeRef>(QualifiedName(Name(u"N")), f.T("W")); },
         "W"},
        {"ReservedTypeRef",
         [](F& f) { return f.arena.New<ReservedTypeRef>(Span(0, 4), ReservedTypeRef::ReservedType::Self); }, ""},
        {"IndirectTypeRef", [](F& f) { return f.arena.New<IndirectTypeRef>(Span(0, 1), f.V("e")); }, "e"},
        {"NullableTypeRef", [](F& f) { return f.arena.New<NullableTypeRef>(Span(0, 1), f.T("C")); }, "C"},
        {"MultipleTypeRef",
         [](F& f) {
             return f.arena.New<MultipleTypeRef>(Span(0, 1), f.List<TypeRef>({f.T("A"), f.T("B")}));
         },
         "A B"},
        {"IntersectionTypeRef",
         [](F& f) {
             return f.arena.New<IntersectionTypeRef>(Span(0, 1), f.List<TypeRef>({f.T("A"), f.T("B")}));
         },
         "A B"},
        {"AnonymousTypeRef", [](F& f) { return f.arena.New<AnonymousTypeRef>(Span(0, 1), f.Anonymous()); }, "anon"},
        {"PHPDocBlock", [](F& f) { return f.arena.New<PHPDocBlock>(Span(0, 6), u"/***/"); }, ""},
        {"AttributeElement", [](F& f) { return f.arena.New<AttributeElement>(f.T("A"), f.Args({f.V("x")})); }, "A x"},
        {"AttributeGroup",
         [](F& f) {
             // The attribute's type "A" lies one level below the group, so just "a1" is expected;
             // the AttributeElement row covers the type and the arguments.
             auto* a = f.Label(f.arena.New<AttributeElement>(f.T("A"), CallSignature()), "a1");
             return f.arena.New<AttributeGroup>(Span(0, 1), f.List<AttributeElement>({a}));
         },
         "a1"},
    };
}

// Runs each row through the child collector. EXPECT_EQ does not stop the loop, so one run reports
// every row that has a wrong order, each with its node text.
TEST(TreeVisitorTest, DefaultTraversalVisitsChildrenInTheFixedOrder) {
    for (const OrderCase& row : OrderCases()) {
        // A new fixture for each row keeps labels such as "a" or "body", which many rows reuse,
        // from carrying over between rows.
        Fixture f;
        LangElement* node = row.make(f);
        std::vector<LangElement*> children;
        helpers::TraverseChildrenVisitor collector;
        collector.CollectChildren(node, &children);
        EXPECT_EQ(f.Labels(children), row.children) << row.node;
    }
}

/// Records every element a full walk reaches, in order.
struct Recorder : TreeVisitor {
    // Keeps a reference to the fixture, not a copy, so the fixture must be declared before the
    // recorder and outlive it.
    explicit Recorder(const TreeFixture& f) : fixture(f) {}
    // Recording comes before the base call, so parents precede their children in the list. Nulls
    // are not recorded but still go to the base, which means the base's own handling of null is
    // exercised as well.
    void VisitElement(LangElement* element) override {
        if (element)
            seen.push_back(fixture.LabelOf(element));
        TreeVisitor::VisitElement(element);
    }
    const TreeFixture& fixture;
    std::vector<std::string> seen;
};

// Uses nodes whose optional parts are all empty lists or null pointers, and also passes null to
// both entry points, VisitElement and Visit. The walk must get through each of them without
// touching a missing child.
TEST(TreeVisitorTest, AbsentChildrenAndListsAreSkipped) {
    Fixture f;
    auto* loop = f.arena.New<ForStmt>(Span(0, 1), NodeArray<Expression>(), NodeArray<Expression>(),
                                      NodeArray<Expression>(), Span(0, 1), nullptr);
    auto* foreachStmt = f.arena.New<ForeachStmt>(Span(0, 1), nullptr, nullptr, nullptr, nullptr);
    auto* call = f.arena.New<DirectFcnCall::SimpleLocalDirectFcnCall>(Name(u"f"), 0, CallSignature());
    Recorder recorder(f);
    recorder.VisitElement(nullptr);
    recorder.VisitElement(loop);
    recorder.VisitElement(foreachStmt);
    recorder.VisitElement(call);
    recorder.Visit(nullptr);
    // The three are the loop, the foreach and the call themselves. The recorder ignores null
    // elements, so this count shows that no extra element turned up, while reaching this line
    // shows that the null children did no harm.
    EXPECT_EQ(recorder.seen.size(), 3u);
}

// Calls Visit on the use clause directly, which skips the recording of the clause itself; the list
// would fill up only if visiting the clause led on to further elements.
TEST(TreeVisitorTest, UseClausesAnswerVisitByDoingNothing) {
    Fixture f;
    auto* use = f.arena.New<SimpleUse>(Span(4, 3), QualifiedNameRef(Span(4, 3), QualifiedName(Name(u"A"))),
                                       NameRef(Span(4, 1), u"A"));
    Recorder recorder(f);
    recorder.Visit(use);
    EXPECT_TRUE(recorder.seen.empty());
    // The name covers 4 to 7 and the alias 4 to 5, so the alias lies within the name and has the
    // same text "A". In the second clause the alias "B" starts at 11, well past the name that ends
    // at 5, and counts as separate.
    EXPECT_FALSE(use->HasSeparateAlias());
    SimpleUse aliased(Span(4, 8), QualifiedNameRef(Span(4, 1), QualifiedName(Name(u"A"))), NameRef(Span(11, 1), u"B"));
    EXPECT_TRUE(aliased.HasSeparateAlias());
}

// The result list is mandatory, but the element is not: a null element is accepted and yields no
// children. The test also covers a collector borrowed from the pool.
TEST(TreeVisitorTest, CollectChildrenNeedsAResultList) {
    Fixture f;
    helpers::TraverseChildrenVisitor collector;
    // A try block is used in place of EXPECT_THROW because the parameter name carried by the
    // exception is checked too.
    try {
        collector.CollectChildren(f.V("a"), nullptr);
        // Reached only when nothing was thrown; FAIL then marks the test as failed and returns
        // from it.
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "result");
    }
    // Shared by the two calls below. It must still be empty after the null element, so that the
    // final "e" can come from the pooled collector alone.
    std::vector<LangElement*> children;
    collector.CollectChildren(nullptr, &children);
    EXPECT_TRUE(children.empty());
    auto& pool = helpers::TraverseChildrenVisitor::Pool();
    auto pooled = pool.Allocate();
    pooled->CollectChildren(f.arena.New<ExpressionStmt>(Span(0, 1), f.V("e")), &children);
    // Ownership goes back to the pool here, so pooled must not be used afterwards. The collected
    // children stay valid because the list belongs to the test and the nodes to the fixture's
    // arena.
    pool.Free(std::move(pooled));
    EXPECT_EQ(f.Labels(children), "e");
}

TEST(TreeVisitorTest, SliceEndTakesTheLastCharacters) {
    // The span covers 10 up to 20, so its last four characters start at 20 - 4 = 16.
    EXPECT_EQ(SpanExtensions::SliceEnd(Span(10, 10), 4), Span(16, 4));
    // An invalid span comes back as it is, with no exception, even though a length of 4 is
    // requested.
    EXPECT_EQ(SpanExtensions::SliceEnd(Span::Invalid(), 4), Span::Invalid());
    try {
        // One more than the span's 10 characters: a length beyond the span is rejected, not cut
        // down to fit, and the exception names the length parameter.
        SpanExtensions::SliceEnd(Span(10, 10), 11);
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "length");
    }
}

/// Counts every element a walk reaches.
struct Counter : TreeVisitor {
    // Null elements are passed on but not counted, so the totals in the tests are numbers of real
    // nodes.
    void VisitElement(LangElement* element) override {
        if (element)
            ++count;
        TreeVisitor::VisitElement(element);
    }
    // Never reset, so each walk that needs its own total uses a new Counter.
    std::size_t count = 0;
};

// Covers three shapes that nest very deeply: to the left, through array items and parentheses, and
// to the right. A walk that used a fixed amount of call stack for each level could run out of
// stack here, so this test guards changes to how the base visitor descends.
TEST(TreeVisitorTest, DeepTreesAreWalkedCompletely) {
    Fixture f;
    // $a . $a . ... with 100,000 terms: a left-leaning chain of 99,999 operators.
    constexpr int Terms = 100000;
    // The first term exists before the loop, which is why the loop starts at 1 and adds 99,999
    // operators for 100,000 terms.
    Expression* concat = f.V("a", 0);
    // Each pass puts the whole chain so far on the left of a new operator. Terms start 5 apart,
    // the width of "$a . ". The operators get an invalid span, so their real span has to be
    // derived from the operands.
    for (int i = 1; i < Terms; ++i)
        concat = BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_DOT, concat, f.V("a", i * 5));
    Counter counter;
    counter.VisitElement(concat);
    // 100,000 variables plus 99,999 operators make 199,999 elements, the root included.
    EXPECT_EQ(counter.count, static_cast<std::size_t>(2 * Terms - 1));
    // The span of the chain is computed without recursion too.
    EXPECT_EQ(concat->Span(), Span(0, (Terms - 1) * 5 + 2));

    // 10,000 arrays nested in each other, and as many parentheses.
    constexpr int Depth = 10000;
    Expression* nested = f.V("x");
    // Each pass adds two levels, an array and the parentheses around it, so the finished tree is
    // 20,000 levels deep above the variable.
    for (int i = 0; i < Depth; ++i) {
        std::vector<ArrayItem> items{ArrayItem::CreateValue(nullptr, nested)};
        nested = ArrayEx::CreateArray(f.arena, Span(0, 1), items, true);
        nested = EncapsedExpression::Create(f.arena, Span(0, 1), nested, Tokens::T_LPAREN);
    }
    Counter deep;
    deep.VisitElement(nested);
    // 10,000 arrays, 10,000 parentheses and the innermost variable: 20,001 elements. The ArrayItem
    // wrappers are not counted.
    EXPECT_EQ(deep.count, static_cast<std::size_t>(2 * Depth + 1));

    // The child collector and a right-leaning chain of assignments.
    Expression* assign = f.V("z");
    // Starts at 0, unlike the first loop: each of the 100,000 passes adds an assignment and its
    // target, with the chain so far as the value on the right.
    for (int i = 0; i < Terms; ++i)
        assign = f.arena.New<ValueAssignEx>(Span::Invalid(), Operations::AssignValue, f.V("t", 0), assign);
    Counter right;
    right.VisitElement(assign);
    // Two elements for each pass plus the innermost "z" give 200,001.
    EXPECT_EQ(right.count, static_cast<std::size_t>(2 * Terms + 1));
    // All targets are placed at position 0, so the derived span does not grow with the chain and
    // stays as long as one variable.
    EXPECT_EQ(assign->Span(), Span(0, 2));
}

// Throws from far inside a tree of 5,000 nested operators and expects the exception to arrive,
// with its type intact, at the code that started the walk. However the visitor copes with depth,
// it must not swallow or replace an exception from an override.
TEST(TreeVisitorTest, AnExceptionInADeepWalkReachesTheCaller) {
    Fixture f;
    Expression* concat = f.V("a");
    // The right operand added at i = 4000 is relabelled "stop". The root is the operator from i =
    // 4999, so that operand hangs from an operator 999 levels below it. Left operands are visited
    // first, so the walk has already gone to the bottom of the chain and is on its way back when
    // it meets it.
    for (int i = 0; i < 5000; ++i)
        concat = BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_DOT, concat,
                                  f.Label(f.V("b"), i == 4000 ? "stop" : "b"));
    struct Thrower : TreeVisitor {
        explicit Thrower(const TreeFixture& f) : fixture(f) {}
        void VisitElement(LangElement* element) override {
            // The null check comes first so that LabelOf is called just for real elements.
            if (element && fixture.LabelOf(element) == "stop")
                throw std::runtime_error("stop");
            TreeVisitor::VisitElement(element);
        }
        const TreeFixture& fixture;
    } thrower(f);
    // The walk starts at the root through the override itself, so the exception has to pass
    // through the base visitor's handling of all the levels in between.
    EXPECT_THROW(thrower.VisitElement(concat), std::runtime_error);
}

} // namespace
