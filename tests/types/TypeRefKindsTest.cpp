/*
 * Checks the kinds of type entry one by one: what each answers to the common questions, which
 * pairs count as equal, and what Transfer makes of them for another table. An entry that nests
 * masks holds bit indexes of one table, so moving it means importing those masks; an entry with
 * nothing to import comes back as the same object. Equality has to agree with the hash, as tables
 * search by it. The tests on lambdas and string kinds cover what these add to the common
 * interface. Several tests keep their expectations in rows that one loop walks.
 */
#include "TypeRefTestSupport.h"

#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace typeref_test;

enum Answer { No, Yes, Throws };

// What one kind is expected to answer. In element and returns, "own" stands for the int mask the
// row's type was built with, and "throws" for an InvalidOperationException.
struct KindRow {
    const char* kind;
    ITypeRefPtr ref;
    const char16_t* name;
    bool object, array, primitive, lambda, tmpl, keys;
    const char* element; // "void", "mixed", "own", "throws"
    bool arguments;
    const char* returns; // "mixed", "own", "throws"
    PhpTypeCode code;
};

TEST(TypeRefKindsTest, AnswersByKind) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask();
    const std::vector<TypeRefItem> items{{u"id", i}};
    // The 1s and 0s run in the order of KindRow's flags: object, array, primitive, lambda, tmpl,
    // keys. Flags can overlap: an object shape is object and primitive, a closure is object and
    // lambda, and the callable keyword is lambda but no object. Kinds without elements differ too:
    // a class says void, the int primitive says mixed, a closure throws.
    const KindRow rows[] = {
        {"class", std::make_shared<ClassTypeRef>(Name(u"A\\Foo")), u"A\\Foo", 1, 0, 0, 0, 0, 0, "void", 0, "throws",
         PhpTypeCode::Object},
        {"generic", std::make_shared<GenericClassTypeRef>(Name(u"Foo"), std::vector<TypeRefMask>{i}), u"Foo", 1, 0, 0,
         0, 0, 0, "void", 1, "throws", PhpTypeCode::Object},
        {"object shape", std::make_shared<StructuredObjectTypeRef>(items), u"object", 1, 0, 1, 0, 0, 0, "void", 0,
         "throws", PhpTypeCode::Object},
        {"array", std::make_shared<ArrayTypeRef>(i), u"array", 0, 1, 1, 0, 0, 0, "own", 0, "throws",
         PhpTypeCode::Array},
        {"array shape", std::make_shared<ArrayTypeRefWithKeys>(i, items), u"array", 0, 1, 1, 0, 0, 1, "own", 0,
         "throws", PhpTypeCode::Array},
        {"int", PrimitiveTypeRef::IntTypeRef(), u"int", 0, 0, 1, 0, 0, 0, "mixed", 0, "mixed", PhpTypeCode::Int},
        {"object keyword", PrimitiveTypeRef::ObjectTypeRef(), u"object", 1, 0, 1, 0, 0, 0, "mixed", 0, "mixed",
         PhpTypeCode::Object},
        {"array keyword", PrimitiveTypeRef::ArrayTypeRef(), u"array", 0, 1, 1, 0, 0, 0, "mixed", 0, "mixed",
         PhpTypeCode::Array},
        {"callable keyword", PrimitiveTypeRef::CallableTypeRef(), u"callable", 0, 0, 1, 1, 0, 0, "mixed", 0, "mixed",
         PhpTypeCode::Callable},
        {"empty string", EmptyStringTypeRef::Instance(), u"string", 0, 0, 1, 0, 0, 0, "mixed", 0, "mixed",
         PhpTypeCode::String},
        {"class-string", std::make_shared<ClassStringTypeRef>(i), u"string", 0, 0, 1, 0, 0, 0, "mixed", 0, "mixed",
         PhpTypeCode::String},
        {"lambda", LambdaTypeRef::Create(&t, i, TypeRefMask::Mixed(), {}), u"Closure", 1, 0, 0, 1, 0, 0, "throws", 0,
         "own", PhpTypeCode::Callable},
        {"template", std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"T"), i), u"T", 0, 0, 0, 0,
         1, 0, "void", 0, "throws", PhpTypeCode::TemplateArgument},
    };
    for (const KindRow& r : rows) {
        SCOPED_TRACE(r.kind);
        const ITypeRef& ref = *r.ref;
        EXPECT_EQ(ref.QualifiedName().ToString(), r.name);
        EXPECT_EQ(ref.IsObject(), r.object);
        EXPECT_EQ(ref.IsArray(), r.array);
        EXPECT_EQ(ref.IsPrimitive(), r.primitive);
        EXPECT_EQ(ref.IsLambda(), r.lambda);
        EXPECT_EQ(ref.IsTemplate(), r.tmpl);
        EXPECT_EQ(ref.Keys() != nullptr, r.keys);
        // Copied into a string so that the comparisons below look at the text and not at pointers.
        const std::string element = r.element;
        if (element == "throws")
            EXPECT_THROW(ref.ElementType(), quorvale::InvalidOperationException);
        else
            EXPECT_EQ(ref.ElementType(), element == "own"     ? i
                                         : element == "mixed" ? TypeRefMask::Mixed()
                                                              : TypeRefMask());
        EXPECT_EQ(!ref.TypeArguments().empty(), r.arguments);
        const std::string returns = r.returns;
        if (returns == "throws")
            EXPECT_THROW(ref.LambdaReturnType(), quorvale::InvalidOperationException);
        else
            EXPECT_EQ(ref.LambdaReturnType(), returns == "own" ? i : TypeRefMask::Mixed());
        EXPECT_EQ(ref.TypeCode(), r.code);
    }
}

TEST(TypeRefKindsTest, NamesOfTypeCodes) {
    // Codes start at 1, so the name of a code is at names[code - 1]; 11, never, is the last.
    const char16_t* names[] = {u"null",   u"bool",     u"int",      u"float", u"string", u"array",
                               u"object", u"resource", u"callable", u"mixed", u"never"};
    for (int code = 1; code <= 11; ++code) {
        EXPECT_EQ(PrimitiveTypeRef::NameOf(static_cast<PhpTypeCode>(code)).ToString(), names[code - 1]);
        EXPECT_EQ(PrimitiveTypeRef(static_cast<PhpTypeCode>(code)).QualifiedName().ToString(), names[code - 1]);
    }
    for (int code : {0, 12, -1})
        EXPECT_THROW(PrimitiveTypeRef(static_cast<PhpTypeCode>(code)).QualifiedName(), quorvale::ArgumentException)
            << code;
    // Codes 1-10 are shared; never is not.
    EXPECT_EQ(PrimitiveTypeRef::Shared(PhpTypeCode::Int).get(), PrimitiveTypeRef::IntTypeRef().get());
    EXPECT_THROW(PrimitiveTypeRef::Shared(PhpTypeCode::Never), quorvale::ArgumentException);
}

TEST(TypeRefKindsTest, EqualityAndHashing) {
    // Two different mask values are enough: equality and hashing take these masks as numbers, so
    // no table has to stand behind them.
    const TypeRefMask a(1), b(2);
    const auto foo = std::make_shared<ClassTypeRef>(Name(u"Foo"));
    const auto fooLower = std::make_shared<ClassTypeRef>(Name(u"\\foo"));
    const auto fooOfA = std::make_shared<GenericClassTypeRef>(Name(u"Foo"), std::vector<TypeRefMask>{a});
    const auto fooOfA2 = std::make_shared<GenericClassTypeRef>(Name(u"FOO"), std::vector<TypeRefMask>{a});
    const auto fooOfB = std::make_shared<GenericClassTypeRef>(Name(u"Foo"), std::vector<TypeRefMask>{b});
    const auto arrayA = std::make_shared<ArrayTypeRef>(a);
    const auto shapeA = std::make_shared<ArrayTypeRefWithKeys>(a, std::vector<TypeRefItem>{{u"k", a}});
    const auto shapeB = std::make_shared<ArrayTypeRefWithKeys>(a, std::vector<TypeRefItem>{{u"k", b}});
    const auto objA = std::make_shared<StructuredObjectTypeRef>(std::vector<TypeRefItem>{{u"id", a}});
    const auto objB = std::make_shared<StructuredObjectTypeRef>(std::vector<TypeRefItem>{{u"id", b}});
    const auto objA2 = std::make_shared<StructuredObjectTypeRef>(std::vector<TypeRefItem>{{u"id", a}});
    const auto objectClass = std::make_shared<ClassTypeRef>(Name(u"object"));
    const auto t = std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"T"), a);
    const auto tLower = std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"t"), a);
    const auto tOfB = std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"T"), b);
    const auto classString = std::make_shared<ClassStringTypeRef>(a);
    const auto classString2 = std::make_shared<ClassStringTypeRef>(a);
    const auto interfaceString = std::make_shared<InterfaceStringTypeRef>(a);
    const auto never1 = std::make_shared<PrimitiveTypeRef>(PhpTypeCode::Never);
    const auto never2 = std::make_shared<PrimitiveTypeRef>(PhpTypeCode::Never);
    const auto empty2 = std::make_shared<EmptyStringTypeRef>();
    const LambdaTypeRef::ParameterEntry pa[] = {{u"x", 0, a}};
    const LambdaTypeRef::ParameterEntry pb[] = {{u"y", 0, a}};
    const auto lambdaA = LambdaTypeRef::Create(nullptr, b, TypeRefMask::Mixed(), pa);
    TypeRefContext other;
    // Made with an owner where lambdaA has none, to show that the owner plays no part in equality.
    const auto lambdaA2 = LambdaTypeRef::Create(&other, b, TypeRefMask::Mixed(), pa);
    const auto lambdaB = LambdaTypeRef::Create(nullptr, b, TypeRefMask::Mixed(), pb);

    struct Row {
        const char* what;
        // The order of x and y matters, since equality is not symmetric: x is the type being
        // looked for, y the one a table holds. A plain Foo equals a generic Foo, but not the other
        // way round.
        const ITypeRef& x;
        const ITypeRef& y;
        bool equal;
    };
    // The rows hold references. The entries above outlive them, and the ArrayTypeRef made inside a
    // row lives as long as the array, because brace initialization of an aggregate extends its
    // lifetime.
    const Row rows[] = {
        {"class, any case and qualification", *foo, *fooLower, true},
        {"plain finds generic", *foo, *fooOfA, true},
        {"generic does not find plain", *fooOfA, *foo, false},
        {"generic, same arguments", *fooOfA, *fooOfA2, true},
        {"generic, other arguments", *fooOfA, *fooOfB, false},
        {"plain class named object finds an object shape", *objectClass, *objA, true},
        {"object shape, same keys and values", *objA, *objA2, true},
        {"object shape, same keys, other values (mended)", *objA, *objB, false},
        {"array shape, other values", *shapeA, *shapeB, false},
        {"plain array never equals a keyed one", *arrayA, *shapeA, false},
        {"keyed array never equals a plain one", *shapeA, *arrayA, false},
        {"array, same element", *arrayA, ArrayTypeRef(a), true},
        {"primitive by code", *never1, *never2, true},
        {"primitive, other code", *PrimitiveTypeRef::IntTypeRef(), *PrimitiveTypeRef::DoubleTypeRef(), false},
        {"empty string", *EmptyStringTypeRef::Instance(), *empty2, true},
        {"template, name ignoring case", *t, *tLower, true},
        {"template, other bound", *t, *tOfB, false},
        {"class-string, same mask", *classString, *classString2, true},
        {"string kinds differ", *classString, *interfaceString, false},
        {"lambda, other owner", *lambdaA, *lambdaA2, true},
        {"lambda, other parameter name", *lambdaA, *lambdaB, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.x.Equals(r.y), r.equal) << r.what;
        // Tables skip entries by hash: equal must mean equal hashes, across kinds too.
        if (r.equal) {
            EXPECT_EQ(r.x.GetHashCode(), r.y.GetHashCode()) << r.what;
        }
    }

    EXPECT_EQ(foo->GetHashCode(), Name(u"Foo").GetHashCode());
    // A generic class hashes by its name alone. Were its arguments mixed in, a plain Foo would
    // skip the very entry it is meant to find.
    EXPECT_EQ(fooOfA->GetHashCode(), foo->GetHashCode());
    // These values follow from masks and codes: a is 1, so the array gives ~1, that is -2; never
    // gives its code 11; the 2 of the lambda is its return mask b and the 1 of the class-string
    // its mask a.
    EXPECT_EQ(arrayA->GetHashCode(), ~1);
    EXPECT_EQ(never1->GetHashCode(), 11);
    EXPECT_EQ(EmptyStringTypeRef::Instance()->GetHashCode(), 0x4343);
    EXPECT_EQ(lambdaA->GetHashCode(), 2 ^ 0x777);
    EXPECT_EQ(classString->GetHashCode(), 1 ^ 5);
    // Hashing the name without regard to case is what lets T find t. The bound is not part of the
    // hash, so Equals has to tell bounds apart.
    EXPECT_EQ(t->GetHashCode(), quorvale::php::syntax::Name(u"t").GetHashCode());
}

TEST(TypeRefKindsTest, ObjectShapesWithOtherValuesGetTheirOwnEntries) {
    TypeRefContext t;
    const TypeRefMask withInt = ObjectShape(t, {{u"id", t.GetIntTypeMask()}});
    const TypeRefMask withString = ObjectShape(t, {{u"id", t.GetStringTypeMask()}});
    // Were only the keys compared, the second shape would resolve to the first entry and render as
    // id: int.
    EXPECT_NE(withInt, withString);
    EXPECT_EQ(t.ToString(withString, false, false, true), u"object{id: string}");
}

TEST(TypeRefKindsTest, Transfers) {
    TypeRefContext source;
    const TypeRefMask foo = Class(source, u"Foo");
    const TypeRefMask i = source.GetIntTypeMask();
    TypeRefContext target;
    // With null and string at indexes 0 and 1, where the source has Foo and int, a mask that was
    // not imported would render as the wrong types.
    target.GetNullTypeMask();
    target.GetStringTypeMask();

    // A generic class keeps its name and imports each argument.
    const auto box = std::make_shared<GenericClassTypeRef>(Name(u"Box"), std::vector<TypeRefMask>{foo, i});
    // Inside one table the masks already fit, so the same object is returned.
    EXPECT_EQ(box->Transfer(source, source, 0).get(), box.get());
    const ITypeRefPtr moved = box->Transfer(source, target, 0);
    ASSERT_EQ(moved->Kind(), TypeRefKind::GenericClass);
    EXPECT_EQ(moved->QualifiedName().ToString(), u"Box");
    EXPECT_EQ(target.ToString(moved->TypeArguments()[0]), u"Foo");
    EXPECT_EQ(target.ToString(moved->TypeArguments()[1]), u"int");

    // An array whose element imports as mixed is the shared `array`.
    const auto array = std::make_shared<ArrayTypeRef>(foo);
    // Starting at level 5 puts the element past the import limit, so Foo becomes mixed; from level
    // 0 it is imported.
    EXPECT_EQ(array->Transfer(source, target, 5).get(), PrimitiveTypeRef::ArrayTypeRef().get());
    EXPECT_EQ(array->Transfer(source, target, 0)->ElementType(),
              target.GetTypeMask(target.CreateClassTypeRef(Name(u"Foo"))));
    const auto arrayOfMixed = std::make_shared<ArrayTypeRef>(TypeRefMask::Mixed());
    // Mixed means the same in every table, so there is nothing to rebuild.
    EXPECT_EQ(arrayOfMixed->Transfer(source, target, 0).get(), arrayOfMixed.get());

    // Shapes import their values; an array shape's element type is remade.
    const auto shape =
        std::make_shared<ArrayTypeRefWithKeys>(foo | i, std::vector<TypeRefItem>{{u"a", foo}, {u"b", i}});
    const ITypeRefPtr movedShape = shape->Transfer(source, target, 0);
    EXPECT_EQ(target.ToString(movedShape->ElementType()), u"Foo|int");
    const auto mixedShape = std::make_shared<ArrayTypeRefWithKeys>(
        TypeRefMask::Mixed(), std::vector<TypeRefItem>{{u"a", TypeRefMask::Mixed()}});
    // All its masks are mixed, so no index has to change and the entry itself can serve the
    // target.
    EXPECT_EQ(mixedShape->Transfer(source, target, 0).get(), mixedShape.get());
    const auto objectShape = std::make_shared<StructuredObjectTypeRef>(std::vector<TypeRefItem>{{u"a", foo}});
    EXPECT_NE(objectShape->Transfer(source, target, 0).get(), objectShape.get());
    const auto emptyObjectShape = std::make_shared<StructuredObjectTypeRef>(std::vector<TypeRefItem>{});
    EXPECT_EQ(emptyObjectShape->Transfer(source, target, 0).get(), emptyObjectShape.get());

    // Callables move to the target table.
    const LambdaTypeRef::ParameterEntry parameters[] = {{u"x", 0, foo}};
    const auto lambda = LambdaTypeRef::Create(&source, i, TypeRefMask::Mixed(), parameters);
    const auto movedLambda = lambda->Transfer(source, target, 0);
    const auto* l = movedLambda->As<LambdaTypeRef>();
    ASSERT_NE(l, nullptr);
    // A lambda carries the table its masks belong to, so a moved one must name the target, or its
    // types would be looked up in the wrong table.
    EXPECT_EQ(l->Owner(), &target);
    EXPECT_EQ(target.ToString(l->ReturnType()), u"int");
    EXPECT_EQ(target.ToString(l->GetParameterType(0)), u"Foo");
    // No types and no parameters, so it has no mask that needs importing.
    const auto bare = LambdaTypeRef::Create(&source, TypeRefMask(), TypeRefMask::Mixed(), {});
    EXPECT_EQ(bare->Transfer(source, target, 0).get(), bare.get());

    // Templates re-import their bound; string kinds their class.
    const auto tmpl = std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"T"), foo);
    const auto movedTemplate = tmpl->Transfer(source, target, 0);
    EXPECT_EQ(target.ToString(movedTemplate->As<TemplateArgumentTypeRef>()->Bound()), u"Foo");
    const auto unbounded =
        std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(u"T"), TypeRefMask::Mixed());
    EXPECT_EQ(unbounded->Transfer(source, target, 0).get(), unbounded.get());
    const auto classString = std::make_shared<EnumStringTypeRef>(foo);
    const auto movedString = classString->Transfer(source, target, 0);
    // The rebuilt entry keeps its exact kind, so an enum-string does not come back as a
    // class-string.
    EXPECT_EQ(movedString->Kind(), TypeRefKind::EnumString);
    EXPECT_EQ(target.ToString(movedString->As<StringTypeRef>()->ClassMask()), u"Foo");
    // Primitives nest no masks, so one shared object serves every table.
    EXPECT_EQ(PrimitiveTypeRef::IntTypeRef()->Transfer(source, target, 0).get(), PrimitiveTypeRef::IntTypeRef().get());
}

TEST(TypeRefKindsTest, LambdaSignatures) {
    TypeRefContext t;
    const TypeRefMask foo = Class(t, u"Foo"), i = t.GetIntTypeMask(), s = t.GetStringTypeMask();
    // A leading parameter named this is taken as the bound $this and leaves the list. Three
    // entries go in, two parameters remain, and index 0 is a.
    const LambdaTypeRef::ParameterEntry withThis[] = {{u"this", 0, foo},
                                                      {u"a", LambdaTypeRef::ParameterInfo::ByRef, i},
                                                      {std::nullopt, LambdaTypeRef::ParameterInfo::Variadic, s}};
    const auto l = LambdaTypeRef::Create(&t, TypeRefMask(), TypeRefMask::Mixed(), withThis);
    EXPECT_EQ(l->ThisType(), foo);
    EXPECT_TRUE(l->ReturnType().IsMixed());
    EXPECT_FALSE(l->ReturnsByRef());
    ASSERT_EQ(l->ParamsCount(), 2);
    EXPECT_FALSE(l->IsParamByRef(0)); // only the variadic flag is carried over
    EXPECT_TRUE(l->IsParamVariadic(1));
    EXPECT_FALSE(l->IsParamVariadic(5));
    // A parameter given without a name has an empty name, while an index past the list gives a
    // null one.
    EXPECT_EQ(l->GetParameterName(1).View(), u"");
    EXPECT_TRUE(l->GetParameterName(2).IsNull());
    // The variadic parameter may receive nothing, so only a is required.
    EXPECT_EQ(l->RequiredParamsCount(), 1);
    EXPECT_EQ(l->GetParameterType(7), s); // beyond the list: the variadic one
    // Starts at a value that neither a hit nor a miss gives, so the checks show that both calls
    // write it.
    int32_t index = 9;
    EXPECT_TRUE(l->TryGetParamByName(u"a", index));
    EXPECT_EQ(index, 0);
    // Parameter names are case-sensitive, and a miss sets the index to -1.
    EXPECT_FALSE(l->TryGetParamByName(u"A", index));
    EXPECT_EQ(index, -1);

    const LambdaTypeRef::ParameterEntry loneVariadic[] = {{u"rest", LambdaTypeRef::ParameterInfo::Variadic, i}};
    EXPECT_EQ(LambdaTypeRef::Create(&t, i, TypeRefMask::Mixed(), loneVariadic)->RequiredParamsCount(), 0);

    // A later "this" sets the unbound `$this` type and stays a parameter.
    const LambdaTypeRef::ParameterEntry laterThis[] = {{u"x", 0, i}, {u"this", 0, foo}};
    const auto later = LambdaTypeRef::Create(&t, i, TypeRefMask::Mixed(), laterThis);
    EXPECT_EQ(later->ThisType(), foo);
    EXPECT_EQ(later->ParamsCount(), 2);
    const LambdaTypeRef::ParameterEntry plain[] = {{u"x", 0, i}};
    // Past the list and with no variadic parameter to take the value, nothing is known of its
    // type.
    EXPECT_TRUE(LambdaTypeRef::Create(&t, i, TypeRefMask::Mixed(), plain)->GetParameterType(1).IsMixed());

    TypeRefContext other;
    // The type is imported into the table passed in: int is bit 1 in t but becomes the first entry
    // of the empty other table.
    EXPECT_EQ(other.ToString(l->GetExpectedParamType(other, 0)), u"int");

    // As a function declaration.
    using quorvale::php::nodes::TypeHintSources;
    const quorvale::php::nodes::IFunctionNode& node = *later;
    EXPECT_EQ(node.Name().View(), u"Closure");
    EXPECT_EQ(node.QualifiedName().ToString(), u"Closure");
    // Seen as a node the lambda is a function, seen as a type its kind is Lambda. Both sides have
    // a Kind, which is why the next check names ITypeRef.
    EXPECT_EQ(node.Kind(), quorvale::php::nodes::NodeKind::Function);
    EXPECT_EQ(later->ITypeRef::Kind(), TypeRefKind::Lambda);
    EXPECT_TRUE(node.TypeArguments().empty());
    EXPECT_EQ(node.GetReturnType(TypeHintSources::PhpDoc).TypeText().View(), u"int");
    EXPECT_TRUE(node.GetReturnType(TypeHintSources::None).IsEmpty());
    // Index 1 is the later this, which stayed in the parameter list.
    EXPECT_EQ(node.GetParameterType(1, TypeHintSources::TypeHint).TypeText().View(), u"Foo");
    // The list ends at index 1, so index 2 has the type mixed, and mixed yields an empty hint.
    EXPECT_TRUE(node.GetParameterType(2, TypeHintSources::TypeHint).IsEmpty()); // mixed
    EXPECT_TRUE(l->GetReturnType(TypeHintSources::PhpDoc).IsEmpty());           // mixed
    // A function as a callable value keeps names, flags and types.
    const LambdaTypeRef::ParameterEntry refAndRest[] = {{u"a", 0, i},
                                                        {u"rest", LambdaTypeRef::ParameterInfo::Variadic, s}};
    const auto function = LambdaTypeRef::Create(&t, i, TypeRefMask::Mixed(), refAndRest);
    TypeRefContext callerTable;
    // The return type comes from the second argument, null, and not from the function, which
    // returns int. The parameter types are imported from t into callerTable.
    const auto converted =
        LambdaTypeRef::CreateCallableConvert(callerTable, callerTable.GetNullTypeMask(), *function, nullptr);
    EXPECT_EQ(converted->Owner(), &callerTable);
    EXPECT_EQ(callerTable.ToString(callerTable.GetTypeMask(converted), false, false, true),
              u"(callable(int $a,string ...$rest):null)");
    EXPECT_TRUE(converted->IsParamVariadic(1));
    int32_t byName = -1;
    // Through the node interface the name is a VariableName; later has x at 0 and this at 1.
    EXPECT_TRUE(node.TryGetParamByName(quorvale::php::syntax::VariableName(std::u16string_view(u"this")), byName));
    EXPECT_EQ(byName, 1);
}

TEST(TypeRefKindsTest, StringKinds) {
    struct Row {
        ITypeRefPtr ref;
        const char16_t* special;
        quorvale::php::nodes::NodeKind kind;
    };
    using quorvale::php::nodes::NodeKind;
    // Of these kinds callable-string alone counts as a function node; the others are types.
    const Row rows[] = {
        {std::make_shared<ClassStringTypeRef>(), u"class-string", NodeKind::Type},
        {std::make_shared<InterfaceStringTypeRef>(), u"interface-string", NodeKind::Type},
        {std::make_shared<TraitStringTypeRef>(), u"trait-string", NodeKind::Type},
        {std::make_shared<EnumStringTypeRef>(), u"enum-string", NodeKind::Type},
        {std::make_shared<CallableStringTypeRef>(), u"callable-string", NodeKind::Function},
    };
    // Pins the numbers of the two enumerators, so renumbering them stops the build here.
    static_assert(static_cast<int>(NodeKind::Type) == 16 && static_cast<int>(NodeKind::Function) == 8);
    for (const Row& r : rows) {
        const auto* s = r.ref->As<StringTypeRef>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->SpecialName(), r.special);
        EXPECT_EQ(s->NodeKind(), r.kind);
        EXPECT_TRUE(s->ClassMask().IsMixed());
        // Create is called through the base type and must give back the same kind. The mask 4 is
        // just a value; no table is involved.
        const auto made = s->Create(TypeRefMask(4));
        EXPECT_EQ(made->Kind(), r.ref->Kind());
    }
}

} // namespace
