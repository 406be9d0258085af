/*
 * Checks how PHPDoc type text becomes type references and how such text is split and searched.
 * Most cases go text to reference to a short description string, so that one table row states a
 * whole tree. Further tests pin down the source spans, the translation of names through a naming
 * context, the splitting of unions, and a visitor that feeds the members of a reference to a
 * factory. References are made in an arena, which has to outlive their use.
 */
#include "phpdoc/TypeRefFactory.h"
#include "phpdoc/TypeNameParser.h"
#include "phpdoc/TypeRefVisitor.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace ast = quorvale::php::syntax::ast;
using Primitive = ast::PrimitiveTypeRef::PrimitiveType;

// A compact text of the reference: P:int, R:self, C:Foo, T:A\Foo, ?(...), U(...), I(...).
std::string Describe(const ast::TypeRef* t) {
    // A null reference gets its own text, so that a row can expect "no type" just like any other
    // result.
    if (!t)
        return "<null>";
    if (auto* p = dynamic_cast<const ast::PrimitiveTypeRef*>(t))
        return "P:" + Utf16ToUtf8(p->SimpleName().View());
    if (auto* r = dynamic_cast<const ast::ReservedTypeRef*>(t))
        return "R:" + Utf16ToUtf8(r->Name().View());
    if (auto* c = dynamic_cast<const ast::ClassTypeRef*>(t))
        return "C:" + std::string(c->ClassName().IsFullyQualifiedName() ? "\\" : "") +
               Utf16ToUtf8(c->ClassName().ToString());
    if (auto* tr = dynamic_cast<const ast::TranslatedTypeRef*>(t))
        return "T:" + Utf16ToUtf8(tr->ClassName().ToString());
    // The target is described by the same function, so ?int comes out as ?(P:int) and nesting
    // shows as nested brackets.
    if (auto* n = dynamic_cast<const ast::NullableTypeRef*>(t))
        return "?(" + Describe(n->TargetType()) + ")";
    if (auto* m = dynamic_cast<const ast::MultipleTypeRef*>(t)) {
        // The members are read through the common base, and the second cast only chooses the
        // letter: an intersection gives I, every other multiple reference gives U.
        std::string out = dynamic_cast<const ast::IntersectionTypeRef*>(t) ? "I(" : "U(";
        for (size_t i = 0; i < m->MultipleTypes().size(); ++i)
            out += (i ? "," : "") + Describe(m->MultipleTypes()[i]);
        return out + ")";
    }
    // A kind of reference not handled above shows as a bare question mark, without brackets, which
    // keeps it apart from a nullable.
    return "?";
}

// Returns text and not the reference, because the arena that holds the reference ends with this
// function. The span covers the whole text, counted in UTF-16 units and not in the bytes of the
// argument.
std::string FromString(std::string_view text, const quorvale::php::syntax::NamingContext* context = nullptr) {
    ast::NodeArena arena;
    const auto text16 = Utf8ToUtf16(text);
    return Describe(TypeRefFactory::FromString(arena, Span(0, static_cast<int32_t>(text16.size())), text16, context));
}

TEST(TypeRefFactoryTest, TypeReferences) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Mixed separators give one flat list and no nested tree. In the two mixed rows the last
    // separator decides the kind: A&B|C is a union and A|B&C an intersection. A leading backslash
    // turns a keyword into a class name, so int is primitive but \int is a class.
    const Case cases[] = {
        {"Int", "P:int"},
        {"\\int", "C:\\int"},
        {"self", "R:self"},
        {"\\self", "C:\\self"},
        {"Foo\\Bar", "C:Foo\\Bar"},
        {"class-string<Foo>", "P:string"},
        {"array<int>", "P:array"},
        {"int[]", "P:array"},
        {"A|B|C", "U(C:A,C:B,C:C)"},
        {"A&B|C", "U(C:A,C:B,C:C)"},
        {"A|B&C", "I(C:A,C:B,C:C)"},
        {"?int", "?(P:int)"},
        {"'a'|1|Foo::BAR", "U(P:string,P:int,P:mixed)"},
        {"-1|1.5|-0.5|'-1'", "U(P:int,P:float,P:float,P:string)"},
        {"Foo::*_SCHEMA|-1", "U(P:mixed,P:int)"},
        {"callable(int): void", "P:callable"},
        {"", "<null>"},
        // Dashed keywords are known by their whole name, never by their last part.
        {"array-key", "U(P:int,P:string)"},
        {"key-of<T>", "P:mixed"},
        {"value-of<T>", "P:mixed"},
        {"positive-int", "P:int"},
        {"non-empty-array<int>", "P:array"},
        {"non-empty-string", "P:string"},
        {"some-unknown-thing", "P:mixed"},
        // Undashed pseudo-types name no class; other names stay classes.
        {"list<int>", "P:array"},
        {"scalar", "P:mixed"},
        {"resource", "P:mixed"},
        {"boolean", "P:bool"},
        {"Collection", "C:Collection"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromString(c.text), c.expected) << c.text;
}

TEST(TypeRefFactoryTest, SpansAndTranslation) {
    ast::NodeArena arena;
    // The span starts at 100 to show that positions are offsets into the document and not into the
    // text. The question mark takes 100 with length 1, and int follows at 101 with length 3.
    auto* nullable =
        dynamic_cast<ast::NullableTypeRef*>(TypeRefFactory::FromString(arena, Span(100, 4), u"?int", nullptr));
    ASSERT_NE(nullable, nullptr);
    EXPECT_EQ(nullable->Span(), Span(100, 1));
    EXPECT_EQ(nullable->TargetType()->Span(), Span(101, 3));

    const std::u16string_view parts[] = {u"App"};
    quorvale::php::syntax::NamingContext context(
        quorvale::php::syntax::QualifiedName(std::span<const std::u16string_view>(parts), false, true));
    // The same name without a context stays a plain class reference. With the namespace App as
    // context it becomes a translated one, whose name is App\Foo.
    const auto translated = FromString("Foo", &context);
    EXPECT_EQ(translated, "T:App\\Foo");
}

TEST(TypeNameParserTest, SplitAndContains) {
    // Joins the parts with single spaces, so one string shows both their number and their order.
    auto split = [](std::u16string_view text) {
        std::string out;
        for (const auto& part : TypeNameParser::Split(text))
            out += (out.empty() ? "" : " ") + Utf16ToUtf8(part);
        return out;
    };
    EXPECT_EQ(split(u"Foo<int>|Bar"), "Foo<int> Bar");
    EXPECT_EQ(split(u"A&B"), "A B");
    EXPECT_EQ(split(u"Foo"), "Foo");
    // The bar inside the angle brackets does not split, so this gives two parts and not three.
    EXPECT_EQ(split(u"Foo<A|B>|Bar"), "Foo<A|B> Bar");
    EXPECT_EQ(split(u"?Foo|Bar[]"), "?Foo Bar[]");
    EXPECT_EQ(split(u""), "");

    // The search looks at whole members: a nullable mark or a branch of a conditional type still
    // counts, while a generic argument, an array element, other letter case or a longer word does
    // not.
    EXPECT_TRUE(TypeNameParser::Contains(u"void|null", u"void"));
    EXPECT_TRUE(TypeNameParser::Contains(u"?void", u"void"));
    EXPECT_TRUE(TypeNameParser::Contains(u"($x is int ? void : int)", u"void"));
    EXPECT_FALSE(TypeNameParser::Contains(u"Foo<void>", u"void"));
    EXPECT_FALSE(TypeNameParser::Contains(u"void[]", u"void"));
    EXPECT_FALSE(TypeNameParser::Contains(u"Void", u"void"));
    EXPECT_FALSE(TypeNameParser::Contains(u"voidable", u"void"));
}

TEST(TypeRefVisitorTest, FeedsDeclaredTypesThroughAFactory) {
    ast::NodeArena arena;
    auto* type = TypeRefFactory::FromString(arena, Span(0, 12), u"int|?Foo|\\A", nullptr);
    // Rebuild the text through the split factory: three members.
    TypeNameParser::Found found;
    // The same result object serves all three searches. The last one expects false after two that
    // gave true, so each run has to set the value anew.
    ASSERT_TRUE((TypeRefVisitor<TypeNameParser::Found, std::u16string_view>::Parse(
        type, TypeNameParser::TypeNameContainsHelper::Instance(), u"\\A", found)));
    EXPECT_TRUE(found.Value);
    ASSERT_TRUE((TypeRefVisitor<TypeNameParser::Found, std::u16string_view>::Parse(
        type, TypeNameParser::TypeNameContainsHelper::Instance(), u"Foo", found)));
    EXPECT_TRUE(found.Value);
    ASSERT_TRUE((TypeRefVisitor<TypeNameParser::Found, std::u16string_view>::Parse(
        type, TypeNameParser::TypeNameContainsHelper::Instance(), u"string", found)));
    EXPECT_FALSE(found.Value);
    // Without a type there is nothing to feed to the factory, and the call reports that by
    // returning false.
    EXPECT_FALSE((TypeRefVisitor<TypeNameParser::Found, std::u16string_view>::Parse(
        nullptr, TypeNameParser::TypeNameContainsHelper::Instance(), u"x", found)));
}

} // namespace
