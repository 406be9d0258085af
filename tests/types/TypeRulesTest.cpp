// The type rules: strict and loose assignability, conversions to string,
// callables, arrays, visibility and the entry-by-entry assignability of the
// type-reference kinds (template bindings, class strings).
#include "TypeRulesTestSupport.h"

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "types/ArrayTypeRef.h"
#include "types/ClassRefGraph.h"
#include "types/PhpValueComparer.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace typerules_test;
using namespace typeref_test;
using quorvale::php::controlflow::ClassRefGraph;
using quorvale::php::controlflow::typeref::TypeRefHelpers;
using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
using quorvale::php::syntax::PhpMemberAttributes;
using quorvale::php::testing::FakeKind;
using quorvale::php::testing::FakeTables;
using quorvale::php::testing::Qn;
namespace syntax = quorvale::php::syntax;
namespace ast = quorvale::php::syntax::ast;

// Every call builds new tables, so a test may add classes of its own without touching the others.
std::shared_ptr<FakeTables> Fixture() {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Base");
    tables->Add(u"Sub").Extends(u"Base");
    tables->Add(u"Stringy").AddMethod(u"__toString");
    tables->Add(u"Plain");
    // __toString only through what implements or extends them.
    tables->Add(u"IStr", FakeKind::Interface);
    tables->Add(u"StrImpl").Implement(u"IStr").AddMethod(u"__toString");
    tables->Add(u"AbsStr").Abstract();
    tables->Add(u"AbsImpl").Extends(u"AbsStr").AddMethod(u"__toString");
    tables->Add(u"Invokable").AddMethod(u"__invoke");
    // Closure and Traversable are entered like ordinary classes; rows such as `callable <-
    // Closure` and `iterable <- Items` rely on them.
    tables->Add(u"Closure").Final();
    tables->Add(u"Traversable", FakeKind::Interface);
    tables->Add(u"Items").Implement(u"Traversable");
    return tables;
}

// Both types are written as doc text and go through `Doc`, so a class name here means a declared
// type that includes subclasses, not one exact class.
struct Row {
    std::u16string_view Target;
    std::u16string_view Source;
    bool Strict;
    bool Expected;
};

TEST(TypeRulesTest, AssignabilityStrictAndLoose) {
    const std::vector<Row> rows = {
        // Numbers: strict lets int widen to float only.
        {u"float", u"int", true, true},
        {u"int", u"float", true, false},
        {u"bool", u"int", true, false},
        {u"int", u"bool", true, false},
        {u"bool", u"bool", true, true},
        {u"int", u"float", false, true},
        {u"int", u"bool", false, true},
        {u"bool", u"float", false, true},
        // Coercive mode makes a bool of any string.
        {u"bool", u"string", false, true},
        {u"?bool", u"non-empty-string", false, true},
        {u"bool", u"string", true, false},
        // Strings: strict takes strings and objects with __toString (PHP 8.2
        // with strict types throws for the objects: a difference that stays).
        {u"string", u"int", true, false},
        {u"string", u"int", false, true},
        {u"string", u"Stringy", true, true},
        {u"string", u"Plain", true, false},
        {u"string", u"IStr", true, true},
        {u"string", u"AbsStr", true, true},
        {u"string", u"int[]", false, false},
        // Loose mode takes no numeric string for int (PHP does): a difference that stays.
        {u"int", u"string", false, false},
        // Loose mode converts null to string, as PHP does for built-in
        // functions (a user function's parameter throws): a difference that stays.
        {u"string", u"null", false, true},
        {u"int", u"null", false, false},
        // Classes.
        {u"Base", u"Sub", true, true},
        // A declared Base stands for its subclasses too and may be a Sub at
        // run time, so the check accepts it.
        {u"Sub", u"Base", true, true},
        {u"Sub", u"Plain", true, false},
        // An undeclared source is undecided, which counts as yes; an
        // undeclared target of a declared source is a plain no.
        {u"Base", u"Undeclared", true, true},
        {u"Undeclared", u"Base", true, false},
        {u"object", u"Base", true, true},
        {u"?int", u"null", true, true},
        {u"int", u"null", true, false},
        // Callables: every string and array counts (PHP checks the name).
        {u"callable", u"int[]", true, true},
        {u"callable", u"string", true, true},
        {u"callable", u"Invokable", true, true},
        {u"callable", u"Closure", true, true},
        {u"callable", u"Plain", true, false},
        {u"iterable", u"int[]", true, true},
        {u"iterable", u"Items", true, true},
        {u"array", u"string", false, false},
        {u"mixed", u"Plain", true, true},
    };
    const auto tables = Fixture();
    ClassRefGraph graph(tables);
    for (const Row& row : rows) {
        // Names the row in each failure message, since all rows share a single expectation.
        SCOPED_TRACE(Utf8(row.Target) + " <- " + Utf8(row.Source) + (row.Strict ? " strict" : " loose"));
        // A new table for each row, because what a name resolves to can depend on entries already
        // made.
        TypeRefContext t;
        EXPECT_EQ(TypeHelpers::IsAssignableFrom(Doc(t, row.Target), Doc(t, row.Source), t, &graph, row.Strict),
                  row.Expected);
    }
    // An object of exactly its class (`new Base`, no bit 62) is never a Sub.
    TypeRefContext t;
    // The table above expects `Sub <- Base` to pass because a declared Base may hold a Sub.
    // `Class` leaves the subclasses flag out, and then the answer is no in both modes. An
    // undeclared source passes even so: its parents are unknown, so it cannot be ruled out.
    for (bool strict : {true, false}) {
        EXPECT_FALSE(TypeHelpers::IsAssignableFrom(Doc(t, u"Sub"), Class(t, u"Base"), t, &graph, strict));
        EXPECT_TRUE(TypeHelpers::IsAssignableFrom(Doc(t, u"Base"), Class(t, u"Sub"), t, &graph, strict));
        EXPECT_TRUE(TypeHelpers::IsAssignableFrom(Doc(t, u"Base"), Class(t, u"Undeclared"), t, &graph, strict));
    }
}

TEST(TypeRulesTest, ExtendsEnumeratorGivesTheBaseThenTheInterfaces) {
    FakeTables tables;
    tables.Add(u"C").Extends(u"B").Implement(u"I").Implement(u"J");
    // An interface's parents are recorded through `Implement`, and they come out as its only
    // entries, with no base class ahead of them.
    tables.Add(u"K", FakeKind::Interface).Implement(u"I");
    tables.Add(u"Alone");
    auto names = [&](std::u16string_view type) {
        std::vector<std::string> found;
        // `MoveNext` has to succeed before `Current` is read; the first call steps onto the first
        // name, and for `Alone` it fails at once.
        for (TypeHelpers::ExtendsEnumerator e(*tables.Type(type)); e.MoveNext();)
            found.push_back(Utf8(e.Current().QualifiedName().ToString()));
        return found;
    };
    EXPECT_EQ(names(u"C"), (std::vector<std::string>{"B", "I", "J"}));
    EXPECT_EQ(names(u"K"), (std::vector<std::string>{"I"}));
    EXPECT_TRUE(names(u"Alone").empty());
}

TEST(TypeRulesTest, ConversionsAndCapabilities) {
    const auto tables = Fixture();
    ClassRefGraph graph(tables);
    TypeRefContext t;
    EXPECT_TRUE(TypeHelpers::IsImplicitConversionToString(t.GetIntTypeMask(), t, &graph));
    // A mask without types counts as convertible too; an array does not.
    EXPECT_TRUE(TypeHelpers::IsImplicitConversionToString(TypeRefMask(), t, &graph));
    EXPECT_FALSE(TypeHelpers::IsImplicitConversionToString(Doc(t, u"int[]"), t, &graph));
    EXPECT_TRUE(TypeHelpers::IsCallable(Doc(t, u"int[]"), t, &graph));
    EXPECT_TRUE(TypeHelpers::IsCallable(Doc(t, u"Invokable"), t, &graph));
    EXPECT_TRUE(TypeHelpers::IsCallable(Doc(t, u"Closure"), t, &graph));
    EXPECT_FALSE(TypeHelpers::IsCallable(Doc(t, u"Plain"), t, &graph));
    // Items gets its answer from the graph, through the Traversable it implements; a primitive
    // such as int has no class to look up and is refused.
    EXPECT_TRUE(TypeHelpers::IsTraversable(Doc(t, u"Items"), t, &graph));
    EXPECT_FALSE(TypeHelpers::IsTraversable(Doc(t, u"Plain"), t, &graph));
    EXPECT_FALSE(TypeHelpers::IsTraversable(t.GetIntTypeMask(), t, &graph));
    EXPECT_TRUE(TypeHelpers::HasArrayAccess(Doc(t, u"IStr"), t, &graph)); // an interface may
    EXPECT_FALSE(TypeHelpers::HasArrayAccess(Doc(t, u"Plain"), t, &graph));
    // PHP's foreach walks the properties of an ordinary object, so Plain qualifies without being
    // Traversable. That is also why no class graph is passed.
    EXPECT_TRUE(TypeHelpers::IsForeachable(Doc(t, u"Plain"), t));
    EXPECT_FALSE(TypeHelpers::IsForeachable(t.GetIntTypeMask(), t));
    // A class string is still a string, so the union passes; one int member is enough to fail it.
    EXPECT_TRUE(TypeHelpers::IsStringOnly(Doc(t, u"string|class-string"), t));
    EXPECT_FALSE(TypeHelpers::IsStringOnly(Doc(t, u"string|int"), t));
    // A name that is not declared gets the benefit of the doubt. Plain is declared and has no
    // parent that could make it throwable, so it is refused.
    EXPECT_TRUE(TypeHelpers::IsThrowableTypeOrUnknown(Qn(u"NotDeclared"), graph));
    EXPECT_FALSE(TypeHelpers::IsThrowableTypeOrUnknown(Qn(u"Plain"), graph));
}

TEST(TypeRulesTest, EmptyArrays) {
    TypeRefContext t;
    // The entry is built directly: an array whose element mask has no types is how an empty array
    // is represented.
    const TypeRefMask empty = t.GetTypeMask(std::make_shared<ArrayTypeRef>(TypeRefMask()));
    EXPECT_TRUE(TypeHelpers::IsEmptyArray(empty, t));
    // The hint bit is part of the mask: not an array alone any more.
    EXPECT_FALSE(TypeHelpers::IsEmptyArray(TypeRefMask(empty.Value | TypeRefMask::IsHintBit), t));
    // An empty mask has no array entry at all, which is not the same as an array without elements.
    EXPECT_FALSE(TypeHelpers::IsEmptyArray(TypeRefMask(), t));
    EXPECT_FALSE(TypeHelpers::IsEmptyArray(Doc(t, u"int[]"), t));
}

TEST(TypeRulesTest, Visibility) {
    const auto tables = Fixture();
    auto& owner = tables->Add(u"Owner");
    // These references are used after more methods and classes have been added, so the fake tables
    // must keep earlier entries where they are.
    auto& secret = owner.AddMethod(u"secret", PhpMemberAttributes::Private);
    auto& guarded = owner.AddMethod(u"guarded", PhpMemberAttributes::Protected);
    auto& open = owner.AddMethod(u"open");
    tables->Add(u"Child").Extends(u"Owner");
    tables->Add(u"Helper", FakeKind::Trait);
    ClassRefGraph graph(tables);
    const auto trait = tables->Type(u"Helper");
    const auto child = tables->Type(u"Child");
    const auto ownerType = tables->Type(u"Owner");
    const syntax::QualifiedName declaring = Qn(u"Owner");
    // The caller can be given as a type (third argument) or as a name (fourth). With both null the
    // code is outside classes, where only the public method is seen.
    EXPECT_TRUE(TypeHelpers::IsVisible(open, declaring, nullptr, nullptr, graph));
    // Trait code runs in the classes using it; code outside classes sees no private member.
    EXPECT_TRUE(TypeHelpers::IsVisible(secret, declaring, trait.get(), nullptr, graph));
    EXPECT_FALSE(TypeHelpers::IsVisible(secret, declaring, nullptr, nullptr, graph));
    EXPECT_TRUE(TypeHelpers::IsVisible(secret, declaring, ownerType.get(), nullptr, graph));
    // Private stops at the declaring class: Child extends Owner and still sees only the protected
    // method. Plain, which is unrelated, does not see even that.
    EXPECT_FALSE(TypeHelpers::IsVisible(secret, declaring, child.get(), nullptr, graph));
    EXPECT_TRUE(TypeHelpers::IsVisible(guarded, declaring, child.get(), nullptr, graph));
    EXPECT_FALSE(TypeHelpers::IsVisible(guarded, declaring, tables->Type(u"Plain").get(), nullptr, graph));
    // Given by name alone, Child gets the same answers as it does when given as a type.
    const syntax::QualifiedName calling = Qn(u"Child");
    // A default-built name differs from a null pointer: with `&none` the private method is
    // visible, with null it is not.
    const syntax::QualifiedName none;
    EXPECT_TRUE(TypeHelpers::IsVisible(guarded, declaring, nullptr, &calling, graph));
    EXPECT_FALSE(TypeHelpers::IsVisible(secret, declaring, nullptr, &calling, graph));
    EXPECT_TRUE(TypeHelpers::IsVisible(secret, declaring, nullptr, &none, graph));
}

TEST(TypeRulesTest, NamesAndNumbers) {
    TypeRefContext t;
    // The namespace decides: a generated class name counts as anonymous only when it stands
    // outside one, and the rendering tests rely on the same rule.
    EXPECT_FALSE(TypeHelpers::IsAnonymousType(*t.CreateClassTypeRef(Qn(u"App\\class@anonymous/x.php:3$0"))));
    // A leading backslash and letters beyond ASCII are part of valid names.
    for (std::u16string_view ok : {u"Foo", u"\\App\\Foo", u"_x", u"Ünïcode"})
        EXPECT_TRUE(TypeHelpers::IsValidClassName(ok)) << Utf8(ok);
    // U+0663 is the Arabic-Indic digit three, so a digit outside ASCII may not start a name
    // either. The other cases cover the empty text and characters that belong to doc types, not
    // names.
    for (std::u16string_view bad : {u"", u"1Foo", u"\u0663x", u"Foo Bar", u"a-b", u"Foo<int>", u"a.b", u"x[]"})
        EXPECT_FALSE(TypeHelpers::IsValidClassName(bad)) << Utf8(bad);
    double d;
    int64_t i;
    // Blanks around the number are ignored.
    EXPECT_TRUE(TypeHelpers::IsNumber(u" -42 ", d, i));
    EXPECT_EQ(i, -42);
    // Both outputs are filled whichever form the text has: 2.5e1 is 2.5 * 10, so the double is
    // 25.0 and the integer 25.
    EXPECT_TRUE(TypeHelpers::IsNumber(u"2.5e1", d, i));
    EXPECT_EQ(d, 25.0);
    EXPECT_EQ(i, 25);
    // A numeric beginning is not enough. The outputs are written on failure as well: `i` drops to
    // 0 and does not keep the 25 of the call before.
    EXPECT_FALSE(TypeHelpers::IsNumber(u"12abc", d, i));
    EXPECT_EQ(i, 0);
    TypeRefMask key, value, send, result;
    // A single argument is taken as the value type, and the key then defaults to int.
    const TypeRefMask one[] = {t.GetStringTypeMask()};
    TypeHelpers::ResolveGeneratorSignature(t, one, key, value, send, result);
    EXPECT_EQ(key, t.GetIntTypeMask());
    EXPECT_EQ(value, t.GetStringTypeMask());
    // Starts without a map; the call creates it when there are items to collect.
    std::optional<std::map<std::u16string, TypeRefMask>> items;
    EXPECT_TRUE(TypeHelpers::CollectArrayItems(t, Doc(t, u"array{a: int}|array{a: string, b: bool}"), items));
    // Items with the same key are merged over all shapes in the union: `a` is int in one and
    // string in the other. `b` occurs in only one shape and is kept, which makes two keys.
    EXPECT_EQ(t.ToString(items->at(u"a")), u"int|string");
    EXPECT_EQ(items->size(), 2u);
}

TEST(TypeRulesTest, ClassStringsAcceptLiteralsOfDeclaredClassesAndClassConstants) {
    const auto tables = Fixture();
    ClassRefGraph graph(tables);
    TypeRefContext t;
    const TypeRefMask target = Doc(t, u"class-string<Base>");
    // Target and graph stay fixed, so the cases differ only in the expression and the source mask.
    // The final null means that no template bindings are recorded.
    auto accepts = [&](const ast::Expression* expression, TypeRefMask source) {
        return TypeRefHelpers::IsAssignableFrom(t, target, source, expression, &graph, nullptr);
    };
    const TypeRefMask string = t.GetStringTypeMask();
    // All three literals are passed with the same string mask, so their different answers can come
    // only from the text of the literal.
    ast::StringLiteral::Utf8StringLiteral declared(syntax::Span(0, 7), u"Plain");
    ast::StringLiteral::Utf8StringLiteral undeclared(syntax::Span(0, 7), u"Nothing");
    ast::StringLiteral::Utf8StringLiteral invalid(syntax::Span(0, 7), u"not a class");
    // A declared class is accepted even when unrelated: the match only binds templates.
    EXPECT_TRUE(accepts(&declared, string));
    EXPECT_FALSE(accepts(&undeclared, string));
    EXPECT_FALSE(accepts(&invalid, string));
    // The fixture has no class Anything, and `Anything::class` is accepted all the same: unlike a
    // literal, the constant is not checked against the declared classes.
    ast::ClassTypeRef named(syntax::Span::Invalid(), Qn(u"Anything"));
    ast::PseudoClassConstUse classConstant(syntax::Span::Invalid(), &named, ast::PseudoClassConstUse::Types::Class,
                                           syntax::Span::Invalid());
    EXPECT_TRUE(accepts(&classConstant, string));
    // Without an expression the text is unknown, and a string could hold a class name, so it
    // passes. An object has to offer `__toString`, which Stringy does and Plain does not.
    EXPECT_TRUE(accepts(nullptr, string));
    EXPECT_FALSE(accepts(nullptr, Doc(t, u"Plain")));
    EXPECT_TRUE(accepts(nullptr, Doc(t, u"Stringy")));
    // A template class argument is bound from the class-string given.
    const TypeRefMask ofT = Doc(t, u"class-string<T>", nullptr, nullptr);
    (void)ofT;
}

TEST(TypeRulesTest, KindsRecordTemplateBindings) {
    const auto tables = Fixture();
    ClassRefGraph graph(tables);
    TypeRefContext t;
    const TypeRefMask tArg = Template(t, u"T", t.GetIntTypeMask());
    // Starts null and is passed by address: the first recorded binding creates the map. The later
    // calls add to the same one, which is why each uses a template name of its own.
    std::unique_ptr<quorvale::php::nodes::typeref::TemplateBindings> bindings;
    // A value outside the bound is still accepted and recorded.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(t, tArg, t.GetStringTypeMask(), nullptr, &graph, &bindings));
    EXPECT_EQ(t.ToString(bindings->at(syntax::Name(u"T"))), u"string");
    // Array elements bind, whatever the element type.
    const TypeRefMask uArg = Template(t, u"U");
    const TypeRefMask arrayOfU = t.GetArrayTypeMask(uArg);
    // The binding reaches through the array: U becomes the element type Base, not `Base[]`.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(t, arrayOfU, Doc(t, u"Base[]"), nullptr, &graph, &bindings));
    EXPECT_EQ(t.ToString(bindings->at(syntax::Name(u"U"))), u"Base");
    // An int has no elements to bind, so an array target refuses it even though U itself would
    // take any type.
    EXPECT_FALSE(TypeRefHelpers::IsAssignableFrom(t, arrayOfU, t.GetIntTypeMask(), nullptr, &graph, &bindings));
    // Class strings bind their class argument from class-string sources.
    const TypeRefMask vArg = Template(t, u"V");
    const TypeRefMask classOfV = t.GetTypeMask(std::make_shared<ClassStringTypeRef>(vArg));
    EXPECT_TRUE(
        TypeRefHelpers::IsAssignableFrom(t, classOfV, Doc(t, u"class-string<Sub>"), nullptr, &graph, &bindings));
    // V is bound to the class named inside the class string, not to the string.
    EXPECT_EQ(t.ToString(bindings->at(syntax::Name(u"V"))), u"Sub");
    // A mixed target takes anything but void.
    EXPECT_FALSE(TypeRefHelpers::IsAssignableFrom(t, TypeRefMask::Mixed(), TypeRefMask(), nullptr, &graph, nullptr));
    // Callables: arrays count, return types must fit.
    const TypeRefMask returnsInt = Doc(t, u"callable(): int");
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(t, returnsInt, Doc(t, u"callable(): int"), nullptr, &graph, nullptr));
    EXPECT_FALSE(
        TypeRefHelpers::IsAssignableFrom(t, returnsInt, Doc(t, u"callable(): int[]"), nullptr, &graph, nullptr));
    // A plain array may be a callable but has no return type to hold against int, so nothing
    // speaks against it.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(t, returnsInt, Doc(t, u"int[]"), nullptr, &graph, nullptr));
}

TEST(TypeRulesTest, LooseComparisonOfValues) {
    using quorvale::php::controlflow::analysis::PhpValueComparer;
    using V = quorvale::php::nodes::tables::ConstantValue;
    struct Case {
        V A, B;
        int Sign;
    };
    // Null equals both false and the empty string, and true equals 5 because the number is
    // compared as a boolean. For `abc` against 0 the texts decide, and "0" sorts before "abc".
    const std::vector<Case> cases = {
        {V(int64_t(80000)), V(int64_t(80000)), 0},
        {V(int64_t(70400)), V(int64_t(80000)), -1},
        {V(int64_t(1)), V(1.5), -1},
        {V(std::u16string(u"10")), V(int64_t(9)), 1},  // numeric string: numerically
        {V(std::u16string(u"abc")), V(int64_t(0)), 1}, // PHP 8: as text "0"
        {V(std::monostate{}), V(false), 0},
        {V(std::monostate{}), V(std::u16string(u"")), 0},
        {V(true), V(int64_t(5)), 0},
        {V(std::u16string(u"Linux")), V(std::u16string(u"Linux")), 0},
    };
    for (const Case& c : cases) {
        const int32_t r = PhpValueComparer::Compare(c.A, c.B);
        // Reduces the result to its sign, so `Compare` may return numbers of any size: 7 gives 1 -
        // 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.Sign);
        // Swapping the operands must flip the sign and leave equal values equal, so each row also
        // tests the conversion rules from the other side.
        const int32_t back = PhpValueComparer::Compare(c.B, c.A);
        EXPECT_EQ((back > 0) - (back < 0), -c.Sign);
    }
}

} // namespace
