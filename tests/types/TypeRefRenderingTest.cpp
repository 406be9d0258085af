/*
 * Checks the text that a type table produces for its masks, from single primitives to nested
 * shapes and signatures. A test first enters types in a table, which hands back masks, then has
 * the same table render them; a mask's bits mean nothing without the table that issued them. The
 * expected texts also fix what must not influence the output: the order in which entries were
 * made, and the order in which shape keys were given. Rendering itself must leave the table as it
 * was.
 */
#include "TypeRefTestSupport.h"

#include "syntax/NamingContext.h"

#include <gtest/gtest.h>

namespace {

using namespace typeref_test;

class TypeRefRenderingTest : public ::testing::Test {
protected:
    // Turns on structured text, the fourth argument, and leaves the other switches off. The depth
    // limits how far nested types are spelled out: an int array is `int[]` at depth 3 but only
    // `array` at depth 0.
    std::u16string Structured(TypeRefMask mask, int32_t depth = 3, uint8_t nullStyle = 0) {
        return t.ToString(mask, false, false, true, nullStyle, nullptr, 0, depth);
    }

    // Must stay ahead of the four masks, whose initializers call it; members are initialized in
    // declaration order. GoogleTest builds a new fixture for each test, so entries made in one
    // test never reach another.
    TypeRefContext t;
    TypeRefMask i = t.GetIntTypeMask();
    TypeRefMask s = t.GetStringTypeMask();
    TypeRefMask n = t.GetNullTypeMask();
    TypeRefMask b = t.GetBooleanTypeMask();
};

TEST_F(TypeRefRenderingTest, NullStylesAndOrder) {
    struct Row {
        TypeRefMask mask;
        uint8_t nullStyle;
        const char16_t* text;
    };
    // The mixed letter case is deliberate: `bar` is expected before `Foo`, which a plain code-unit
    // comparison would reverse.
    const TypeRefMask foo = Class(t, u"Foo"), bar = Class(t, u"bar");
    // Style 0 writes null as the last member of the union, even after `string`. Style 1 drops it,
    // so null alone becomes `void`. Style 2 writes `?int` for one type beside null, but falls back
    // to `int|string|null` when there are two.
    const Row rows[] = {
        {i | n, 2, u"?int"},
        {i | s | n, 2, u"int|string|null"},
        {i | n, 0, u"int|null"},
        {i | n, 1, u"int"},
        {n, 0, u"null"},
        {n, 1, u"void"},
        {n, 2, u"null"},
        {foo | bar | i, 0, u"bar|Foo|int"},
        {TypeRefMask(), 0, u"void"},
        {TypeRefMask(TypeRefMask::IsHintBit), 0, u"void"},
        {TypeRefMask::Mixed(), 0, u"mixed"},
        {t.GetPrimitiveTypeMask(PhpTypeCode::Mixed) | i, 0, u"int|mixed"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(t.ToString(r.mask, false, false, false, r.nullStyle), r.text) << Utf8(r.text);
}

TEST_F(TypeRefRenderingTest, ArraysAndShapes) {
    const TypeRefMask ints = t.GetArrayTypeMask(i);
    EXPECT_EQ(Structured(ints), u"int[]");
    EXPECT_EQ(Structured(ints, 0), u"array");
    EXPECT_EQ(t.ToString(ints), u"array");
    EXPECT_EQ(t.ToString(ints, false, true, true), u"array"); // plain arrays
    // The bracket form serves a single element type only, because `int|string[]` would read as an
    // int or an array of strings.
    EXPECT_EQ(Structured(t.GetArrayTypeMask(i | s)), u"array<int|string>");
    EXPECT_EQ(Structured(t.GetPrimitiveTypeMask(PhpTypeCode::Array)), u"array");
    // An element mask without types adds nothing to print, so the text is the same as for the bare
    // primitive.
    EXPECT_EQ(Structured(t.GetArrayTypeMask(TypeRefMask())), u"array");
    EXPECT_EQ(Structured(t.GetArrayTypeMask(t.GetArrayTypeMask(i))), u"int[][]");
    // Two element types in one entry (an array of a union) read as a generic array.
    EXPECT_EQ(Structured(t.GetTypeMask(std::make_shared<ArrayTypeRef>(i | s))), u"array<int|string>");

    // Keys are sorted in the text: `name` is given first, yet `id` is written first.
    EXPECT_EQ(Structured(Shape(t, {{u"name", s}, {u"id", i}})), u"array{id: int, name: string}");
    EXPECT_EQ(Structured(Shape(t, {{u"list", t.GetArrayTypeMask(b)}})), u"array{list: bool[]}");
    // Null style 0 holds inside a shape as well, hence `int|null` and not `?int`.
    EXPECT_EQ(Structured(ObjectShape(t, {{u"x", i | n}})), u"object{x: int|null}");
    EXPECT_EQ(t.ToString(ObjectShape(t, {{u"y", i}})), u"object");
    EXPECT_EQ(Structured(t.GetPrimitiveTypeMask(PhpTypeCode::Object)), u"object");
}

TEST_F(TypeRefRenderingTest, ShapeKeysReadBackAsThemselves) {
    // A key that is neither an identifier nor an integer is quoted; written
    // bare, `a-b` would not parse back as the same key.
    struct Row {
        const char16_t* key;
        const char16_t* text;
    };
    // `01` needs quotes although it is all digits, because as an integer it would come back as 1;
    // `-3` and `12` survive unchanged. Inside quotes, a quote mark and a backslash each get a
    // backslash in front, which the C++ literals here double once more.
    const Row rows[] = {
        {u"a-b", u"array{'a-b': int}"},     {u"id", u"array{id: int}"},         {u"_x1", u"array{_x1: int}"},
        {u"0", u"array{0: int}"},           {u"12", u"array{12: int}"},         {u"-3", u"array{-3: int}"},
        {u"01", u"array{'01': int}"},       {u"1a", u"array{'1a': int}"},       {u"a b", u"array{'a b': int}"},
        {u"it's", u"array{'it\\'s': int}"}, {u"x\\y", u"array{'x\\\\y': int}"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Structured(Shape(t, {{r.key, i}})), r.text) << Utf8(r.key);
}

TEST_F(TypeRefRenderingTest, CallablesGenericsAndClassStrings) {
    const TypeRefMask foo = Class(t, u"Foo");
    // The second parameter has no name, so only its type appears in the signature.
    const TypeRefMask signature = Lambda(t, {{u"a", 0, i}, {std::nullopt, 0, s}}, b);
    EXPECT_EQ(Structured(signature), u"(callable(int $a,string):bool)");
    EXPECT_EQ(t.ToString(signature), u"callable");
    // With no parameters, a mixed return and no `$this` type there is nothing to tell, and the
    // short word is enough. Changing one of the three brings the full form back, as the next cases
    // show.
    EXPECT_EQ(Structured(Lambda(t, {}, TypeRefMask::Mixed())), u"callable");
    // A signature is written whole: the return type even where it is mixed,
    // the parameter list even where it is empty, and each parameter's marks.
    EXPECT_EQ(Structured(Lambda(t, {}, TypeRefMask::Mixed(), foo)), u"(callable(Foo $this):mixed)");
    EXPECT_EQ(Structured(Lambda(t, {{u"x", 0, i}}, TypeRefMask::Mixed())), u"(callable(int $x):mixed)");
    EXPECT_EQ(Structured(Lambda(t, {}, i)), u"(callable():int)");
    using Info = LambdaTypeRef::ParameterInfo;
    // The marks follow the type in a fixed order: the dots, then the ampersand, then the name. The
    // last entry has an empty name, which must leave `bool ...` without a stray dollar sign.
    auto marked = std::make_shared<std::vector<Info>>(
        std::vector<Info>{{Info::ByRef, quorvale::text::SharedString::Make(u"x"), i},
                          {Info::Variadic, quorvale::text::SharedString::Make(u"rest"), s},
                          {Info::Variadic | Info::ByRef, quorvale::text::SharedString::Make(u"refs"), s},
                          {Info::Variadic, quorvale::text::SharedString::Make(u""), b}});
    // The return mask holds the hint flag and no types, which reads as `void` and not as a missing
    // return type.
    EXPECT_EQ(Structured(t.GetTypeMask(std::make_shared<LambdaTypeRef>(
                  &t, std::move(marked), false, TypeRefMask::Mixed(), TypeRefMask(TypeRefMask::IsHintBit)))),
              u"(callable(int &$x,string ...$rest,string ...&$refs,bool ...):void)");

    EXPECT_EQ(Structured(Generic(t, u"Box", {i, foo | n})), u"Box<int, Foo|null>");
    EXPECT_EQ(t.ToString(Generic(t, u"Box", {i})), u"Box");
    // The empty brackets stay, so a generic entry without arguments still differs from a plain
    // class name.
    EXPECT_EQ(Structured(Generic(t, u"Empty", {})), u"Empty<>");
    // Depth 1 is used up by the outer class, so the inner Box loses its `<int>`.
    EXPECT_EQ(Structured(Generic(t, u"Deep", {Generic(t, u"Box", {i})}), 1), u"Deep<Box>");

    EXPECT_EQ(Structured(t.GetTypeMask(std::make_shared<ClassStringTypeRef>(foo))), u"class-string<Foo>");
    EXPECT_EQ(Structured(t.GetTypeMask(std::make_shared<CallableStringTypeRef>())), u"callable-string");
    EXPECT_EQ(t.ToString(t.GetTypeMask(std::make_shared<TraitStringTypeRef>(foo))), u"string");
    EXPECT_EQ(Structured(t.GetTypeMask(EmptyStringTypeRef::Instance())), u"''");
    // The mask has two entries that both read `string` in unstructured text; the word must appear
    // once.
    EXPECT_EQ(t.ToString(t.GetTypeMask(EmptyStringTypeRef::Instance()) | s), u"string");
    // A template argument prints its own name, not its bound Foo.
    EXPECT_EQ(Structured(Template(t, u"TValue", foo) | i), u"int|TValue");
}

// A plain class name finds a generic entry of the same class, but not the
// reverse, so whether a table holds `Foo` beside `Foo<int>` depends on the
// order it met them; the text must not.
TEST_F(TypeRefRenderingTest, ATextDoesNotShowTheOrderOfTheTable) {
    const TypeRefMask plain = Class(t, u"Foo");
    const TypeRefMask generic = Generic(t, u"Foo", {i});
    ASSERT_NE(plain, generic);
    TypeRefContext other;
    const TypeRefMask otherGeneric = Generic(other, u"Foo", {other.GetIntTypeMask()});
    // Here the generic entry was made first, so the plain name finds it and gets the same mask. In
    // `t` the plain entry came first and both exist.
    ASSERT_EQ(Class(other, u"Foo"), otherGeneric);
    // `plain | generic` holds two entries, yet the bare `Foo` is swallowed by `Foo<int>`. This
    // applies only to generics of the same class: beside `Bar<int>` the bare name stays.
    EXPECT_EQ(Structured(plain | generic), other.ToString(otherGeneric, false, false, true));
    EXPECT_EQ(Structured(plain | generic), u"Foo<int>");
    EXPECT_EQ(Structured(plain | Generic(t, u"Bar", {i})), u"Bar<int>|Foo");
    EXPECT_EQ(Structured(plain), u"Foo");

    // Texts equal but for letter case come in one order whatever the entries'.
    TypeRefContext u;
    const TypeRefMask upperFirst = Template(u, u"T", TypeRefMask::Mixed()) | Class(u, u"t");
    TypeRefContext v;
    const TypeRefMask lowerFirst = Class(v, u"t") | Template(v, u"T", TypeRefMask::Mixed());
    EXPECT_EQ(u.ToString(upperFirst), v.ToString(lowerFirst));
    // Ignoring case, the two names tie, so something beyond that comparison must settle the order;
    // the upper-case one goes first.
    EXPECT_EQ(u.ToString(upperFirst), u"T|t");
}

TEST_F(TypeRefRenderingTest, AnonymousClassesRenderAsObjectInNestedPositions) {
    const TypeRefMask anonymous = Class(t, u"class@anonymous/src/a.php:3");
    const std::u16string name = u"class@anonymous/src/a.php:3";
    EXPECT_EQ(Structured(anonymous), name);
    // At the top level the second argument decides between the generated name and `object`.
    // Element types, generic arguments, class strings and signatures use `object` even though
    // `Structured` passes false.
    EXPECT_EQ(t.ToString(anonymous, true), u"object");
    EXPECT_EQ(Structured(t.GetArrayTypeMask(anonymous)), u"object[]");
    EXPECT_EQ(Structured(Generic(t, u"Box", {anonymous})), u"Box<object>");
    EXPECT_EQ(Structured(t.GetTypeMask(std::make_shared<ClassStringTypeRef>(anonymous))), u"class-string<object>");
    EXPECT_EQ(Structured(Lambda(t, {{u"a", 0, anonymous}}, anonymous)), u"(callable(object $a):object)");
    // Shape values keep the caller's options.
    EXPECT_EQ(Structured(Shape(t, {{u"a", anonymous}})), u"array{a: " + name + u"}");
    EXPECT_EQ(Structured(ObjectShape(t, {{u"a", anonymous}})), u"object{a: " + name + u"}");
    // In a namespace the generated name is not anonymous.
    EXPECT_EQ(t.ToString(Class(t, u"App\\class@anonymous_x"), true, false, false, 0, nullptr, 2),
              u"App\\class@anonymous_x");
}

TEST_F(TypeRefRenderingTest, NameStyles) {
    const TypeRefMask foo = Class(t, u"App\\Models\\Foo");
    const std::u16string_view parts[] = {u"App", u"Models"};
    // The context stands for code inside the namespace `App\Models`.
    quorvale::php::syntax::NamingContext context(QualifiedName(parts, false, true));
    // The last argument picks the name style: 1 gives the short name, 2 the full one, and 0 with a
    // context the name as written from that context's namespace.
    EXPECT_EQ(t.ToString(foo, false, false, false, 0, nullptr, 1), u"Foo");
    EXPECT_EQ(t.ToString(foo, false, false, false, 0, nullptr, 2), u"App\\Models\\Foo");
    EXPECT_EQ(t.ToString(foo, false, false, false, 0, &context, 0), u"Foo");
}

TEST_F(TypeRefRenderingTest, RenderingDoesNotChangeTheTable) {
    const TypeRefMask mask = Shape(t, {{u"a", t.GetArrayTypeMask(i)}}) | Lambda(t, {{u"x", 0, s}}, b);
    // Counted only once the mask is complete, since building it adds entries; between the two
    // counts nothing but rendering runs.
    const int32_t count = t.Count();
    (void)Structured(mask, 5);
    EXPECT_EQ(t.Count(), count);
}

} // namespace
