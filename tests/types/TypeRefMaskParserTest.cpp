// PHPDoc type text to masks: the keyword table, names, templates, callables,
// literals, conditional types and the doc-block tag lookups.
#include "TypeRulesTestSupport.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/Alias.h"
#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Literals.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/EmptyStringTypeRef.h"
#include "types/FunctionCallContext.h"
#include "types/LambdaTypeRef.h"
#include "types/PHPDoc.h"
#include "types/PrimitiveTypeRef.h"
#include "types/StringTypeRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace typerules_test;
using namespace typeref_test;
using quorvale::php::controlflow::PHPDoc;
using quorvale::php::controlflow::typeref::CallArgument;
using quorvale::php::controlflow::typeref::FunctionCallContext;

// Kept as a raw bit because Hinted ORs it straight into a mask's Value.
constexpr uint64_t Hint = TypeRefMask::IsHintBit;

// Builds the expected mask for type words that carry the hint flag. Mixed comes back untouched, so
// rows that read as mixed expect no extra bit, while an empty mask, as for void, gains the flag
// and nothing else.
TypeRefMask Hinted(TypeRefMask m) {
    return m.IsMixed() ? m : TypeRefMask(m.Value | Hint);
}

// Every keyword of the table, by what it reads as in a fresh table.
TEST(TypeRefMaskParserTest, TheFiftyFiveKeywords) {
    using Expect = std::function<TypeRefMask(TypeRefContext&)>;
    // Each row pairs words with a builder instead of a finished mask, because a type bit is an
    // index into the table of one context and means nothing without it. The builder runs once per
    // word, on a context made for that word.
    const std::vector<std::pair<std::vector<std::u16string_view>, Expect>> rows = {
        {{u"int", u"integer", u"positive-int", u"int<0, max>", u"int-mask", u"int-mask-of", u"negative-int",
          u"non-negative-int", u"literal-int"},
         [](TypeRefContext& t) { return t.GetIntTypeMask(); }},
        {{u"number", u"numeric"}, [](TypeRefContext& t) { return t.GetNumberTypeMask(); }},
        {{u"string", u"non-empty-string", u"non-empty-lowercase-string", u"lowercase-string", u"non-falsy-string",
          u"truthy-string", u"numeric-string", u"literal-string", u"PHP_EOL"},
         [](TypeRefContext& t) { return t.GetStringTypeMask(); }},
        {{u"empty-string"}, [](TypeRefContext& t) { return t.GetTypeMask(EmptyStringTypeRef::Instance()); }},
        {{u"bool", u"boolean", u"true", u"false"}, [](TypeRefContext& t) { return t.GetBooleanTypeMask(); }},
        {{u"float", u"double"}, [](TypeRefContext& t) { return t.GetDoubleTypeMask(); }},
        {{u"array", u"list", u"non-empty-array", u"non-empty-list"},
         [](TypeRefContext& t) { return t.GetArrayTypeMask(TypeRefMask::Mixed()); }},
        {{u"array-key", u"key-of"}, [](TypeRefContext& t) { return t.GetIntTypeMask() | t.GetStringTypeMask(); }},
        {{u"resource"}, [](TypeRefContext& t) { return t.GetPrimitiveTypeMask(PhpTypeCode::Resource); }},
        {{u"null"}, [](TypeRefContext& t) { return t.GetNullTypeMask(); }},
        {{u"void", u"never", u"none", u"never-return"}, [](TypeRefContext&) { return TypeRefMask(); }},
        {{u"callable", u"callback", u"pure-callable", u"pure-Closure"},
         [](TypeRefContext& t) { return t.GetPrimitiveTypeMask(PhpTypeCode::Callable); }},
        {{u"iterable"},
         [](TypeRefContext& t) {
             // Subclasses are switched on for the Traversable part before the union. Traversable
             // is an interface, so the objects that match it are instances of implementing
             // classes.
             return Class(t, u"Traversable").WithSubclasses(true) | t.GetArrayTypeMask(TypeRefMask::Mixed());
         }},
        {{u"object"}, [](TypeRefContext& t) { return t.GetPrimitiveTypeMask(PhpTypeCode::Object); }},
        {{u"mixed", u"dynamic", u"value-of", u"non-empty-mixed"}, [](TypeRefContext&) { return TypeRefMask::Mixed(); }},
        {{u"callable-string"},
         [](TypeRefContext& t) { return t.GetTypeMask(std::make_shared<CallableStringTypeRef>()); }},
        {{u"class-string"}, [](TypeRefContext& t) { return t.GetTypeMask(std::make_shared<ClassStringTypeRef>()); }},
        {{u"interface-string"},
         [](TypeRefContext& t) { return t.GetTypeMask(std::make_shared<InterfaceStringTypeRef>()); }},
        {{u"trait-string"}, [](TypeRefContext& t) { return t.GetTypeMask(std::make_shared<TraitStringTypeRef>()); }},
        {{u"enum-string"}, [](TypeRefContext& t) { return t.GetTypeMask(std::make_shared<EnumStringTypeRef>()); }},
        {{u"scalar"},
         [](TypeRefContext& t) {
             // Four separate entries joined into one mask. Null and arrays stay out, as PHP does
             // not count them as scalars.
             return t.GetBooleanTypeMask() | t.GetIntTypeMask() | t.GetDoubleTypeMask() | t.GetStringTypeMask();
         }},
    };
    // A set, so a word listed in two rows counts once and the size check after the loop counts
    // distinct words.
    std::set<std::u16string_view> covered;
    for (const auto& [keywords, expect] : rows) {
        for (std::u16string_view keyword : keywords) {
            SCOPED_TRACE(Utf8(keyword));
            covered.insert(keyword);
            // A new context for each word keeps entries registered for an earlier word from
            // shifting the bits of this one.
            TypeRefContext t;
            TypeRefMask mask;
            // Asks the table directly, without the parser in front. That matters for words such as
            // object, which the parser reads by another route and with another result.
            ASSERT_TRUE(PHPDoc::TryGetKnownTypeMask(t, keyword, {}, mask));
            TypeRefContext expected;
            // Masks of two different contexts can be compared here only because both start fresh
            // and serve the same single word.
            EXPECT_EQ(mask, Hinted(expect(expected)));
            EXPECT_TRUE(PHPDoc::IsKnownType(keyword));
        }
    }
    // Checks both directions: 55 distinct words are covered above, the parser lists 55, and each
    // listed word must be covered. A keyword added to the table fails here until it also gets a
    // row.
    const auto keywords = PHPDoc::KnownTypeKeywords();
    EXPECT_EQ(keywords.size(), 55u);
    EXPECT_EQ(covered.size(), 55u);
    for (std::u16string_view keyword : keywords)
        EXPECT_TRUE(covered.count(keyword)) << Utf8(keyword);
    // One word fewer than the keyword list: callback is left out here, although the loop above has
    // shown that IsKnownType accepts it.
    const auto known = PHPDoc::KnownTypes();
    EXPECT_EQ(known.size(), 54u);
    EXPECT_EQ(std::count(known.begin(), known.end(), u"callback"), 0);
}

TEST(TypeRefMaskParserTest, KeywordsAreCaseSensitiveAndMayHaveALeadingBackslash) {
    TypeRefContext t;
    // A word that differs from a keyword only in case becomes a class name, subclasses included,
    // and keeps the case it was written in.
    EXPECT_EQ(Doc(t, u"Int"), Class(t, u"Int").WithSubclasses(true));
    EXPECT_EQ(Doc(t, u"INT"), Class(t, u"INT").WithSubclasses(true));
    // The parser reads the backslash form as the keyword, but IsKnownType below refuses the same
    // text. Code that asks IsKnownType has to pass the bare word.
    EXPECT_EQ(Doc(t, u"\\int"), Hinted(t.GetIntTypeMask()));
    EXPECT_FALSE(PHPDoc::IsKnownType(u"Int"));
    EXPECT_FALSE(PHPDoc::IsKnownType(u"\\int"));
    // The beginning of a keyword is not enough; the whole word has to match.
    EXPECT_FALSE(PHPDoc::IsKnownType(u"in"));
}

TEST(TypeRefMaskParserTest, IntersectionsKeepWhatAMaskCanHold) {
    TypeRefContext t;
    const TypeRefMask integer = Hinted(t.GetIntTypeMask());
    // Types that are neither objects nor arrays: the entries both sides share.
    EXPECT_EQ(Doc(t, u"non-empty-string&literal-string"), Hinted(t.GetStringTypeMask()));
    // The left side holds the entries int and string, the right side only int, so int is what they
    // share.
    EXPECT_EQ(Doc(t, u"(int|string)&int"), integer);
    // With nothing in common the result is the empty mask, not mixed. A negation, by contrast,
    // ends as mixed.
    EXPECT_TRUE(Doc(t, u"int&string").IsVoid());
    // Beside mixed, the other side.
    EXPECT_EQ(Doc(t, u"mixed&int"), integer);
    EXPECT_EQ(Doc(t, u"int&mixed"), integer);
    // Object types have no entry for "both": every member stays, as a union.
    EXPECT_EQ(Doc(t, u"Foo&Bar"), (Class(t, u"Foo") | Class(t, u"Bar")).WithSubclasses(true));
    // An object type on one side is enough to turn the intersection into a union, so int survives
    // next to Foo.
    EXPECT_EQ(Doc(t, u"Foo&int"), Class(t, u"Foo").WithSubclasses(true) | integer);
    // A negation is no set of entries.
    EXPECT_TRUE(Doc(t, u"!null").IsMixed());
}

TEST(TypeRefMaskParserTest, QuotedShapeKeysReadAsTheirValues) {
    TypeRefContext t;
    // After the C++ escapes the parser sees 'it\'s', 'x\\y' and 'a\nb', the last with a real
    // backslash followed by the letter n.
    const TypeRefMask shape = Doc(t, u"array{'it\\'s': int, 'x\\\\y': int, 'a\\nb': int}");
    ASSERT_TRUE(shape.IsSingleType());
    std::vector<std::u16string> keys;
    // The shape is a single type, so the position of its one set bit is the index of the entry in
    // the table of t.
    for (const TypeRefItem& item : t.GetType(std::countr_zero(shape.TypeBits()))->As<ArrayTypeRefWithKeys>()->Items())
        keys.push_back(item.Key);
    // Sorting frees the check from the order in which the shape stores its items.
    std::sort(keys.begin(), keys.end());
    // No escape but of a backslash or a quote: «\n» stays two characters.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"a\\nb", u"it's", u"x\\y"}));
    // Printing escapes again, so the four-character key a\nb comes out with a doubled backslash,
    // which reads back as the same key. The items print in the order a, it, x although the text
    // wrote them as it, x, a.
    EXPECT_EQ(t.ToString(shape, false, false, true), u"array{'a\\\\nb': int, 'it\\'s': int, 'x\\\\y': int}");
    EXPECT_EQ(t.ToString(Doc(t, u"object{'it\\'s': int}"), false, false, true), u"object{'it\\'s': int}");
}

TEST(TypeRefMaskParserTest, StringRefinements) {
    TypeRefContext t;
    const TypeRefMask foo = Doc(t, u"class-string<Foo>");
    // An assertion that stops the test, because countr_zero of an empty mask returns the full bit
    // width, which is not the index of an entry.
    ASSERT_TRUE(foo.IsSingleType());
    const auto* classString = t.GetType(std::countr_zero(foo.TypeBits()))->As<ClassStringTypeRef>();
    ASSERT_NE(classString, nullptr);
    // The class argument is kept as a mask of its own inside the string type, with its bits taken
    // from the same context t.
    EXPECT_EQ(classString->ClassMask(), Class(t, u"Foo").WithSubclasses(true));
    const TypeRefMask plain = Doc(t, u"class-string");
    // Without an argument the type is still a class-string entry, and its inner mask is mixed,
    // meaning no limit on the class.
    EXPECT_TRUE(t.GetType(std::countr_zero(plain.TypeBits()))->As<ClassStringTypeRef>()->ClassMask().IsMixed());
    // Other words ending in -string are strings, not table keywords.
    EXPECT_EQ(Doc(t, u"html-string"), t.GetStringTypeMask());
    EXPECT_FALSE(Doc(t, u"html-string").IsHint());
    // IsKnownType is wider than the keyword table: html-string is none of the 55 words and is
    // accepted all the same.
    EXPECT_TRUE(PHPDoc::IsKnownType(u"html-string"));
    // The hyphen counts: the word has to end in -string, and strings does not.
    EXPECT_FALSE(PHPDoc::IsStringType(u"strings"));
}

TEST(TypeRefMaskParserTest, NamesGoThroughTheNamingContext) {
    TypeRefContext t;
    quorvale::php::syntax::NamingContext naming(Name(u"App\\Models\\"));
    // The alias key combines the name with the kind Type, the kind that class names in PHPDoc are
    // looked up under.
    naming.EnsureAliases()[quorvale::php::syntax::Alias(quorvale::php::syntax::Name(u"Col"),
                                                        quorvale::php::syntax::AliasKind::Type)] =
        quorvale::php::syntax::QualifiedName::Parse(u"Illuminate\\Support\\Collection", true);
    // A plain name without an alias is placed in the current namespace.
    EXPECT_EQ(Doc(t, u"User", nullptr, nullptr, &naming), Class(t, u"App\\Models\\User").WithSubclasses(true));
    // A leading backslash makes the name absolute, so the namespace is not added.
    EXPECT_EQ(Doc(t, u"\\User", nullptr, nullptr, &naming), Class(t, u"User").WithSubclasses(true));
    // The alias is tried before the namespace; otherwise the result would be App\Models\Col.
    EXPECT_EQ(Doc(t, u"Col", nullptr, nullptr, &naming),
              Class(t, u"Illuminate\\Support\\Collection").WithSubclasses(true));
    // A keyword in another case is a name of its own, never one of the namespace.
    EXPECT_EQ(Doc(t, u"Int", nullptr, nullptr, &naming), Class(t, u"Int").WithSubclasses(true));
    EXPECT_EQ(Doc(t, u"NULL", nullptr, nullptr, &naming), Class(t, u"NULL").WithSubclasses(true));
    // With a capital A this is not the array keyword but a generic class of that name, and it too
    // stays out of the namespace.
    const TypeRefMask generic = Doc(t, u"Array<int>", nullptr, nullptr, &naming);
    EXPECT_EQ(t.ToString(generic, false, false, true, 0, nullptr, 2), u"Array<int>");
    // The flag sits on the element type only; the array mask around it is expected without it. The
    // string[] form below behaves the same way.
    EXPECT_EQ(Doc(t, u"array<int>", nullptr, nullptr, &naming), t.GetArrayTypeMask(Hinted(t.GetIntTypeMask())));
    // The question mark adds the null entry to the mask of the type that follows it.
    EXPECT_EQ(Doc(t, u"?int"), Hinted(t.GetIntTypeMask()) | t.GetNullTypeMask());
    EXPECT_EQ(Doc(t, u"int|string"), Hinted(t.GetIntTypeMask() | t.GetStringTypeMask()));
    EXPECT_EQ(Doc(t, u"string[]"), t.GetArrayTypeMask(Hinted(t.GetStringTypeMask())));
    // "object" reaches the object form of the factory, not the keyword table.
    EXPECT_EQ(Doc(t, u"object"), t.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true));
    EXPECT_EQ(Doc(t, u"object{}"), t.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true));
    EXPECT_EQ(t.ToString(Doc(t, u"array{id: int, tags: string[]}"), false, false, true),
              u"array{id: int, tags: string[]}");
    EXPECT_EQ(t.ToString(Doc(t, u"object{id: int}"), false, false, true), u"object{id: int}");
    // A union with mixed keeps its members and the explicit mixed entry.
    const TypeRefMask withMixed = Doc(t, u"int|mixed");
    // The two questions differ. The mask alone does not say mixed, as it still lists separate
    // entries; only the context, which knows what the entries are, finds the mixed one among them.
    EXPECT_FALSE(withMixed.IsMixed());
    EXPECT_TRUE(t.IsMixed(withMixed));
    EXPECT_TRUE(t.IsInteger(withMixed));
    // Empty text is valid input and gives the empty mask, while the null argument in the next
    // check throws.
    EXPECT_EQ(Doc(t, u""), TypeRefMask());
    EXPECT_THROW(TypeRefMaskParser::GetTypeMask(t, u"int", nullptr, nullptr), quorvale::ArgumentNullException);
}

// Answers its template T by reading "T|int" again: a binding that needs itself.
class SelfReferringTemplate final : public ITypeContext {
public:
    TypeRefMask GetSelfTypeRef(TypeRefContext&) const override { return TypeRefMask::Mixed(); }
    TypeRefMask GetParentTypeRef(TypeRefContext&) const override { return TypeRefMask(); }
    // Returning false tells the parser that the name is no template of this context, and the name
    // is then read as a class.
    bool TryGetTypeArgument(TypeRefContext& t, const quorvale::php::syntax::Name& name, const ICallSiteContext*,
                            TypeRefMask& mask) const override {
        if (name.View() != u"T")
            return false;
        // Counted before the nested read, so a second entry would show up even if it never
        // returned.
        ++Calls;
        // Passes this same object and the same t, so the nested read of T meets the binding that
        // is still being resolved.
        mask = Doc(t, u"T", this);
        return true;
    }
    // Mutable because TryGetTypeArgument is const.
    mutable int Calls = 0;
};

TEST(TypeRefMaskParserTest, ATemplateBoundToItselfIsMixed) {
    TypeRefContext t;
    SelfReferringTemplate context;
    // The outer read asks the context for T, the context reads T again, and this inner read gives
    // mixed instead of asking once more. The mixed mask then travels back as the binding.
    EXPECT_TRUE(Doc(t, u"T", &context).IsMixed());
    // Exactly one call shows that the inner read stopped before it reached the context; without
    // that stop the two would call each other without end.
    EXPECT_EQ(context.Calls, 1);
    // Another name is not a template of this context: a class.
    EXPECT_EQ(Doc(t, u"U", &context), Class(t, u"U").WithSubclasses(true));
}

TEST(TypeRefMaskParserTest, CallableForms) {
    TypeRefContext t;
    // Without a signature, or with an empty one: the plain forms.
    const TypeRefMask callable = t.GetPrimitiveTypeMask(PhpTypeCode::Callable);
    // The expected mask is not wrapped in Hinted, unlike the callable row of the keyword test.
    EXPECT_EQ(Doc(t, u"callable"), callable);
    EXPECT_EQ(Doc(t, u"callable()"), callable);
    EXPECT_EQ(Doc(t, u"pure-callable"), callable);
    // Closure is expected without subclasses, unlike other class names here; PHP declares the
    // class final.
    EXPECT_EQ(Doc(t, u"Closure"), Class(t, u"Closure"));
    EXPECT_EQ(Doc(t, u"\\Closure()"), Class(t, u"Closure"));
    for (std::u16string_view text : {u"callable(int $a, string): bool", u"Closure(int): void"}) {
        SCOPED_TRACE(Utf8(text));
        const TypeRefMask lambda = Doc(t, text);
        ASSERT_TRUE(lambda.IsSingleType());
        EXPECT_TRUE(t.IsLambda(lambda));
        EXPECT_NE(t.GetType(std::countr_zero(lambda.TypeBits()))->As<LambdaTypeRef>(), nullptr);
    }
    // The printed form adds outer parentheses and drops the space after the comma. A parameter
    // written without a name stays without one.
    EXPECT_EQ(t.ToString(Doc(t, u"callable(int $a, string): bool"), false, false, true),
              u"(callable(int $a,string):bool)");
}

TEST(TypeRefMaskParserTest, Literals) {
    // None of the expected masks is hinted: a literal gives the bare type of its value. A lone
    // minus, or one before something that is no number, gives mixed.
    const std::vector<std::pair<std::u16string_view, std::function<TypeRefMask(TypeRefContext&)>>> rows = {
        {u"''", [](TypeRefContext& t) { return t.GetTypeMask(EmptyStringTypeRef::Instance()); }},
        {u"'abc'", [](TypeRefContext& t) { return t.GetStringTypeMask(); }},
        {u"\"x\"", [](TypeRefContext& t) { return t.GetStringTypeMask(); }},
        {u"1.5", [](TypeRefContext& t) { return t.GetDoubleTypeMask(); }},
        {u"42", [](TypeRefContext& t) { return t.GetIntTypeMask(); }},
        // A minus sign keeps the number's type.
        {u"-1", [](TypeRefContext& t) { return t.GetIntTypeMask(); }},
        {u"-0.5", [](TypeRefContext& t) { return t.GetDoubleTypeMask(); }},
        {u"-", [](TypeRefContext&) { return TypeRefMask::Mixed(); }},
        {u"-x", [](TypeRefContext&) { return TypeRefMask::Mixed(); }},
    };
    for (const auto& [text, expect] : rows) {
        SCOPED_TRACE(Utf8(text));
        TypeRefContext t, expected;
        const quorvale::php::controlflow::typeref::TypeNameParserData data{
            &t, &quorvale::php::controlflow::typeref::TypeContextExtensions::EmptyGlobal()};
        // The span is the same for each row, whatever the length of the text, so the type has to
        // come from the text argument.
        EXPECT_EQ(TypeRefMaskParser::Instance().Literal(&data, quorvale::php::syntax::Span(0, 1), text),
                  expect(expected));
    }
    // As the parser hands them over: in a union of literals.
    TypeRefContext t;
    // Only the type of a literal is kept, not its value, so 1 and 2 fall together into one int
    // entry.
    EXPECT_EQ(Doc(t, u"1|2"), t.GetIntTypeMask());
    EXPECT_EQ(Doc(t, u"0|1|-1"), t.GetIntTypeMask());
    // The empty string has an entry of its own and does not merge into string.
    EXPECT_EQ(Doc(t, u"'a'|''"), t.GetStringTypeMask() | t.GetTypeMask(EmptyStringTypeRef::Instance()));
}

class ConditionFixture : public ::testing::Test {
protected:
    ConditionFixture() {
        tables_ = std::make_shared<quorvale::php::testing::FakeTables>();
        auto& owner = tables_->Add(u"Owner");
        auto& run = owner.AddMethod(u"run");
        // The order matters: a condition names a parameter, and its position here picks the call
        // argument, 0 for mode and 1 for value.
        run.ParamNames = {u"mode", u"value"};
        // Shares ownership with the Owner type while pointing at its method, so the method cannot
        // outlive the object that contains it.
        method_ = std::shared_ptr<const quorvale::php::testing::FakeMethod>(tables_->Type(u"Owner"), &run);
    }
    // An empty version leaves the call without an environment, which is how a test gets a call
    // whose PHP version is unknown. The call receives the address of caller, so that context has
    // to outlive it.
    std::unique_ptr<FunctionCallContext> Call(TypeRefContext& caller, std::u16string_view version) {
        auto call = std::make_unique<FunctionCallContext>(method_, tables_, nullptr, nullptr,
                                                          std::vector<CallArgument>{}, &caller);
        if (!version.empty())
            call->SetEnvironment(std::make_shared<FakeEnvironment>(version));
        return call;
    }
    std::shared_ptr<quorvale::php::testing::FakeTables> tables_;
    std::shared_ptr<const quorvale::php::testing::FakeMethod> method_;
};

TEST_F(ConditionFixture, VersionConditionsPickTheirBranch) {
    const std::u16string_view text = u"(PHP_VERSION_ID >= 80000 ? int : string)";
    TypeRefContext t;
    // PHP_VERSION_ID is major * 10000 + minor * 100 + release, so 8.0 gives 80000 and meets the
    // bound exactly, while 7.4 gives 70400 and takes the string branch. The temporary call lives
    // until the end of the statement, so the raw pointer stays valid throughout the read.
    EXPECT_EQ(Doc(t, text, nullptr, Call(t, u"8.0").get()), Hinted(t.GetIntTypeMask()));
    EXPECT_EQ(Doc(t, text, nullptr, Call(t, u"7.4").get()), Hinted(t.GetStringTypeMask()));
    EXPECT_EQ(Doc(t, u"(PHP_MAJOR_VERSION == 8 ? int : string)", nullptr, Call(t, u"8.2").get()),
              Hinted(t.GetIntTypeMask()));
    // An undeclared constant, or no call at all, leaves both branches.
    const TypeRefMask both = Hinted(t.GetIntTypeMask() | t.GetStringTypeMask());
    EXPECT_EQ(Doc(t, u"(NO_SUCH_CONSTANT >= 80000 ? int : string)", nullptr, Call(t, u"8.0").get()), both);
    EXPECT_EQ(Doc(t, text, nullptr, Call(t, u"").get()), both);
    EXPECT_EQ(Doc(t, text), both);
}

// run($mode, $value): conditions on a parameter read the argument of the call,
// its type for "is" and its value as written for comparisons.
TEST_F(ConditionFixture, ParameterConditionsReadTheArguments) {
    namespace ast = quorvale::php::syntax::ast;
    // The call arguments hold pointers to these two literals, so they are declared before the
    // calls and live as long as the test.
    ast::LongIntLiteral five(quorvale::php::syntax::Span(0, 1), 5, 0);
    ast::StringLiteral::Utf8StringLiteral text(quorvale::php::syntax::Span(0, 3), u"raw");
    // The argument masks are bits of this table, while each row below reads into a context of its
    // own. An "is" condition therefore has to work across two tables.
    TypeRefContext caller;
    auto call = [&](std::vector<CallArgument> arguments) {
        return std::make_unique<FunctionCallContext>(method_, tables_, nullptr, nullptr, std::move(arguments), &caller);
    };
    const auto withLiterals = call({{caller.GetIntTypeMask(), 0, &five}, {caller.GetStringTypeMask(), 0, &text}});
    // Same types as above but no expressions, which separates what a condition learns from the
    // type from what it learns from the written value.
    const auto withoutExpressions = call({{caller.GetIntTypeMask(), 0}, {caller.GetStringTypeMask(), 0}});
    const auto mixedArgument =
        call({{TypeRefMask::Mixed(), 0}, {caller.GetIntTypeMask() | caller.GetStringTypeMask(), 0}});
    // Holds a plain pointer; the three calls above own the objects and stay alive throughout the
    // loop.
    struct Row {
        std::u16string_view Text;
        const FunctionCallContext* Call;
        std::u16string_view Expected;
    };
    // In the literal calls $mode is 5 and $value is 'raw', so 5 > 3 picks int and 5 == 4 picks
    // string. The "is" rows work without expressions because the argument mask is enough. In the
    // last row even a mixed argument decides, since whatever it holds fits mixed.
    const std::vector<Row> rows = {
        {u"($mode > 3 ? int : string)", withLiterals.get(), u"int"},
        {u"($mode == 4 ? int : string)", withLiterals.get(), u"string"},
        {u"($mode <= 5 ? int : string)", withLiterals.get(), u"int"},
        {u"($value == 'raw' ? int : string)", withLiterals.get(), u"int"},
        // Compared as PHP compares: the number 5 with the text "5".
        {u"($mode == '5' ? int : string)", withLiterals.get(), u"int"},
        // No argument expression, or no such parameter: both branches.
        {u"($mode > 3 ? int : string)", withoutExpressions.get(), u"int|string"},
        {u"($other > 3 ? int : string)", withLiterals.get(), u"int|string"},
        {u"($mode is int ? int : string)", withoutExpressions.get(), u"int"},
        {u"($value is int ? int : string)", withoutExpressions.get(), u"string"},
        // Some of the argument's types fit, some do not; a mixed argument
        // tells nothing.
        {u"($value is int ? int : string)", mixedArgument.get(), u"int|string"},
        {u"($mode is int ? int : string)", mixedArgument.get(), u"int|string"},
        {u"($mode is mixed ? int : string)", mixedArgument.get(), u"int"},
    };
    for (const Row& row : rows) {
        TypeRefContext t;
        // Compared as printed text, so one expected string serves a row without building a mask in
        // its context.
        EXPECT_EQ(Utf8(t.ToString(Doc(t, row.Text, nullptr, row.Call))), Utf8(row.Expected)) << Utf8(row.Text);
    }
}

TEST(TypeRefMaskParserTest, ValuesAndOperations) {
    using quorvale::php::nodes::tables::ConstantValue;
    ConstantValue v;
    // The return value is checked first because a default-constructed v already has index 0, so
    // the index alone would prove nothing.
    EXPECT_TRUE(TypeRefMaskParser::TryParseValue(u"NULL", v) && v.index() == 0);
    // Constant names match in any of these cases, unlike type keywords. If the parse fails, &&
    // keeps std::get from reading a value of another kind.
    EXPECT_TRUE(TypeRefMaskParser::TryParseValue(u"False", v) && std::get<bool>(v) == false);
    // Surrounding blanks are ignored and the sign belongs to the number.
    EXPECT_TRUE(TypeRefMaskParser::TryParseValue(u" -12 ", v) && std::get<int64_t>(v) == -12);
    EXPECT_TRUE(TypeRefMaskParser::TryParseValue(u"'ab'", v) && std::get<std::u16string>(v) == u"ab");
    // A single quote character cannot serve as both the opening and the closing one.
    EXPECT_FALSE(TypeRefMaskParser::TryParseValue(u"'", v));
    EXPECT_FALSE(TypeRefMaskParser::TryParseValue(u"1.5", v));
    // The second argument is the outcome of a comparison, where 0 means equal: <= then holds and
    // != does not. An operator it does not handle gives no answer, which differs from false.
    EXPECT_EQ(TypeRefMaskParser::ResolveOperation(u"<=", 0), true);
    EXPECT_EQ(TypeRefMaskParser::ResolveOperation(u"!=", 0), false);
    EXPECT_EQ(TypeRefMaskParser::ResolveOperation(u"<>", 0), std::nullopt);
}

TEST(TypeRefMaskParserTest, TemplateNamesCandidates) {
    // A candidate starts with T and has no namespace part. A leading backslash does no harm, so
    // \TKey passes, whereas A\T fails although its last part is T.
    EXPECT_TRUE(TypeRefMaskParser::CanBeTemplateTypeName(Name(u"TValue")));
    EXPECT_TRUE(
        TypeRefMaskParser::CanBeTemplateTypeName(quorvale::php::syntax::QualifiedName::Parse(u"\\TKey", false)));
    EXPECT_FALSE(
        TypeRefMaskParser::CanBeTemplateTypeName(quorvale::php::syntax::QualifiedName::Parse(u"\\Key", false)));
    EXPECT_FALSE(TypeRefMaskParser::CanBeTemplateTypeName(Name(u"A\\T")));
    EXPECT_FALSE(TypeRefMaskParser::CanBeTemplateTypeName(Name(u"static")));
}

TEST(TypeRefMaskParserTest, ParamTagsPreferTheToolVariant) {
    using quorvale::php::doccomments::DocBlock;
    // Turns a missing tag into text, so a failed lookup shows up as an unequal string and not as a
    // null dereference.
    auto tagType = [](const quorvale::php::doccomments::ParamTag* tag) {
        return tag ? std::u16string(tag->TypeName().View()) : std::u16string(u"<none>");
    };
    // The same two tags in both orders: the winner is chosen by the kind of tag, not by which
    // comes first.
    for (std::u16string_view text : {u"/**\n * @param int $x\n * @phpstan-param positive-int $x\n */",
                                     u"/**\n * @phpstan-param positive-int $x\n * @param int $x\n */"}) {
        DocBlock block(quorvale::php::syntax::Span(0, static_cast<int32_t>(text.size())), text);
        EXPECT_EQ(tagType(PHPDoc::GetParamTag(&block, 0, u"x")), u"positive-int");
    }
    const std::u16string_view byPosition = u"/**\n * @param int\n * @param string\n */";
    DocBlock block(quorvale::php::syntax::Span(0, static_cast<int32_t>(byPosition.size())), byPosition);
    // These tags name no variable, so the index decides: index 1 is the second tag, whatever name
    // is asked for. Index 2 is past the end and finds nothing.
    EXPECT_EQ(tagType(PHPDoc::GetParamTag(&block, 1, u"y")), u"string");
    EXPECT_EQ(tagType(PHPDoc::GetParamTag(&block, 2, u"y")), u"<none>");
    EXPECT_EQ(PHPDoc::GetParamTag(nullptr, 0, u"x"), nullptr);
    const std::u16string_view vars = u"/** @var int $a\n * @var string $b */";
    DocBlock varBlock(quorvale::php::syntax::Span(0, static_cast<int32_t>(vars.size())), vars);
    // The name is passed without its dollar sign. The lookup has to go past the first tag, which
    // belongs to $a.
    ASSERT_NE(PHPDoc::GetVarTag(&varBlock, u"b"), nullptr);
    EXPECT_EQ(PHPDoc::GetVarTag(&varBlock, u"b")->TypeName().View(), u"string");
    // With both tags naming a variable, an empty name matches neither, and there is no fallback to
    // the first tag.
    EXPECT_EQ(PHPDoc::GetVarTag(&varBlock, u""), nullptr);
}

} // namespace
