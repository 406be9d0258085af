/*
 * Checks the type table and the masks that index it. Bit k of a mask stands for entry k of one
 * TypeRefContext, so the order in which a test first asks for types fixes their bits, and a mask
 * fits another table only after AddToContext has imported it. The tests build small tables and
 * compare answers with unions of the masks they got back. Mixed exists both as a mask of its own
 * and as an explicit entry, and several checks turn on which of the two a call gives. The last
 * test turns syntax nodes into masks, with FakeTypeContext answering for self and parent.
 */
#include "TypeRefTestSupport.h"

#include "text/Exceptions.h"
#include "types/TypeRefContextExtensions.h"

#include <gtest/gtest.h>

namespace {

using namespace typeref_test;

TEST(TypeRefContextTest, KindTestsAnswerFromTheKindMasks) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask(), f = t.GetDoubleTypeMask(), s = t.GetStringTypeMask();
    const TypeRefMask b = t.GetBooleanTypeMask(), n = t.GetNullTypeMask();
    const TypeRefMask empty = t.GetTypeMask(EmptyStringTypeRef::Instance());
    const TypeRefMask classString = t.GetTypeMask(std::make_shared<ClassStringTypeRef>());
    const TypeRefMask resource = t.GetPrimitiveTypeMask(PhpTypeCode::Resource);
    const TypeRefMask array = t.GetPrimitiveTypeMask(PhpTypeCode::Array);
    const TypeRefMask object = t.GetPrimitiveTypeMask(PhpTypeCode::Object);
    const TypeRefMask foo = Class(t, u"Foo");
    const TypeRefMask shape = ObjectShape(t, {{u"id", i}});
    const TypeRefMask lambda = Lambda(t, {}, i);
    const TypeRefMask tmpl = Template(t, u"T");
    const TypeRefMask explicitMixed = t.GetPrimitiveTypeMask(PhpTypeCode::Mixed);

    // Each shared primitive is found again, not appended twice.
    EXPECT_EQ(t.GetIntTypeMask(), i);
    EXPECT_EQ(t.GetPrimitiveTypeMask(PhpTypeCode::Array), array);
    // The fifteen masks above are fifteen entries. The int inside the shape and the lambda, and
    // the repeated lookups, add none.
    EXPECT_EQ(t.Count(), 15);

    EXPECT_EQ(t.StringsMask(), s | empty | classString);
    EXPECT_EQ(t.SimpleStringMask(), s); // by identity: the empty string is not the plain string
    // A closure counts as an object. So do the bare object and the object shape, and those two are
    // primitives as well in the next check.
    EXPECT_EQ(t.ObjectsMask(), object | foo | shape | lambda);
    EXPECT_EQ(t.PrimitivesMask(),
              i | f | s | b | n | empty | classString | resource | array | object | shape | explicitMixed);
    EXPECT_EQ(t.CallablesMask(), lambda);
    EXPECT_EQ(t.TypeArgumentsMask(), tmpl);
    EXPECT_EQ(t.IsNullableMask(), t.ObjectsMask() | array | t.StringsMask() | lambda | n | resource);
    EXPECT_EQ(t.IsArrayKeyMask(), t.StringsMask() | b | i | f | resource);

    EXPECT_TRUE(t.IsAnObject(object));
    EXPECT_TRUE(t.IsAnObject(shape));
    // The object keyword and the shape pass above, while a named class and a closure do not.
    EXPECT_FALSE(t.IsAnObject(foo | lambda));
    EXPECT_TRUE(t.IsNumber(f));
    EXPECT_TRUE(t.IsNumberOrBool(b));
    EXPECT_FALSE(t.IsNumber(s | n));
    EXPECT_TRUE(t.IsMixed(explicitMixed | i));
    EXPECT_FALSE(t.IsMixed(i));
    EXPECT_EQ(t.WithoutNull(n | i), i);
    EXPECT_EQ(t.GetObjectsFromMask(foo | i), foo);

    // Mixed: known to be anything, known to be nothing in particular.
    const TypeRefMask mixed = TypeRefMask::Mixed();
    EXPECT_FALSE(t.IsInteger(mixed));
    EXPECT_FALSE(t.IsDouble(mixed));
    EXPECT_FALSE(t.IsNull(mixed));
    EXPECT_TRUE(t.IsMixed(mixed));
    EXPECT_TRUE(t.IsString(mixed));
    EXPECT_TRUE(t.IsObject(mixed));
    EXPECT_EQ(t.GetObjectsFromMask(mixed), TypeRefMask());
    EXPECT_EQ(t.WithoutNull(mixed), mixed);
    TypeRefMask selected;
    // The overloads with a second argument say no for mixed. Afterwards selected is void in the
    // object case but holds every string entry of the table in the string case.
    EXPECT_FALSE(t.IsObject(mixed, selected));
    EXPECT_EQ(selected, TypeRefMask());
    EXPECT_FALSE(t.IsString(mixed, selected));
    EXPECT_EQ(selected, t.StringsMask());
    EXPECT_TRUE(t.GetTypes(mixed).Empty());

    TypeRefContext fresh;
    // Without string or object entries the same mask is neither, though t said yes to both; being
    // mixed does not depend on the entries.
    EXPECT_FALSE(fresh.IsString(mixed));
    EXPECT_FALSE(fresh.IsObject(mixed));
    EXPECT_TRUE(fresh.IsMixed(mixed));
}

TEST(TypeRefContextTest, AFullTableDegradesNewTypesToMixed) {
    TypeRefContext t;
    std::vector<TypeRefMask> masks;
    // Makes 62 distinct names from a running letter and a block letter: k = 0 gives CAa, k = 26
    // gives CAb and k = 61 gives CJc, as 61 % 26 is 9 and 61 / 26 is 2.
    for (int k = 0; k < 62; ++k)
        masks.push_back(Class(t, u"C" + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) +
                                     std::u16string(1, static_cast<char16_t>(u'a' + k / 26))));
    EXPECT_EQ(t.Count(), 62);
    EXPECT_EQ(masks.back(), TypeRefMask::FromIndex(61));
    // With indexes 0 to 61 taken, nothing can be appended, not even a shared primitive. Calls that
    // return a mask give mixed; the one that returns an index gives -1.
    EXPECT_TRUE(Class(t, u"Another").IsMixed());
    EXPECT_TRUE(t.GetIntTypeMask().IsMixed());
    EXPECT_EQ(t.AddToContext(t.CreateClassTypeRef(Name(u"Another"))), -1);
    // Existing entries are still found and still render.
    EXPECT_EQ(Class(t, u"CAa"), masks.front());
    EXPECT_EQ(t.ToString(masks[0] | masks[61]), u"CAa|CJc");
    EXPECT_THROW(t.GetType(62), quorvale::ArgumentOutOfRangeException);
}

TEST(TypeRefContextTest, EnumeratingPastTheEntriesFailsNamingIndex) {
    TypeRefContext t;
    const TypeRefMask foo = Class(t, u"Foo");
    std::vector<std::u16string> names;
    for (const ITypeRef& r : t.GetTypes(foo | TypeRefMask::FromIndex(0)))
        names.push_back(r.QualifiedName().ToString());
    EXPECT_EQ(names, std::vector<std::u16string>{u"Foo"});
    EXPECT_TRUE(t.GetTypes(foo).Any(Name(u"FOO")));
    EXPECT_FALSE(t.GetTypes(foo).Any(Name(u"Bar")));
    EXPECT_EQ(t.GetTypes(foo).Select([](const ITypeRef& r) { return r.TypeCode(); }),
              std::vector<PhpTypeCode>{PhpTypeCode::Object});
    // A try block instead of EXPECT_THROW, since the name of the argument is checked too. The
    // table has one entry, so bit 3 names nothing in it.
    try {
        for (const ITypeRef& r : t.GetTypes(TypeRefMask::FromIndex(3)))
            (void)r;
        FAIL() << "no error";
    } catch (const quorvale::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "index");
    }
}

TEST(TypeRefContextTest, PlainNameFindsTheGenericEntryButNotTheReverse) {
    TypeRefContext t;
    const TypeRefMask fooOfInt = Generic(t, u"Foo", {t.GetIntTypeMask()});
    // The lookup asks whether the type sought equals one already held, and a plain class equals a
    // generic class of its name, ignoring case. In the table u below the generic one is sought,
    // finds no match and gets its own entry.
    EXPECT_EQ(Class(t, u"foo"), fooOfInt);
    TypeRefContext u;
    const TypeRefMask plain = Class(u, u"Foo");
    EXPECT_NE(Generic(u, u"Foo", {u.GetIntTypeMask()}), plain);

    // The same holds across tables: a plain class imported into a table that
    // met the generic one first takes the generic entry.
    TypeRefContext target;
    Generic(target, u"Foo", {target.GetIntTypeMask()});
    EXPECT_EQ(target.ToString(target.AddToContext(u, plain), false, false, true), u"Foo<int>");
}

TEST(TypeRefContextTest, Imports) {
    TypeRefContext source;
    const TypeRefMask foo = Class(source, u"Foo");
    const TypeRefMask generic = Generic(source, u"Box", {foo | source.GetNullTypeMask()});
    const TypeRefMask arrayOfBox = source.GetArrayTypeMask(generic);

    EXPECT_EQ(source.AddToContext(source, arrayOfBox | foo, 3), arrayOfBox | foo);

    TypeRefContext target;
    // Without this entry Foo would be bit 0 in both tables, and a mask copied raw would look
    // right.
    target.GetStringTypeMask(); // shifts every index by one
    // The last argument is the nesting level the import starts at. Too deep a start gives mixed
    // even for a plain class, while a mask without type bits, as on the next line, just keeps its
    // flag.
    EXPECT_TRUE(target.AddToContext(source, foo, 6).IsMixed());
    EXPECT_EQ(target.AddToContext(source, TypeRefMask(TypeRefMask::IsHintBit), 9).Value, TypeRefMask::IsHintBit);

    const TypeRefMask flagged = (arrayOfBox | foo).WithHint(true).WithSubclasses(true);
    const TypeRefMask imported = target.AddToContext(source, flagged, 0);
    EXPECT_TRUE(imported.IsHint());
    EXPECT_TRUE(imported.IncludesSubclasses());
    EXPECT_EQ(target.ToString(imported, false, false, true), u"Box<Foo|null>[]|Foo");
    EXPECT_EQ(target.ToString(imported, false, false, true), source.ToString(flagged, false, false, true));
    // Flags follow the source mask in both directions.
    EXPECT_FALSE(target.AddToContext(source, foo, 0).IsHint());

    // Nested masks are re-indexed in the target, never copied raw.
    const ITypeRef& box = *target.GetTypes(target.AddToContext(source, generic, 0)).begin();
    ASSERT_EQ(box.TypeArguments().size(), 1u);
    EXPECT_EQ(target.ToString(box.TypeArguments()[0]), u"Foo|null");
    // In the source Foo is bit 0 and null bit 1, so a raw copy would be 3. In the target bit 0 is
    // string.
    EXPECT_NE(box.TypeArguments()[0], foo | source.GetNullTypeMask());
}

TEST(TypeRefContextTest, ArrayTypes) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask(), s = t.GetStringTypeMask();

    // One array entry is made per element type, so int|string gives two.
    const TypeRefMask split = t.GetArrayTypeMask(i | s);
    ASSERT_EQ(split.Count(), 2);
    for (const ITypeRef& a : t.GetTypes(split)) {
        EXPECT_EQ(a.Kind(), TypeRefKind::Array);
        EXPECT_TRUE(a.ElementType().IsSingleType());
    }
    // Rendered from the union of their element types.
    EXPECT_EQ(t.ToString(split, false, false, true), u"array<int|string>");

    // An unknown element type falls back to the entry of the array keyword, with the hint flag set
    // on the mask.
    const TypeRefMask generic = t.GetArrayTypeMask(TypeRefMask::Mixed());
    EXPECT_TRUE(generic.IsHint());
    EXPECT_EQ(generic.TypeBits(), t.GetPrimitiveTypeMask(PhpTypeCode::Array).Value);

    const TypeRefMask ofVoid = t.GetArrayTypeMask(TypeRefMask());
    EXPECT_EQ(t.GetType(std::countr_zero(ofVoid.Value))->ElementType(), TypeRefMask());

    // Two type arguments are key and value, and the key type is dropped. One alone is the value,
    // and none gives the bare array.
    const TypeRefMask kv[] = {i, s};
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const TypeRefMask>(kv)), t.GetArrayTypeMask(s));
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const TypeRefMask>(kv, 1)), t.GetArrayTypeMask(i));
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const TypeRefMask>()), t.GetPrimitiveTypeMask(PhpTypeCode::Array));
    // A single element type is kept whole, flags included.
    const TypeRefMask hinted = t.GetArrayTypeMask(i.WithHint(true));
    EXPECT_TRUE(hinted.IsHint());
    EXPECT_EQ(t.GetType(std::countr_zero(hinted.TypeBits()))->ElementType(), i.WithHint(true));

    // Literal items: empty keys do not make a shape; a value of 0 reads as mixed.
    using Item = TypeRefContext::KeyedItem;
    // Only id becomes a key, but all three values enter the element type: int from the first,
    // string from the other two.
    const Item keyed[] = {{u"id", {}, i}, {u"", {}, s}, {std::nullopt, {}, s}};
    const TypeRefMask shape = t.GetArrayTypeMask(std::span<const Item>(keyed));
    const ITypeRef& entry = *t.GetType(std::countr_zero(shape.Value));
    ASSERT_NE(entry.Keys(), nullptr);
    ASSERT_EQ(entry.Keys()->size(), 1u);
    EXPECT_EQ(entry.ElementType(), i | s);
    // Without a usable key the items reduce to an ordinary array, and equal values to one element
    // type.
    const Item list[] = {{std::nullopt, {}, i}, {std::nullopt, {}, i}};
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const Item>(list)), t.GetArrayTypeMask(i));
    const Item unknown[] = {{std::nullopt, {}, TypeRefMask()}};
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const Item>(unknown)), t.GetPrimitiveTypeMask(PhpTypeCode::Array));
    EXPECT_EQ(t.GetArrayTypeMask(std::span<const Item>()), t.GetPrimitiveTypeMask(PhpTypeCode::Array));
}

TEST(TypeRefContextTest, ElementTypes) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask(), s = t.GetStringTypeMask();
    EXPECT_TRUE(t.GetElementType(i | s).IsMixed());
    EXPECT_TRUE(t.GetElementType(TypeRefMask::Mixed()).IsMixed());

    const TypeRefMask ints = t.GetArrayTypeMask(i);
    const TypeRefMask anything = t.GetPrimitiveTypeMask(PhpTypeCode::Array); // elements mixed
    EXPECT_EQ(t.GetElementType(ints | s), i);
    // The second argument says what an array with mixed elements does beside others: 0 makes the
    // result mixed, 1 adds the explicit mixed entry to the known types, 2 leaves that array out.
    EXPECT_TRUE(t.GetElementType(ints | anything, 0).IsMixed());
    EXPECT_EQ(t.GetElementType(ints | anything, 2), i);
    // Leaving out the only array yields no type bits, just the hint flag. A mode outside 0 to 2,
    // such as 7, ends the same way.
    EXPECT_EQ(t.GetElementType(anything, 2).Value, TypeRefMask::IsHintBit);
    EXPECT_EQ(t.GetElementType(ints, 7).Value, TypeRefMask::IsHintBit);
    const TypeRefMask merged = t.GetElementType(ints | anything, 1);
    EXPECT_EQ(merged, i | t.IsMixedMask());

    const TypeRefMask shape = Shape(t, {{u"id", i}, {u"name", s}});
    EXPECT_EQ(t.GetElementType(shape, 0, u"name"), s);
    // An array without listed keys may hold this one too, so its element type joins that of the
    // shape's name.
    EXPECT_EQ(t.GetElementType(shape | ints, 0, u"name"), s | i);
    EXPECT_EQ(t.GetElementType(shape, 0, u"Name").Value, TypeRefMask::IsHintBit); // keys are case-sensitive
    EXPECT_EQ(t.GetElementType(shape), i | s);
}

TEST(TypeRefContextTest, IteratorAndGeneratorArguments) {
    TypeRefContext t;
    const TypeRefMask foo = Class(t, u"Foo");
    const TypeRefMask one[] = {foo};
    auto arguments = [&](std::u16string_view name) {
        const auto ref = t.CreateClassTypeRef(Name(name), one);
        const auto a = ref->TypeArguments();
        return std::vector<TypeRefMask>(a.begin(), a.end());
    };
    const TypeRefMask intOrString = t.GetIntTypeMask() | t.GetStringTypeMask();
    // A lone argument is taken as the value type, and the key type int|string is put in front. The
    // names match without regard to case.
    for (std::u16string_view name : {u"Iterator", u"iteratoraggregate", u"Traversable"})
        EXPECT_EQ(arguments(name), (std::vector<TypeRefMask>{intOrString, foo})) << Utf8(name);
    const TypeRefMask mixed = TypeRefMask::Mixed();
    // Generator gets int as its key and is filled up to four arguments with mixed.
    EXPECT_EQ(arguments(u"Generator"), (std::vector<TypeRefMask>{t.GetIntTypeMask(), foo, mixed, mixed}));
    EXPECT_EQ(arguments(u"Foo"), std::vector<TypeRefMask>{foo});
    // A class in a namespace that merely shares the last part of the name keeps its arguments as
    // given.
    EXPECT_EQ(arguments(u"App\\Iterator"), std::vector<TypeRefMask>{foo});
    EXPECT_EQ(t.CreateClassTypeRef(Name(u"Foo"))->Kind(), TypeRefKind::Class);

    const TypeRefMask two[] = {intOrString, foo};
    // Two arguments already give key and value, so only the last two are filled in; a full list of
    // four comes back unchanged.
    EXPECT_EQ(TypeRefContext::CorrectTypeArguments(Name(u"Generator"), t, two),
              (std::vector<TypeRefMask>{intOrString, foo, mixed, mixed}));
    const TypeRefMask four[] = {foo, foo, foo, foo};
    EXPECT_EQ(TypeRefContext::CorrectTypeArguments(Name(u"Generator"), t, four), std::vector<TypeRefMask>(4, foo));
}

TEST(TypeRefContextTest, TemplateArgumentConstraints) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask();
    const TypeRefMask foo = Class(t, u"Foo");
    const TypeRefMask bounded = Template(t, u"T", foo);
    const TypeRefMask unbounded = Template(t, u"U");
    EXPECT_EQ(t.TypeArgumentsConstraints(i, false), TypeRefMask());
    // With true, templates without a bound are skipped, leaving the Foo of T. With false such a
    // template makes the whole answer mixed.
    EXPECT_EQ(t.TypeArgumentsConstraints(bounded | unbounded, true), foo);
    EXPECT_TRUE(t.TypeArgumentsConstraints(bounded | unbounded, false).IsMixed());
    EXPECT_EQ(t.ReplaceTypeArgumentsConstraints(i, true), i);
    // T is swapped for its bound, while U, which has none, stays in the mask as itself.
    EXPECT_EQ(t.ReplaceTypeArgumentsConstraints(i | bounded | unbounded, true), i | foo | unbounded);
    EXPECT_TRUE(t.ReplaceTypeArgumentsConstraints(i | unbounded, false).IsMixed());
}

TEST(TypeRefContextTest, MergeMixedAware) {
    using X = TypeRefContextExtensions;
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask(), mixed = TypeRefMask::Mixed();
    EXPECT_EQ(X::MergeMixedAware(t, i, t.GetStringTypeMask()), i | t.GetStringTypeMask());
    // Mixed joins as an explicit entry of the table, so the int stays visible in the result.
    const TypeRefMask merged = X::MergeMixedAware(t, i, mixed);
    EXPECT_EQ(merged, i | t.IsMixedMask());
    // Needed beside the check above: were no mixed entry made, that one would also hold for a
    // merge that just returned int.
    EXPECT_NE(t.IsMixedMask(), TypeRefMask());
    EXPECT_TRUE(X::MergeMixedAware(t, mixed, TypeRefMask()).IsMixed());
    EXPECT_TRUE(X::MergeMixedAware(t, mixed, mixed).IsMixed());
    EXPECT_TRUE(X::MergeMixedAware(t, t.IsMixedMask(), mixed).IsMixed()); // both mixed only
    EXPECT_TRUE(X::IsMixedOnly(t, t.IsMixedMask()));
    EXPECT_FALSE(X::IsMixedOnly(t, merged));
    const TypeRefMask masks[] = {i, mixed, t.GetNullTypeMask()};
    EXPECT_EQ(X::MergeMixedAware(t, masks), i | t.IsMixedMask() | t.GetNullTypeMask());
}

} // namespace

namespace {

using namespace typeref_test;
namespace ast = quorvale::php::syntax::ast;
using quorvale::php::syntax::Span;

// Answers for the class a declaration sits in: self is App\Self, there is no parent, and no type
// argument is ever found.
class FakeTypeContext : public quorvale::php::nodes::typeref::ITypeContext {
public:
    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override { return Class(table, u"App\\Self"); }
    TypeRefMask GetParentTypeRef(TypeRefContext&) const override { return {}; }
    bool TryGetTypeArgument(TypeRefContext&, const quorvale::php::syntax::Name&,
                            const quorvale::php::nodes::typeref::ICallSiteContext*, TypeRefMask& mask) const override {
        mask = {};
        return false;
    }
};

TEST(TypeRefContextTest, MasksOfDeclaredTypes) {
    using P = ast::PrimitiveTypeRef::PrimitiveType;
    TypeRefContext t;
    FakeTypeContext context;
    auto primitive = [&](P type) {
        ast::PrimitiveTypeRef ref(Span::Invalid(), type);
        return t.GetTypeMask(&ref, &context, nullptr);
    };
    const TypeRefMask array = t.GetPrimitiveTypeMask(PhpTypeCode::Array);
    EXPECT_EQ(primitive(P::Int), t.GetIntTypeMask());
    EXPECT_EQ(primitive(P::Float), t.GetDoubleTypeMask());
    EXPECT_EQ(primitive(P::String), t.GetStringTypeMask());
    for (P b : {P::Bool, P::True, P::False})
        EXPECT_EQ(primitive(b), t.GetBooleanTypeMask());
    EXPECT_EQ(primitive(P::Array), array);
    EXPECT_EQ(primitive(P::Callable), t.GetPrimitiveTypeMask(PhpTypeCode::Callable));
    EXPECT_EQ(primitive(P::Void), TypeRefMask());
    EXPECT_EQ(primitive(P::Never), TypeRefMask());
    // iterable gets no entry of its own; it is split into array and Traversable.
    EXPECT_EQ(primitive(P::Iterable), array | Class(t, u"Traversable"));
    EXPECT_EQ(primitive(P::Object), t.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true));
    EXPECT_TRUE(primitive(P::Mixed).IsMixed());
    EXPECT_EQ(primitive(P::Null), t.GetNullTypeMask());
    EXPECT_THROW(primitive(static_cast<P>(99)), quorvale::ArgumentException);

    ast::ClassTypeRef foo(Span::Invalid(), Name(u"Foo"));
    // Written as a class name, self in another case still resolves through the context rather than
    // adding a class called SELF.
    ast::ClassTypeRef selfByName(Span::Invalid(), Name(u"SELF"));
    ast::ReservedTypeRef self(Span::Invalid(), ast::ReservedTypeRef::ReservedType::Self);
    ast::ReservedTypeRef parent(Span::Invalid(), ast::ReservedTypeRef::ReservedType::Parent);
    ast::NullableTypeRef nullableFoo(Span::Invalid(), &foo);
    ast::PrimitiveTypeRef intRef(Span::Invalid(), P::Int);
    ast::TypeRef* members[] = {&intRef, &foo};
    ast::MultipleTypeRef union_(Span::Invalid(), members);
    const TypeRefMask selfMask = Class(t, u"App\\Self");
    EXPECT_EQ(t.GetTypeMask(&foo, &context, nullptr), Class(t, u"Foo"));
    EXPECT_EQ(t.GetTypeMask(&selfByName, &context, nullptr), selfMask);
    EXPECT_EQ(t.GetTypeMask(&self, &context, nullptr), selfMask);
    EXPECT_TRUE(t.GetTypeMask(&self, nullptr, nullptr).IsMixed());
    EXPECT_EQ(t.GetTypeMask(&nullableFoo, &context, nullptr), Class(t, u"Foo") | t.GetNullTypeMask());
    EXPECT_EQ(t.GetTypeMask(&union_, &context, nullptr), t.GetIntTypeMask() | Class(t, u"Foo"));
    EXPECT_EQ(static_cast<quorvale::php::nodes::typeref::ITypeRefContext&>(t).GetTypeMask(foo), Class(t, u"Foo"));
    EXPECT_TRUE(t.GetTypeMask(nullptr, &context, nullptr).IsMixed());
    // A context without parent answers void; no context at all is mixed.
    ast::ReservedTypeRef static_(Span::Invalid(), ast::ReservedTypeRef::ReservedType::Static);
    EXPECT_EQ(t.GetTypeMask(&parent, &context, nullptr), TypeRefMask());
    EXPECT_TRUE(t.GetTypeMask(&parent, nullptr, nullptr).IsMixed());
    // static may be a subclass at run time, so it is self with the subclass flag.
    EXPECT_EQ(t.GetTypeMask(&static_, &context, nullptr), selfMask.WithSubclasses(true));
    EXPECT_THROW(t.GetTypeMaskOfReservedClassName(quorvale::php::syntax::Name(u"this"), &context, nullptr),
                 quorvale::ArgumentException);
}

} // namespace
