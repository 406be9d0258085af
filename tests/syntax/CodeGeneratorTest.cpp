/*
 * Builds PHP syntax trees by hand, prints them back to source and compares the text exactly, so a
 * single extra or lacking space fails a case. Two tables pair an expected string with a builder
 * function; the table tests give each entry a new Printer, let it build its tree there, and print
 * the result. Later tests cover what a table entry can't show: number formatting, names shortened
 * through a naming context, failures, very deep trees, filtered doc comments and string escaping.
 * Nodes come from the fixture's arena, so a tree has to be printed while its Printer is still
 * alive.
 */
#include "ServicesFixture.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/printer/CodeGenerator.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "syntax/printer/StringGenerator.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::printer;
using namespace quorvale::php::syntax::testing;

namespace {

// Converts the generated UTF-16 text to UTF-8 so that expectations can be plain char literals.
// Without a naming context, type names print as the tree holds them.
std::string Print(LangElement* element, const NamingContext* naming = nullptr) {
    return text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(element, naming));
}

// Adds builders for nodes that take many constructor arguments to those inherited from the
// fixture. It is a plain struct created inside a test body, so one test can use a separate one for
// each case.
struct Printer : ServicesFixture {
    using Make = std::function<LangElement*(Printer&)>;

    // Two separate inputs shape the prefix of a parameter: flags carry by-reference and variadic,
    // while modifiers carry the visibility and readonly of a promoted constructor parameter.
    // Leaving type or defaultValue null drops that part from the output.
    FormalParamEx* ParamEx(const std::string& name, TypeRef* type = nullptr, Expression* defaultValue = nullptr,
                           uint8_t flags = 0, PhpMemberAttributes modifiers = PhpMemberAttributes{}) {
        return arena.New<FormalParamEx>(At(0, 2), VariableNameRef(At(0), VariableName(U(name))), type, flags,
                                        defaultValue, modifiers, nullptr);
    }
    // The shortSyntax switch chooses between the two spellings of the same items: true gives
    // [1,2], false gives array(1,2).
    ArrayEx* Array(std::vector<ArrayItem> items, bool shortSyntax = true) {
        return ArrayEx::CreateArray(arena, At(0), arena.NewArray(items), shortSyntax);
    }
    // Passes false for the short form, so the result is spelled list(...) and not with square
    // brackets. A default-constructed ArrayItem stands for a skipped position, as in list(,$b).
    ArrayEx* ListOf(std::vector<ArrayItem> items) {
        return ArrayEx::CreateList(arena, At(0), arena.NewArray(items), false);
    }
    // Wraps the value in a NamedArgument and passes that as the sole parameter, which is how
    // name:$v reaches a call.
    CallSignature Named(const std::string& name, Expression* value) {
        auto* named = arena.New<NamedArgument>(NamedArgument{value, VariableNameRef(At(0), VariableName(U(name)))});
        std::vector<ActualParam> params{ActualParam(0, named)};
        return CallSignature(arena.NewArray(params), At(0, 2));
    }
    // Builds the signature of foo(...), which makes a callable instead of calling. It is one
    // parameter with no expression, told apart by its IsCallableConvert flag.
    CallSignature CallableConvert() {
        // The cast gives the null a definite pointer type. ActualParam is also constructed from a
        // NamedArgument pointer, in Named, so a bare nullptr would not say which constructor is
        // meant.
        std::vector<ActualParam> params{
            ActualParam(0, static_cast<Expression*>(nullptr), ActualParam::IsCallableConvert)};
        return CallSignature(arena.NewArray(params), At(0, 2));
    }
    // Serves classes, interfaces and enums alike; the modifiers decide the keyword. A null base
    // leaves out the base type, and the interfaces list follows "implements" for a class but
    // "extends" for an interface.
    NamedTypeDecl* Class(const std::string& name, PhpMemberAttributes modifiers, TypeRef* base,
                         std::vector<TypeRef*> interfaces = {}, std::vector<TypeMemberDecl*> members = {}) {
        return arena.New<NamedTypeDecl>(At(0, 10), At(0, 5), false, modifiers, false, NameRef(At(0), Name(U(name))),
                                        base, Nodes(interfaces), Nodes(members), At(5, 2));
    }
    FunctionDecl* Function(const std::string& name, std::vector<FormalParam*> params, BlockStmt* body) {
        return arena.New<FunctionDecl>(At(0, 10), false, false, PhpMemberAttributes{}, nullptr,
                                       NameRef(At(0), Name(U(name))), Nodes(params), At(0, 2), body);
    }
    // Joins the given types without setting parent links. A case whose output depends on nesting
    // has to call SetParents on the finished tree itself.
    TypeRef* Union(std::vector<TypeRef*> types) { return arena.New<MultipleTypeRef>(At(0), Nodes(types)); }
    TypeRef* Intersection(std::vector<TypeRef*> types) { return arena.New<IntersectionTypeRef>(At(0), Nodes(types)); }
    TypeRef* Primitive(PrimitiveTypeRef::PrimitiveType type) { return arena.New<PrimitiveTypeRef>(At(0), type); }
    // The alias kind belongs to the whole statement and not to a clause, so AliasKind::Function
    // turns "use A\f;" into "use function A\f;".
    UseStatement* Use(std::vector<UseBase*> uses, AliasKind kind = AliasKind::Type) {
        return arena.New<UseStatement>(At(0), Nodes(uses), kind);
    }
    // The alias has to be given even when the source would have none. If it equals the last part
    // of the name, as with A\B and B, no "as" is printed; with C the result is "use A\B as C;".
    SimpleUse* Clause(const std::string& name, const std::string& alias) {
        return arena.New<SimpleUse>(At(0), QualifiedNameRef(At(0), QN(name)), NameRef(At(0), Name(U(alias))));
    }
};

// Holds a builder and not a finished node, so the table can be made before any arena exists and
// the tree is created in the Printer of the test that runs the case.
struct PrintCase {
    const char* expected;
    Printer::Make make;
};

// Covers expressions, attributes and a few literals in their shortest spelling. A keyword gets a
// space just where the next character could continue it: "clone a" needs one, while "clone$a" does
// not because the dollar sign ends the word.
std::vector<PrintCase> ExpressionCases() {
    using P = Printer;
    using T = Tokens;
    // The expected text for the coalescing assignment is split into two adjacent literals because
    // two question marks followed by an equals sign form a trigraph, which a compiler honouring
    // trigraphs would replace with a hash sign. For the number cases, "1 .$x" shows the danger of
    // dropping the space: "1." would be read as a float and the concatenation would be lost.
    return {
        {"$a+$b*$c", [](P& p) { return p.Bin(T::T_PLUS, p.Var("a"), p.Bin(T::T_MUL, p.Var("b"), p.Var("c"))); }},
        {"($a+$b)*$c",
         [](P& p) { return p.Bin(T::T_MUL, p.Paren(p.Bin(T::T_PLUS, p.Var("a"), p.Var("b"))), p.Var("c")); }},
        {"$x=-1", [](P& p) { return p.Assign(p.Var("x"), p.Int(-1)); }},
        {"$x?"
         "?=1",
         [](P& p) { return p.Assign(p.Var("x"), p.Int(1), Operations::AssignCoalesce); }},
        {"$x=&$y", [](P& p) { return p.arena.New<RefAssignEx>(p.At(0), p.Var("x"), p.Var("y")); }},
        // Neighbours that would read back as one token keep a space.
        {"$a- -1", [](P& p) { return p.Bin(T::T_MINUS, p.Var("a"), p.Int(-1)); }},
        {"$a- -$b", [](P& p) { return p.Bin(T::T_MINUS, p.Var("a"), p.Unary(Operations::Minus, p.Var("b"))); }},
        {"$a+ +$b", [](P& p) { return p.Bin(T::T_PLUS, p.Var("a"), p.Unary(Operations::Plus, p.Var("b"))); }},
        {"- -$b", [](P& p) { return p.Unary(Operations::Minus, p.Unary(Operations::Minus, p.Var("b"))); }},
        {"$a. 5", [](P& p) { return p.Bin(T::T_DOT, p.Var("a"), p.Int(5)); }},
        {"1 .$x", [](P& p) { return p.Bin(T::T_DOT, p.Int(1), p.Var("x")); }},
        {"1.5 .$x", [](P& p) { return p.Bin(T::T_DOT, p.Dbl(1.5), p.Var("x")); }},
        {"!$a", [](P& p) { return p.Unary(Operations::LogicNegation, p.Var("a")); }},
        {"(int)$a", [](P& p) { return p.Unary(Operations::Int64Cast, p.Var("a")); }},
        {"(void)$a", [](P& p) { return p.Unary(Operations::VoidCast, p.Var("a")); }},
        {"print$a", [](P& p) { return p.Unary(Operations::Print, p.Var("a")); }},
        {"clone a", [](P& p) { return p.Unary(Operations::Clone, p.Const("a")); }},
        {"clone$a", [](P& p) { return p.Unary(Operations::Clone, p.Var("a")); }},
        {"$c?1:2", [](P& p) { return p.Cond(p.Var("c"), p.Int(1), p.Int(2)); }},
        {"$c?:2", [](P& p) { return p.Cond(p.Var("c"), nullptr, p.Int(2)); }},
        {"$a instanceof A", [](P& p) { return p.arena.New<InstanceOfEx>(p.At(0), p.Var("a"), p.Type("A")); }},
        {"$i++", [](P& p) { return p.arena.New<IncDecEx>(p.At(0), true, true, p.Var("i")); }},
        {"--$i", [](P& p) { return p.arena.New<IncDecEx>(p.At(0), false, false, p.Var("i")); }},
        {"foo(name:$v)", [](P& p) { return p.Call("foo", p.Named("name", p.Var("v"))); }},
        {"foo(...$args)", [](P& p) { return p.Call("foo", p.Args({p.Var("args")}, {ActualParam::IsUnpack})); }},
        {"foo(...)", [](P& p) { return p.Call("foo", p.CallableConvert()); }},
        {"$o->m(1,2)",
         [](P& p) {
             // The third argument is the object the call is made on; passing it turns the plain
             // call m(1,2) into $o->m(1,2).
             return p.Call("m", p.Args({p.Int(1), p.Int(2)}), p.Var("o"));
         }},
        {"\\N\\f()", [](P& p) { return p.Call("\\N\\f", p.Args({})); }},
        {"A::m()", [](P& p) { return p.StCall(p.Type("A"), "m", p.Args({})); }},
        {"new Foo()", [](P& p) { return p.New(p.Type("Foo"), CallSignature::Empty()); }},
        {"new \\Foo(1)", [](P& p) { return p.New(p.Type("\\Foo"), p.Args({p.Int(1)})); }},
        {"$a= \\Foo", [](P& p) { return p.Assign(p.Var("a"), p.Const("\\Foo")); }},
        {"new class(1)extends B{}",
         [](P& p) {
             // The declaration carries the base type but no constructor arguments. Those belong to
             // the surrounding new expression.
             auto* decl = p.arena.New<AnonymousTypeDecl>(p.At(0, 10), p.At(0, 5), false, PhpMemberAttributes{}, false,
                                                         p.Type("B"), NodeArray<TypeRef>(), NodeArray<TypeMemberDecl>(),
                                                         p.At(8, 2));
             // The printer has to weave two nodes together here: the argument from the new
             // expression lands between "class" and "extends", inside text that otherwise comes
             // from the declaration.
             return p.New(p.arena.New<AnonymousTypeRef>(p.At(0), decl), p.Args({p.Int(1)}));
         }},
        {"[1,'k'=>2]",
         [](P& p) {
             // CreateValue takes the key first and the value second. A null key prints the value
             // alone, so the two items become 1 and 'k'=>2.
             return p.Array({ArrayItem::CreateValue(nullptr, p.Int(1)), ArrayItem::CreateValue(p.Str(u"k"), p.Int(2))});
         }},
        {"array(1,2)",
         [](P& p) {
             return p.Array({ArrayItem::CreateValue(nullptr, p.Int(1)), ArrayItem::CreateValue(nullptr, p.Int(2))},
                            false);
         }},
        {"list(,$b)",
         [](P& p) {
             // The empty first item prints nothing, yet its comma remains. Without that comma $b
             // would receive element 0 instead of element 1.
             return p.ListOf({ArrayItem(), ArrayItem::CreateValue(nullptr, p.Var("b"))});
         }},
        {"[...$a,&$b]",
         [](P& p) {
             // A spread has no key parameter, while a reference does; the null passed to CreateRef
             // means that no key is printed before &$b.
             return p.Array({ArrayItem::CreateSpread(p.Var("a")), ArrayItem::CreateRef(nullptr, p.Var("b"))});
         }},
        {"$obj->prop", [](P& p) { return p.Prop(p.Var("obj"), "prop"); }},
        {"$obj->$name", [](P& p) { return p.arena.New<IndirectVarUse>(p.At(0), p.Var("name"), p.Var("obj")); }},
        {"$obj->{'a'.'b'}",
         [](P& p) {
             // The braces are a node of their own, created with T_LBRACE. In the case before this
             // one the variable is passed directly and prints as $obj->$name with no braces.
             auto* braces =
                 EncapsedExpression::Create(p.arena, p.At(0), p.Bin(T::T_DOT, p.Str(u"a"), p.Str(u"b")), T::T_LBRACE);
             return p.arena.New<IndirectVarUse>(p.At(0), braces, p.Var("obj"));
         }},
        {"$$name", [](P& p) { return p.arena.New<IndirectVarUse>(p.At(0), p.Var("name"), nullptr); }},
        {"A::$$name", [](P& p) { return p.arena.New<IndirectStFldUse>(p.At(0), p.Type("A"), p.Var("name")); }},
        {"A::$x", [](P& p) { return p.arena.New<DirectStFldUse>(p.At(0), p.Type("A"), VariableName(u"x"), p.At(3)); }},
        {"A::B", [](P& p) { return p.ClassConst(p.Type("A"), "B"); }},
        {"A::class",
         [](P& p) {
             return p.arena.New<PseudoClassConstUse>(p.At(0), p.Type("A"), PseudoClassConstUse::Types::Class, p.At(3));
         }},
        {"__LINE__", [](P& p) { return p.arena.New<PseudoConstUse>(p.At(0), PseudoConstUseTypes::Line); }},
        {"$a[]", [](P& p) { return p.Item(p.Var("a"), nullptr); }},
        {"$a{0}", [](P& p) { return p.arena.New<ItemUse::ComplexItemUse>(p.At(0), p.Var("a"), p.Int(0)); }},
        {"match($x){1,2=>'a',default=>'b'}",
         [](P& p) {
             // One arm can hold several conditions, which print separated by commas before a
             // single arrow.
             auto* arm1 = p.arena.New<MatchArm>(p.At(0), p.Nodes<Expression>({p.Int(1), p.Int(2)}), p.Str(u"a"));
             // An empty condition list is what marks the default arm; there is no separate node
             // type for it here.
             auto* arm2 = p.arena.New<MatchArm>(p.At(0), NodeArray<Expression>(), p.Str(u"b"));
             return p.arena.New<MatchEx>(p.At(0), p.Var("x"), p.Nodes<MatchArm>({arm1, arm2}));
         }},
        {"#[Attr()]", [](P& p) { return p.arena.New<AttributeElement>(p.Type("Attr"), p.Args({})); }},
        {"#[A()]#[B(1)]",
         [](P& p) {
             // An empty argument list still prints its parentheses, so the attribute appears as
             // A() and not as A.
             auto* a = p.arena.New<AttributeElement>(p.Type("A"), p.Args({}));
             auto* b = p.arena.New<AttributeElement>(p.Type("B"), p.Args({p.Int(1)}));
             // The members of the group print in separate brackets, #[A()]#[B(1)], and not as one
             // comma-separated list.
             return p.arena.New<AttributeGroup>(p.At(0), p.Nodes<AttributeElement>({a, b}));
         }},
        {"TRUE", [](P& p) { return p.Const("TRUE"); }},
        {"N\\C", [](P& p) { return p.Const("N\\C"); }},
        {"31", [](P& p) { return p.Int(0x1F); }},
        {"'it\\'s'", [](P& p) { return p.Str(u"it's"); }},
        {"true", [](P& p) { return p.Bool(true); }},
        {"null", [](P& p) { return p.Null(); }},
        {"isset($a,$b)",
         [](P& p) {
             return p.arena.New<IssetEx>(p.At(0), p.Nodes<Expression>({p.Var("a"), p.Var("b")}));
         }},
        {"empty($a)", [](P& p) { return p.arena.New<EmptyEx>(p.At(0), p.Var("a")); }},
        {"exit(1)", [](P& p) { return p.arena.New<ExitEx>(p.At(0), p.Paren(p.Int(1))); }},
        {"require_once'a.php'",
         [](P& p) {
             return p.arena.New<IncludingEx>(p.At(0), false, IncludingEx::InclusionTypes::RequireOnce, p.Str(u"a.php"));
         }},
        {"yield 1=>$v", [](P& p) { return p.arena.New<YieldEx>(p.At(0), p.Int(1), p.Var("v")); }},
        {"yield from$g", [](P& p) { return p.arena.New<YieldFromEx>(p.At(0), p.Var("g")); }},
        {"throw$e", [](P& p) { return p.arena.New<ThrowEx>(p.At(0), p.Var("e")); }},
        {"static function()use($x){}",
         [](P& p) {
             // The two parameter lists are easy to swap: the first, empty here, holds the formal
             // parameters and the second holds the variables captured by "use".
             return p.arena.New<LambdaFunctionExpr>(p.At(0), p.At(0), PhpMemberAttributes::Static, false,
                                                    NodeArray<FormalParam>(), p.At(0, 2),
                                                    p.Nodes<FormalParam>({p.Param("x")}), nullptr, p.Block({}));
         }},
        {"fn($x)=>$x*2",
         [](P& p) {
             // The body is an expression and not a block, so it prints straight after the arrow
             // with no return and no semicolon.
             return p.arena.New<ArrowFunctionExpr>(p.At(0), p.At(0), PhpMemberAttributes{}, false,
                                                   p.Nodes<FormalParam>({p.Param("x")}), p.At(0, 2), nullptr,
                                                   p.Bin(T::T_MUL, p.Var("x"), p.Int(2)));
         }},
        {"\"a\\$b{$c}\\n\"",
         [](P& p) {
             // The string parts hold unescaped values and the printer escapes them for double
             // quotes: a$b becomes a\$b, since a bare $b would be read as a variable, and the line
             // break becomes \n. The real variable between them prints in braces.
             auto* parts =
                 p.arena.New<ConcatEx>(p.At(0), p.Nodes<Expression>({p.Str(u"a$b"), p.Var("c"), p.Str(u"\n")}));
             return EncapsedExpression::Create(p.arena, p.At(0), parts, T::T_DOUBLE_QUOTES);
         }},
        // A negative offset in the simple syntax prints as written: in braces
        // it would read back as a negation ("-0" even as the key 0).
        {"\"$a[-1]{$b[1]}{$c[-1]}$d[-0]\"",
         [](P& p) {
             // The integer alone does not say how the offset was written. The source text attached
             // on the next line is what lets this item print as $a[-1] without braces.
             auto* minusOne = p.Int(-1);
             minusOne->SetSourceText(p.arena, u"-1");
             // This key is a string node because an integer cannot hold it: minus zero as an
             // integer is plain 0 and the sign would be gone.
             auto* minusZero = p.Str(u"-0");
             minusZero->SetSourceText(p.arena, u"-0");
             // Here the minus is an operator applied to 1, not part of a literal, so the item
             // needs the braced form {$c[-1]}, where a full expression is allowed.
             auto* negated = p.arena.New<UnaryEx>(p.At(0), Operations::Minus, p.Int(1));
             // The four items are told apart by their offsets. The second is a plain 1 without
             // source text and takes the braced form, {$b[1]}, like the negation after it.
             auto* parts = p.arena.New<ConcatEx>(
                 p.At(0), p.Nodes<Expression>({p.Item(p.Var("a"), minusOne), p.Item(p.Var("b"), p.Int(1)),
                                               p.Item(p.Var("c"), negated), p.Item(p.Var("d"), minusZero)}));
             return EncapsedExpression::Create(p.arena, p.At(0), parts, T::T_DOUBLE_QUOTES);
         }},
        // A heredoc prints in double quotes, a nowdoc as its single-quoted text.
        {"\"a{$b}\"",
         [](P& p) {
             // The parts go to the heredoc node directly, with no quoting node around them. The
             // label passed with them does not appear in the printed text.
             auto* parts = p.arena.New<ConcatEx>(p.At(0), p.Nodes<Expression>({p.Str(u"a"), p.Var("b")}));
             return p.arena.New<HereDocExpression>(p.At(0), parts, u"EOT", false);
         }},
        {"'x$y'", [](P& p) { return p.arena.New<NowDocExpression>(p.At(0), p.Str(u"x$y"), u"EOT"); }},
        // Characters above ASCII continue a name, so they keep the space.
        {"echo \xC3\x84"
         "BC;",
         [](P& p) {
             // The name starts with U+00C4, whose UTF-8 form is the two bytes C3 84. The expected
             // literal is split after them because a hex escape takes as many hex digits as
             // follow, and the letters B and C would be read as part of it.
             auto* c = p.arena.New<GlobalConstUse>(p.At(0),
                                                   TranslatedQualifiedName(QualifiedName(Name(u"\u00C4BC")), p.At(0)));
             return p.arena.New<EchoStmt::SimpleEcho>(p.At(0), c);
         }},
    };
}

// Covers type references, declarations and statements. Blocks, modifiers and lists print without
// line breaks or indentation, and several cases build the same construct in both its braced and
// its colon form.
std::vector<PrintCase> TypeAndDeclarationCases() {
    using P = Printer;
    using T = Tokens;
    using PT = PrimitiveTypeRef::PrimitiveType;
    return {
        {"?int", [](P& p) { return p.arena.New<NullableTypeRef>(p.At(0), p.Primitive(PT::Int)); }},
        {"A|(B&C)",
         [](P& p) {
             auto* u = p.Union({p.Type("A"), p.Intersection({p.Type("B"), p.Type("C")})});
             // Sets the parent links before printing, since the builders leave them unset. Nested
             // in a union, the intersection is expected in parentheses; the next case prints the
             // same intersection alone, without them.
             ServicesFixture::SetParents(u);
             return u;
         }},
        {"B&C",
         [](P& p) {
             return p.Intersection({p.Type("B"), p.Type("C")});
         }},
        {"function foo($a,$b){return$a+$b;}",
         [](P& p) {
             // No space follows "return" because the dollar sign already ends the keyword.
             auto* ret =
                 p.arena.New<JumpStmt>(p.At(0), JumpStmt::Types::Return, p.Bin(T::T_PLUS, p.Var("a"), p.Var("b")));
             return p.Function("foo", {p.Param("a"), p.Param("b")}, p.Block({ret}));
         }},
        {"function f(?int&...$a=1){}",
         [](P& p) {
             // Fixes the order of the parts around a parameter name: type, by-reference mark,
             // variadic dots, name, default. PHP itself rejects a default on a variadic parameter,
             // so the case also shows that the printer writes the tree as given without validating
             // it.
             auto* type = p.arena.New<NullableTypeRef>(p.At(0), p.Primitive(PT::Int));
             return p.Function("f", {p.ParamEx("a", type, p.Int(1), FormalParam::IsByRef | FormalParam::IsVariadic)},
                               p.Block({}));
         }},
        {"abstract class A extends B{}", [](P& p) { return p.Class("A", PhpMemberAttributes::Abstract, p.Type("B")); }},
        {"abstract class A extends \\B{}",
         [](P& p) { return p.Class("A", PhpMemberAttributes::Abstract, p.Type("\\B")); }},
        {"interface I extends J,K{}",
         [](P& p) {
             // The base stays null even though the output says "extends", because an interface's
             // parents are kept in the interfaces list.
             return p.Class("I", PhpMemberAttributes::Interface, nullptr, {p.Type("J"), p.Type("K")});
         }},
        {"class C implements J,K{}",
         [](P& p) {
             return p.Class("C", PhpMemberAttributes{}, nullptr, {p.Type("J"), p.Type("K")});
         }},
        {"enum Suit:string{case A='a';}",
         [](P& p) {
             auto* c = p.arena.New<EnumCaseDecl>(p.At(0), NameRef(p.At(0), Name(u"A")), p.Str(u"a"));
             auto* e = p.Class("Suit", PhpMemberAttributes::Enum, nullptr, {}, {c});
             // The backing type is not part of the constructor call in Class, so it is attached
             // afterwards. This has to happen before printing for ":string" to appear.
             AstExtensions::SetEnumBackingType(p.arena, *e, p.Primitive(PT::String));
             return e;
         }},
        {"class C{public$a=1,$b;private static$c;protected readonly int$d;const X=1;final function m(){}}",
         [](P& p) {
             // A field list needs a keyword to be valid PHP, so empty modifiers print as "public".
             // The constant and the method below have no visibility either and get none, because
             // "const" and "function" already introduce them.
             auto* f1 = p.arena.New<FieldDeclList>(
                 p.At(0), PhpMemberAttributes{},
                 p.Nodes<FieldDecl>({p.arena.New<FieldDecl>(p.At(0), VariableName(u"a"), p.Int(1)),
                                     p.arena.New<FieldDecl>(p.At(0), VariableName(u"b"), nullptr)}),
                 nullptr);
             // Combining flags loses the order in which they are written, so the printer imposes
             // its own: visibility comes first, then static, giving "private static".
             auto* f2 = p.arena.New<FieldDeclList>(
                 p.At(0), PhpMemberAttributes::Static | PhpMemberAttributes::Private,
                 p.Nodes<FieldDecl>({p.arena.New<FieldDecl>(p.At(0), VariableName(u"c"), nullptr)}), nullptr);
             // The same order holds for readonly, which follows the visibility. The type is held
             // by the list and not by a single field, so it is shared by the names in one
             // declaration.
             auto* f3 = p.arena.New<FieldDeclList>(
                 p.At(0), PhpMemberAttributes::ReadOnly | PhpMemberAttributes::Protected,
                 p.Nodes<FieldDecl>({p.arena.New<FieldDecl>(p.At(0), VariableName(u"d"), nullptr)}),
                 p.Primitive(PT::Int));
             auto* c = p.arena.New<ConstDeclList>(p.At(0), PhpMemberAttributes{},
                                                  p.Nodes<ClassConstantDecl>({p.arena.New<ClassConstantDecl>(
                                                      p.At(0), VariableName(u"X"), p.At(0), p.Int(1))}),
                                                  nullptr);
             auto* m = p.arena.New<MethodDecl>(p.At(0), NameRef(p.At(0), Name(u"m")), false, NodeArray<FormalParam>(),
                                               p.At(0, 2), nullptr, PhpMemberAttributes::Final, nullptr, p.Block({}));
             // Members print in the order of this list, with no regrouping by kind.
             return p.Class("C", PhpMemberAttributes{}, nullptr, {}, {f1, f2, f3, c, m});
         }},
        {"function __construct(private readonly int$x){}",
         [](P& p) {
             // A promoted constructor parameter uses the modifiers argument, so the by-reference
             // and variadic flags stay 0.
             return p.Function("__construct",
                               {p.ParamEx("x", p.Primitive(PT::Int), nullptr, 0,
                                          PhpMemberAttributes::Private | PhpMemberAttributes::ReadOnly)},
                               p.Block({}));
         }},
        {"for($i=0;$i<10;$i++){}",
         [](P& p) {
             // The three header parts are expression lists, since PHP allows several
             // comma-separated expressions in each of them.
             return p.arena.New<ForStmt>(p.At(0), p.Nodes<Expression>({p.Assign(p.Var("i"), p.Int(0))}),
                                         p.Nodes<Expression>({p.Bin(T::T_LT, p.Var("i"), p.Int(10))}),
                                         p.Nodes<Expression>({p.arena.New<IncDecEx>(p.At(0), true, true, p.Var("i"))}),
                                         p.At(0), p.Block({}));
         }},
        {"for(;;){}",
         [](P& p) {
             // Empty lists leave their semicolons in place; the header must keep both for the loop
             // to parse.
             return p.arena.New<ForStmt>(p.At(0), NodeArray<Expression>(), NodeArray<Expression>(),
                                         NodeArray<Expression>(), p.At(0), p.Block({}));
         }},
        {"do{}while($x);",
         [](P& p) { return p.arena.New<WhileStmt>(p.At(0), p.Block({}), p.Var("x"), p.At(0), p.At(0)); }},
        {"while($x):$y;endwhile;",
         [](P& p) {
             // The closing token given to the block decides the ending, here "endwhile;" in place
             // of a brace.
             auto* body = p.arena.New<ColonBlockStmt>(p.At(0), p.Nodes<Statement>({p.Stmt(p.Var("y"))}), T::T_ENDWHILE);
             // Argument order tells the two loops apart: the condition before the body makes a
             // while loop, and the body before the condition, as in the case above, makes a do
             // loop.
             return p.arena.New<WhileStmt>(p.At(0), p.Var("x"), p.At(0), body);
         }},
        {"if($a):$b;elseif($c):$d;else:$e;endif;",
         [](P& p) {
             // A null condition makes this the else branch. Its block ends with T_ENDIF, which
             // produces the single "endif;" of the statement; the earlier blocks name the token of
             // the branch that follows them and print no ending of their own.
             auto* b3 = p.arena.New<ConditionalStmt>(
                 p.At(0), nullptr, p.At(0),
                 p.arena.New<ColonBlockStmt>(p.At(0), p.Nodes<Statement>({p.Stmt(p.Var("e"))}), T::T_ENDIF));
             auto* b2 = p.arena.New<ConditionalStmt>(
                 p.At(0), p.Var("c"), p.At(0),
                 p.arena.New<ColonBlockStmt>(p.At(0), p.Nodes<Statement>({p.Stmt(p.Var("d"))}), T::T_ELSE));
             auto* b1 = p.arena.New<ConditionalStmt>(
                 p.At(0), p.Var("a"), p.At(0),
                 p.arena.New<ColonBlockStmt>(p.At(0), p.Nodes<Statement>({p.Stmt(p.Var("b"))}), T::T_ELSEIF));
             // The if statement receives just the first branch, so the other two are reached
             // through these links. Without them the output would stop after $b.
             b1->SetNext(b2);
             b2->SetNext(b3);
             return p.arena.New<IfStmt>(p.At(0), b1);
         }},
        {"if($a)echo 1;else echo 2;",
         [](P& p) {
             // The bodies are bare statements, so nothing but a space separates "else" from
             // "echo"; joined, they would read as one name.
             auto* b2 = p.arena.New<ConditionalStmt>(p.At(0), nullptr, p.At(0),
                                                     p.arena.New<EchoStmt::SimpleEcho>(p.At(0), p.Int(2)));
             auto* b1 = p.arena.New<ConditionalStmt>(p.At(0), p.Var("a"), p.At(0),
                                                     p.arena.New<EchoStmt::SimpleEcho>(p.At(0), p.Int(1)));
             b1->SetNext(b2);
             return p.arena.New<IfStmt>(p.At(0), b1);
         }},
        {"switch($x):case 1:break;endswitch;",
         [](P& p) {
             // A null expression gives a plain "break;" with no level count.
             auto* item = p.arena.New<CaseItem>(
                 p.At(0), p.Int(1),
                 p.Nodes<Statement>({p.arena.New<JumpStmt>(p.At(0), JumpStmt::Types::Break, nullptr)}));
             // The closing token selects the form of the whole switch: T_ENDSWITCH opens with a
             // colon and ends with "endswitch;", while T_RBRACE in the next case gives braces.
             return p.arena.New<SwitchStmt>(p.At(0), p.Var("x"), p.At(0), p.Nodes<SwitchItem>({item}), T::T_ENDSWITCH,
                                            p.At(0));
         }},
        {"switch($x){case 1:default:}",
         [](P& p) {
             // Cases without statements print only their labels, directly one after the other.
             auto* item = p.arena.New<CaseItem>(p.At(0), p.Int(1), NodeArray<Statement>());
             auto* def = p.arena.New<DefaultItem>(p.At(0), NodeArray<Statement>());
             return p.arena.New<SwitchStmt>(p.At(0), p.Var("x"), p.At(0), p.Nodes<SwitchItem>({item, def}), T::T_RBRACE,
                                            p.At(0));
         }},
        {"use A\\B;", [](P& p) { return p.Use({p.Clause("A\\B", "B")}); }},
        {"use A\\B as C;", [](P& p) { return p.Use({p.Clause("A\\B", "C")}); }},
        {"use A\\{B,C as D};",
         [](P& p) {
             // The clauses hold full names, A\B and A\C, and the printer removes the group's
             // prefix from them. Only the second alias differs from the last part of its name, so
             // it alone gets "as D".
             auto* group = p.arena.New<GroupUse>(p.At(0), QualifiedNameRef(p.At(0), P::QN("A")),
                                                 p.Nodes<SimpleUse>({p.Clause("A\\B", "B"), p.Clause("A\\C", "D")}));
             return p.Use({group});
         }},
        {"use function A\\f;", [](P& p) { return p.Use({p.Clause("A\\f", "f")}, AliasKind::Function); }},
        {"namespace A\\B;$x;",
         [](P& p) {
             auto* ns =
                 p.arena.New<NamespaceDecl>(p.At(0), QualifiedNameRef(p.At(0), P::Namespace({"A", "B"})), nullptr);
             // The body is attached after construction. Although it is built as a block, this form
             // of namespace prints with a semicolon and its statements follow without braces.
             ns->SetBody(p.Block({p.Stmt(p.Var("x"))}));
             return ns;
         }},
        {"try{}catch(E$e){}finally{}",
         [](P& p) {
             auto* c = p.arena.New<CatchItem>(p.At(0), p.Type("E"), p.Var("e"), p.Block({}));
             // The finally part is a single node separate from the list of catches, and it prints
             // after them.
             return p.arena.New<TryStmt>(p.At(0), p.Block({}), p.Nodes<CatchItem>({c}),
                                         p.arena.New<FinallyItem>(p.At(0), p.Block({})));
         }},
        {"static$a=1,$b;",
         [](P& p) {
             return p.arena.New<StaticStmt>(p.At(0),
                                            p.Nodes<StaticVarDecl>({
                                                p.arena.New<StaticVarDecl>(p.At(0), VariableName(u"a"), p.Int(1)),
                                                p.arena.New<StaticVarDecl>(p.At(0), VariableName(u"b"), nullptr),
                                            }));
         }},
        {"const A=1;",
         [](P& p) {
             return p.arena.New<GlobalConstDeclList>(
                 p.At(0), p.Nodes<GlobalConstantDecl>(
                              {p.arena.New<GlobalConstantDecl>(p.At(0), VariableName(u"A"), p.At(0), p.Int(1))}));
         }},
        {"declare(strict_types=1);",
         [](P& p) {
             // The directive reuses the constant declaration node for its name and value. The
             // empty statement as body supplies the closing semicolon.
             return p.arena.New<DeclareStmt>(p.At(0),
                                             p.Nodes<GlobalConstantDecl>({p.arena.New<GlobalConstantDecl>(
                                                 p.At(0), VariableName(u"strict_types"), p.At(0), p.Int(1))}),
                                             p.arena.New<EmptyStmt>(p.At(0)));
         }},
        {"goto a;a:",
         [](P& p) {
             // A simple block groups statements without adding braces, which makes it possible to
             // print two statements from one root.
             return p.arena.New<SimpleBlockStmt>(p.At(0),
                                                 p.Nodes<Statement>({p.arena.New<GotoStmt>(p.At(0), u"a", p.At(0)),
                                                                     p.arena.New<LabelStmt>(p.At(0), u"a", p.At(0))}));
         }},
    };
}

// A new Printer per entry keeps trees from sharing an arena, and EXPECT_EQ lets the remaining
// entries run after one has failed.
TEST(CodeGeneratorTest, ExpressionsPrintCompactly) {
    for (const auto& c : ExpressionCases()) {
        Printer p;
        EXPECT_EQ(Print(c.make(p)), c.expected);
    }
}

// Runs the second table in the same way; a separate test makes it plain which group of constructs
// broke.
TEST(CodeGeneratorTest, TypesStatementsAndDeclarations) {
    for (const auto& c : TypeAndDeclarationCases()) {
        Printer p;
        EXPECT_EQ(Print(c.make(p)), c.expected);
    }
}

// A float must not turn into an integer when the code is read back, so a whole value gets a
// fraction: 2.0 prints as 2.0 and not as 2, which PHP would treat as an int.
TEST(CodeGeneratorTest, FloatsStayFloats) {
    struct Case {
        double value;
        const char* text;
    };
    // The values sit on both sides of the switch to exponent form: 1e14 is written out with ".0"
    // while 1e15 becomes 1E+15, and 0.0001 is written out while 0.00001 becomes 1E-05. Exponent
    // forms need no ".0" because PHP already reads them as floats. Negative zero keeps its sign,
    // and the infinities and NaN print as PHP's constant names.
    const Case cases[] = {
        {1.5, "1.5"},
        {2.0, "2.0"},
        {1.0, "1.0"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e15, "1E+15"},
        {1e14, "100000000000000.0"},
        {1e100, "1E+100"},
        {0.1, "0.1"},
        {123456789012345.0, "123456789012345.0"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    // The streamed value names the failing entry, since the loop itself gives no hint which one it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(text::Utf16ToUtf8(CodeGenerator::FormatDouble(c.value)), c.text) << c.value;
}

TEST(CodeGeneratorTest, NamingContextShortensTypeNames) {
    // The context is placed in namespace App\Models, so a type directly inside it can be written
    // by its last part alone.
    NamingContext context(ServicesFixture::Namespace({"App", "Models"}));
    // The key joins the alias name with its kind, so a type and a function may use the same alias
    // without clashing.
    context.EnsureAliases()[Alias(Name(u"Thing"), AliasKind::Type)] = ServicesFixture::QN("Other\\Thing");
    context.EnsureAliases()[Alias(Name(u"fn"), AliasKind::Function)] = ServicesFixture::QN("Other\\Fun");
    Printer p;
    // The result is the same with or without a leading backslash, as the next line shows.
    EXPECT_EQ(Print(p.Type("App\\Models\\User"), &context), "User");
    EXPECT_EQ(Print(p.Type("\\App\\Models\\User"), &context), "User");
    // Neither the namespace nor an alias covers this name, so it keeps its leading backslash.
    // Dropping it would make PHP look for the name below App\Models.
    EXPECT_EQ(Print(p.Type("\\Other\\Nothing"), &context), "\\Other\\Nothing");
    EXPECT_EQ(Print(p.Type("Other\\Thing"), &context), "Thing");
    // The alias for this name is of the function kind and must not shorten a type, so the full
    // name stays.
    EXPECT_EQ(Print(p.Type("Other\\Fun"), &context), "Other\\Fun");
    // Reserved words such as "static" are not class names and pass through the context unchanged.
    EXPECT_EQ(Print(p.arena.New<ReservedTypeRef>(p.At(0), ReservedTypeRef::ReservedType::Static), &context), "static");
    EXPECT_EQ(Print(p.Type("App\\Models\\User")), "App\\Models\\User");
}

// Two aliases for one name are both valid, so the choice has to be fixed for the output to be
// stable. Trying both orders rules out a choice by alphabet: A wins when declared first, and B
// wins when the order is reversed.
TEST(CodeGeneratorTest, TheFirstDeclaredOfTwoAliasesShortensAName) {
    for (bool reversed : {false, true}) {
        NamingContext context(ServicesFixture::Namespace({"App"}));
        const char16_t* first = reversed ? u"B" : u"A";
        const char16_t* second = reversed ? u"A" : u"B";
        // The order of these two insertions is what the test checks, so the alias container has to
        // preserve it; one sorted by key would give A in both rounds.
        context.EnsureAliases()[Alias(Name(first), AliasKind::Type)] = ServicesFixture::QN("Other\\Thing");
        context.EnsureAliases()[Alias(Name(second), AliasKind::Type)] = ServicesFixture::QN("Other\\Thing");
        Printer p;
        EXPECT_EQ(Print(p.Type("Other\\Thing"), &context), reversed ? "B" : "A");
    }
}

TEST(CodeGeneratorTest, FailuresAndAbsentParts) {
    Printer p;
    // A null root is an error, unlike a null child, which is simply left out as the next check
    // shows.
    EXPECT_THROW(CodeGeneratorExtensions::GenerateCode(nullptr), ArgumentNullException);
    // A partial tree prints what is present.
    EXPECT_EQ(Print(p.Bin(Tokens::T_PLUS, p.Var("a"), nullptr)), "$a+");
    // The cast produces an enum value for which the printer has no keyword. It throws in the
    // middle of printing, after output may have begun, which is why the check below prints again.
    EXPECT_THROW(Print(p.arena.New<PseudoClassConstUse>(p.At(0), p.Type("A"),
                                                        static_cast<PseudoClassConstUse::Types>(5), p.At(0))),
                 InvalidOperationException);
    // The pool builder is usable again after a failure.
    EXPECT_EQ(Print(p.Var("ok")), "$ok");
}

// Guards against printing that uses up the call stack on long generated code. The trees are built
// in loops, so their depth costs no recursion here.
TEST(CodeGeneratorTest, DeepTreesPrint) {
    Printer p;
    // Each step makes the previous chain the left operand, so the first variable ends up about
    // 100000 levels down.
    Expression* chain = p.Var("a");
    for (int i = 1; i < 100000; ++i)
        chain = p.Bin(Tokens::T_DOT, chain, p.Var("a"));
    std::u16string text = CodeGeneratorExtensions::GenerateCode(chain);
    // There are 100000 variables of two characters and 99999 dots between them: 200000 + 99999 =
    // 299999, which is 3 * 100000 - 1.
    EXPECT_EQ(text.size(), 100000u * 3 - 1);
    Expression* nested = p.Var("a");
    for (int i = 0; i < 10000; ++i)
        nested = p.Paren(nested);
    // The variable takes 2 characters and each of the 10000 levels adds an opening and a closing
    // parenthesis, so the total is 20002.
    EXPECT_EQ(CodeGeneratorExtensions::GenerateCode(nested).size(), 2u + 20000);
}

// Unlike the compact output elsewhere, a list of trait uses is laid out for reading, with a line
// break between statements but none after the last.
TEST(CodeGeneratorTest, TraitUsesAreSeparatedByLineBreaks) {
    Printer p;
    auto* a = p.arena.New<TraitsUse>(p.At(0), p.Nodes<TypeRef>({p.Type("A")}), nullptr);
    auto* b = p.arena.New<TraitsUse>(p.At(0), p.Nodes<TypeRef>({p.Type("B"), p.Type("C")}), nullptr);
    std::vector<TraitsUse*> uses{a, b};
    EXPECT_EQ(text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(uses)), "use A;\nuse B,C;");
    // An empty list gives empty text and not an error, in contrast to a null root element.
    EXPECT_EQ(CodeGeneratorExtensions::GenerateCode(std::span<TraitsUse* const>()), u"");

    // The predicate picks the doc entries worth keeping. A doc comment is printed when one of its
    // entries matches.
    auto isUse = [](const php::ast::docblock::IDocEntry& entry) { return entry.ToString().starts_with(u"@use"); };
    // This use has a doc comment, but with no @use entry, so its comment is dropped and the
    // statement prints alone.
    auto* plain = p.arena.New<TraitsUse>(p.At(0), p.Nodes<TypeRef>({p.Type("P")}), nullptr);
    PHPDocBlockHelper::SetPHPDocNoLock(*plain, p.arena.New<PHPDocBlock>(p.At(0, 20), u"/** Text.\n * @see X */"));
    auto* tagged = p.arena.New<TraitsUse>(p.At(0), p.Nodes<TypeRef>({p.Type("T")}), nullptr);
    PHPDocBlockHelper::SetPHPDocNoLock(*tagged, p.arena.New<PHPDocBlock>(p.At(30, 20), u"/**\n * @use T<int>\n */"));
    // With the documented use second, a blank line sets its comment apart from the statement
    // before it.
    std::vector<TraitsUse*> mixed{plain, tagged};
    EXPECT_EQ(text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(mixed, isUse)),
              "use P;\n\n/**\n * @use T<int>\n */\nuse T;");
    // With the documented use first there is nothing to separate, so no blank line leads the text,
    // and the plain use follows after a single line break.
    std::vector<TraitsUse*> taggedFirst{tagged, plain};
    EXPECT_EQ(text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(taggedFirst, isUse)),
              "/**\n * @use T<int>\n */\nuse T;\nuse P;");
    // Without a predicate no doc comments are printed, not even the one holding @use.
    EXPECT_EQ(text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(mixed)), "use P;\nuse T;");
}

TEST(StringGeneratorTest, Escaping) {
    // In single quotes PHP treats just the quote and the backslash as special, so the quote must
    // be escaped to keep it from ending the string.
    EXPECT_EQ(StringGenerator::EscapeAsSingleQuotedString(u"it's"), u"'it\\'s'");
    // A backslash before an ordinary character already stands for itself and stays single.
    EXPECT_EQ(StringGenerator::EscapeAsSingleQuotedString(u"a\\b"), u"'a\\b'");
    // A backslash at the end has to be doubled, or it would escape the closing quote.
    EXPECT_EQ(StringGenerator::EscapeAsSingleQuotedString(u"a\\"), u"'a\\\\'");
    // The input is two backslashes and an n. The first is followed by another backslash and is
    // doubled; the second is followed by n and stays single. That makes three, which PHP reads
    // back as two.
    EXPECT_EQ(StringGenerator::EscapeAsSingleQuotedString(u"\\\\n"), u"'\\\\\\n'");
    EXPECT_EQ(StringGenerator::EscapeAsSingleQuotedString(u""), u"''");
    EXPECT_EQ(StringGenerator::EscapeAsDoubleQuotedString(u"plain"), u"\"plain\"");
    EXPECT_EQ(StringGenerator::EscapeAsDoubleQuotedString(u""), u"\"\"");
    // The length of 13 is passed explicitly because the text starts with a zero character, at
    // which a constructor taking just a pointer would stop. Characters with a short PHP escape use
    // it, the other control characters below the space become \x and two uppercase hex digits, and
    // 7F passes through unchanged. The dollar sign is escaped so that it can't start a variable.
    EXPECT_EQ(StringGenerator::EscapeAsDoubleQuotedString(std::u16string(u"\0\t\n\v\f\r\x1B\"$\\\x01\x1F\x7F", 13)),
              u"\"\\0\\t\\n\\v\\f\\r\\e\\\"\\$\\\\\\x01\\x1F\x7F\"");
    // The append form writes into a builder supplied by the caller, and a null one is rejected
    // with an exception.
    EXPECT_THROW(StringGenerator::AppendAsPhpDoubleQuotedString(nullptr, u"x"), ArgumentNullException);
}

} // namespace
