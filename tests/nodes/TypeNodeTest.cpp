// Type nodes of parsed files: base class and interfaces with their written
// type texts, kinds, declared and documented members, and the self and
// parent answers of a type context.
#include "DeclNodesSupport.h"
#include "MemberNodesSupport.h"

#include "nodes/MethodNode.h"
#include "nodes/PhpDocFieldNode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedFunction.h"
#include "types/MergedVar.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using controlflow::typeref::TypeRefContext;

namespace {

// Parses small PHP snippets and checks what the resulting type nodes answer about base classes,
// interfaces, kinds, members, templates and mixins. Apart from the mixin test, each test builds a
// ParsedNodes and asks it for types by qualified name. Type masks have a meaning only together
// with the TypeRefContext they were made in, so the same table goes to the query and to ToString.
// The mixin test needs a class graph and shares its parsed files with it. The helper here joins
// field names with commas in list order, so one string checks both content and order.
std::u16string Names(const NodeList<IFieldNode>& fields) {
    std::u16string text;
    for (const auto& field : fields) {
        if (!text.empty())
            text += u",";
        text += field->Name().View();
    }
    return text;
}

} // namespace

TEST(TypeNodeTest, BaseClassNameKeepsTheWrittenNameAndTheMatchingExtendsText) {
    struct Case {
        std::u16string code;
        std::u16string name;
        std::u16string nameSpec;
        // The lookup key: a class inside a namespace is asked for by its qualified name, so those
        // cases replace the default with N\A.
        std::u16string type = u"A";
    };
    const Case cases[] = {
        {u"class A extends Base {}", u"Base", u""},
        {u"namespace N; class A extends Base {}", u"N\\Base", u"", u"N\\A"},
        {u"/** @extends Base<int> */ class A extends Base {}", u"Base", u"Base<int>"},
        {u"/** @extends Other<int> */ class A extends Base {}", u"Base", u""},
        // A later matching tag overwrites an earlier one.
        {u"/** @extends Base<int>\n * @phpstan-extends Base<string> */ class A extends Base {}", u"Base",
         u"Base<string>"},
        {u"namespace N; use X\\Y as Base; /** @extends Base<int> */ class A extends Base {}", u"X\\Y", u"Base<int>",
         u"N\\A"},
        {u"class A {}", u"", u""},
    };
    for (const Case& c : cases) {
        ParsedNodes parsed(u"<?php " + c.code);
        const TypeNode& type = parsed.Type(c.type);
        SCOPED_TRACE(Utf8(c.code));
        // An empty name in a case means that no base class is expected; the qualified name is read
        // below only when there is one.
        EXPECT_EQ(type.BaseClassName().HasValue(), !c.name.empty());
        if (type.BaseClassName().HasValue()) {
            EXPECT_EQ(type.BaseClassName().QualifiedName().ToString(), c.name);
        }
        // The text stays empty unless a tag names the class of the extends clause, so Other<int>
        // on a class extending Base is ignored. In the alias case the tag and the clause both mean
        // X\Y: the name is resolved to X\Y, while the text stays Base<int> as written.
        EXPECT_EQ(type.BaseClassName().Written().Text(), c.nameSpec);
    }
}

TEST(TypeNodeTest, ExtendsParentHasNoBaseClassButTheQualifiedFormKeepsIt) {
    ParsedNodes bare(u"<?php class A extends parent {}");
    // A bare parent is a reserved word and not a class name, so the clause gives no base; the
    // leading backslash in the next snippet turns it into an ordinary class name.
    EXPECT_FALSE(bare.Type(u"A").BaseClassName().HasValue());
    ParsedNodes qualified(u"<?php class A extends \\parent {}");
    ASSERT_TRUE(qualified.Type(u"A").BaseClassName().HasValue());
    EXPECT_EQ(qualified.Type(u"A").BaseClassName().QualifiedName().Name().View(), u"parent");
}

TEST(TypeNodeTest, ImplementsListsEnumInterfacesFirstAndTakesImplementsTexts) {
    ParsedNodes parsed(u"<?php interface I {} interface J {}\n"
                       u"enum Pure { case A; }\n"
                       u"enum Text: string { case A = 'a'; }\n"
                       u"enum Other: string { case A = 'a'; }\n"
                       u"enum Number: int implements I { case A = 1; }\n"
                       u"/** @implements J<int> */ class C implements I, J {}\n"
                       u"interface K extends I, J {}\n");
    // Writes an interface as "name;" or, when it has a type text, as "name=text;", so one
    // comparison covers order, names and texts.
    auto texts = [&](std::u16string_view name) {
        std::u16string text;
        for (const auto& nameSpec : parsed.Type(name).Implements()) {
            text += nameSpec.QualifiedName().ToString();
            if (!nameSpec.Written().IsEmpty())
                text += u"=" + nameSpec.Written().ToString();
            text += u";";
        }
        return text;
    };
    // An enum without a backing type gets UnitEnum alone.
    EXPECT_EQ(texts(u"Pure"), u"UnitEnum;");
    // A backing type adds BackedEnum in front, with the backing type as its type argument.
    EXPECT_EQ(texts(u"Text"), u"BackedEnum=\\BackedEnum<string>;UnitEnum;");
    // Interfaces that the enum itself declares follow the built-in ones.
    EXPECT_EQ(texts(u"Number"), u"BackedEnum=\\BackedEnum<int>;UnitEnum;I;");
    EXPECT_EQ(texts(u"C"), u"I;J=J<int>;");
    // What an interface extends is also reported by Implements.
    EXPECT_EQ(texts(u"K"), u"I;J;");
    EXPECT_EQ(texts(u"I"), u"");
    // The lists every pure and every string-backed enum has are shared.
    EXPECT_EQ(parsed.Type(u"Text").Implements().data(), parsed.Type(u"Other").Implements().data());
}

TEST(TypeNodeTest, KindsAndModifiersComeFromTheDeclaration) {
    ParsedNodes parsed(u"<?php abstract class A {} final class F {} readonly class R {} interface I {} trait T {}\n"
                       u"enum E {} $x = new class {};");
    struct Case {
        std::u16string name;
        bool isClass, isInterface, isTrait, isEnum, isAbstract, isFinal, isReadOnly;
    };
    const Case cases[] = {
        {u"A", true, false, false, false, true, false, false},  {u"F", true, false, false, false, false, true, false},
        {u"R", true, false, false, false, false, false, true},  {u"I", false, true, false, false, false, false, false},
        {u"T", false, false, true, false, false, false, false}, {u"E", false, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        const TypeNode& type = parsed.Type(c.name);
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(type.IsClass(), c.isClass);
        EXPECT_EQ(type.IsInterface(), c.isInterface);
        EXPECT_EQ(type.IsTrait(), c.isTrait);
        EXPECT_EQ(type.IsEnum(), c.isEnum);
        EXPECT_EQ(type.IsAbstract(), c.isAbstract);
        EXPECT_EQ(type.IsFinal(), c.isFinal);
        EXPECT_EQ(type.IsReadOnly(), c.isReadOnly);
        EXPECT_FALSE(type.IsAnonymous());
        // Abstract, final and readonly leave the kind alone: without doc tags it is plain Type,
        // whatever the declaration.
        EXPECT_EQ(type.Kind(), NodeKind::Type);
    }
    // An anonymous class has no written name to ask for, so it is found by going through the types
    // of the root.
    const TypeNode* anonymous = nullptr;
    for (const auto& type : parsed.Root().Types())
        if (type->IsAnonymous())
            anonymous = type.get();
    ASSERT_NE(anonymous, nullptr);
    EXPECT_TRUE(anonymous->IsClass());
}

TEST(TypeNodeTest, KindCarriesIgnoredAndInternalBits) {
    ParsedNodes parsed(
        u"<?php /** @ignore */ class A {} /** @internal */ class B {} /** @internal\n * @ignore */ class C {}");
    // The tags are or-ed into the kind, so comparing the kind of a tagged class with plain Type
    // fails; the extra bits have to be masked out or expected, as here.
    EXPECT_EQ(parsed.Type(u"A").Kind(), NodeKind::Type | NodeKind::IsIgnored);
    EXPECT_EQ(parsed.Type(u"B").Kind(), NodeKind::Type | NodeKind::IsInternal);
    EXPECT_EQ(parsed.Type(u"C").Kind(), NodeKind::Type | NodeKind::IsIgnored | NodeKind::IsInternal);
}

TEST(TypeNodeTest, MethodsDifferingInCaseMergePropertiesDoNot) {
    ParsedNodes parsed(u"<?php class A { function foo() {} function FOO($x) {} function bar() {}\n"
                       u"public $p; public $P; }");
    const TypeNode& type = parsed.Type(u"A");
    // Foo is declared nowhere, yet it reaches the same merge of foo and FOO as the two written
    // spellings.
    for (std::u16string_view name : {u"foo", u"Foo", u"FOO"}) {
        auto method = type.GetMethod(syntax::Name(name));
        ASSERT_NE(method, nullptr);
        std::span<const std::shared_ptr<const tables::ITableFunction>> parts;
        // The return value tells whether the method is a merge, and parts receives the
        // declarations behind it.
        ASSERT_TRUE(controlflow::analysis::tables::MergedFunction::IsMerged(method.get(), parts));
        EXPECT_EQ(parts.size(), 2u);
    }
    EXPECT_EQ(type.GetMethod(syntax::Name(u"BAR"))->AsFunctionNode()->Name().View(), u"bar");
    // An unknown name gives a null pointer, not an empty merge.
    EXPECT_EQ(type.GetMethod(syntax::Name(u"baz")), nullptr);

    auto lower = type.GetField(syntax::VariableName(u"p"));
    auto upper = type.GetField(syntax::VariableName(u"P"));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower.get(), upper.get());
    EXPECT_EQ(lower->AsVariableNode()->Name().View(), u"p");
    EXPECT_EQ(type.GetField(syntax::VariableName(u"q")), nullptr);
    // Sorted once: methods ignoring case, fields ordinally.
    EXPECT_EQ(type.MethodsFromDecls().size(), 3u);
    // The list made from the declarations keeps foo and FOO as separate entries, hence three in
    // all; the merge shows in what GetMethod returns.
    EXPECT_EQ(type.MethodsFromDecls().front()->Name().View(), u"bar");
    // Ordinal order puts P (U+0050) before p (U+0070), although $p is declared first.
    EXPECT_EQ(Names(type.GetFields(MemberQueryFlags::Declared)), u"P,p");
}

TEST(TypeNodeTest, PropertyTagFieldsAreListedWithFlagTwoAndFoundFirst) {
    ParsedNodes parsed(u"<?php /** @property int $a\n * @property-read string $b\n * @method int m() */\n"
                       u"class A { public $a; public $c; }");
    const TypeNode& type = parsed.Type(u"A");
    EXPECT_EQ(Names(type.GetFields(MemberQueryFlags::Declared)), u"a,c");
    EXPECT_EQ(Names(type.GetFields(MemberQueryFlags::PhpDoc)), u"a,b");
    // Duplicates are not removed: a,c from the class and a,b from the tags make four entries, with
    // $a among them twice.
    EXPECT_EQ(type.GetFields(MemberQueryFlags::All).size(), 4u);
    EXPECT_EQ(type.Fields().size(), 4u);

    auto a = type.GetField(syntax::VariableName(u"a"));
    ASSERT_NE(a, nullptr);
    // $a is both declared and documented, and the lookup prefers the documented field; $c below
    // has no tag, so its declared field is returned.
    EXPECT_NE(a->AsVariableNode()->AsFromDocComment(), nullptr);
    auto c = type.GetField(syntax::VariableName(u"c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->AsVariableNode()->AsFromDocComment(), nullptr);

    // The class body has no methods, so m comes from the tag alone; GetMethod still finds it, and
    // as M, since method names ignore case.
    EXPECT_EQ(type.GetMethods(MemberQueryFlags::Declared).size(), 0u);
    ASSERT_EQ(type.GetMethods(MemberQueryFlags::PhpDoc).size(), 1u);
    EXPECT_NE(type.GetMethod(syntax::Name(u"M")), nullptr);
}

TEST(TypeNodeTest, PromotedParametersBecomeProperties) {
    ParsedNodes parsed(u"<?php class A { function __construct(public int $x, $y, private readonly string $z,\n"
                       u"protected $w = 1) {} function other(public $v) {} }");
    const TypeNode& type = parsed.Type(u"A");
    // $y has no modifier and $v belongs to an ordinary method, so neither becomes a field. The
    // others come sorted by name, not in their parameter order x, z, w.
    EXPECT_EQ(Names(type.GetFields(MemberQueryFlags::Declared)), u"w,x,z");
    auto z = type.GetField(syntax::VariableName(u"z"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->MemberAttributes(), syntax::PhpMemberAttributes::Private | syntax::PhpMemberAttributes::ReadOnly);
    // The default value of the parameter serves as the initial value of the property, here the
    // source text 1.
    EXPECT_EQ(type.GetField(syntax::VariableName(u"w"))->AsVariableNode()->InitialValue().View(), u"1");
    EXPECT_EQ(type.GetField(syntax::VariableName(u"y")), nullptr);
    EXPECT_EQ(type.GetField(syntax::VariableName(u"v")), nullptr);
}

TEST(TypeNodeTest, ConstantsAndEnumCasesAreFoundByExactName) {
    ParsedNodes parsed(u"<?php enum E: int { const C = 1; case A = 2; case a = 3; }");
    const TypeNode& type = parsed.Type(u"E");
    // A and a differ in case only and stay two constants; with C that makes three.
    EXPECT_EQ(type.ClassConstantsFromDecls().size(), 3u);
    ASSERT_NE(type.GetConstant(u"A"), nullptr);
    EXPECT_NE(type.GetConstant(u"A").get(), type.GetConstant(u"a").get());
    // Enum cases sit in the same list as constants; a non-null AsEnumCase is what tells A from the
    // plain constant C.
    EXPECT_NE(type.GetConstant(u"A")->AsConstantNode()->AsEnumCase(), nullptr);
    EXPECT_EQ(type.GetConstant(u"C")->AsConstantNode()->AsEnumCase(), nullptr);
    EXPECT_EQ(type.GetConstant(u"c"), nullptr);
    EXPECT_EQ(type.Constants().size(), 3u);
}

TEST(TypeNodeTest, SelfMaskHasTheSubclassBitExceptForFinalClassesAndTraitsAreMixed) {
    ParsedNodes parsed(u"<?php class A {} final class F {} trait T {} class B extends A {} trait U {}");
    TypeRefContext table;
    const auto a = parsed.Type(u"A").GetSelfTypeRef(table);
    // A value typed as a class that can be extended may be an instance of a subclass, so the mask
    // says so; the final class F below cannot have any.
    EXPECT_TRUE(a.IncludesSubclasses());
    EXPECT_EQ(table.ToString(a), u"A");
    const auto f = parsed.Type(u"F").GetSelfTypeRef(table);
    // Mixed is ruled out first, so that the missing subclass bit is known to belong to a mask for
    // F itself.
    EXPECT_FALSE(f.IsMixed());
    EXPECT_FALSE(f.IncludesSubclasses());
    EXPECT_EQ(table.ToString(f), u"F");
    // What self and parent mean in a trait depends on the class using it, which the trait alone
    // does not tell, so both answers are mixed.
    EXPECT_TRUE(parsed.Type(u"T").GetSelfTypeRef(table).IsMixed());
    EXPECT_TRUE(parsed.Type(u"U").GetParentTypeRef(table).IsMixed());
    EXPECT_EQ(table.ToString(parsed.Type(u"B").GetParentTypeRef(table)), u"A");
    // A class without an extends clause answers void for its parent.
    EXPECT_TRUE(parsed.Type(u"A").GetParentTypeRef(table).IsVoid());
}

TEST(TypeNodeTest, TemplateParametersAndTheirMasks) {
    ParsedNodes parsed(u"<?php /** @template T\n * @template U of \\Countable\n * @psalm-type Alias = int */\n"
                       u"class A {}");
    const TypeNode& type = parsed.Type(u"A");
    // Alias is a type alias and not a template parameter, so two entries remain, in the order of
    // their tags.
    ASSERT_EQ(type.TypeArguments().size(), 2u);
    EXPECT_EQ(type.TypeArguments()[0]->Name().View(), u"T");
    EXPECT_EQ(type.TypeArguments()[1]->Name().View(), u"U");
    TypeRefContext table;
    typeref::TypeRefMask mask;
    // The alias is missing from TypeArguments but is still found by name, and its mask is that of
    // the type it stands for.
    EXPECT_TRUE(type.TryGetTypeArgument(table, syntax::Name(u"Alias"), nullptr, mask));
    EXPECT_EQ(table.ToString(mask), u"int");
    EXPECT_TRUE(type.TryGetTypeArgument(table, syntax::Name(u"T"), nullptr, mask));
    // The return value tells whether the name is known, so read the mask only after true.
    EXPECT_FALSE(type.TryGetTypeArgument(table, syntax::Name(u"V"), nullptr, mask));
}

TEST(TypeNodeTest, MixinAndRequireTagsGiveBoundMixinClasses) {
    auto files = std::make_shared<ParsedFiles>();
    const GlobalCodeNode& root =
        files->Add(u"<?php class B {} interface J {} /** @template T */ class G {}\n"
                   u"/** @mixin B\n * @mixin G<int>\n * @phpstan-require-extends B\n * @psalm-require-implements J\n"
                   u" * @mixin int\n * @mixin */ trait A {}");
    const TypeNode* type = nullptr;
    for (const auto& candidate : root.Types())
        if (candidate->Name().View() == u"A")
            type = candidate.get();
    ASSERT_NE(type, nullptr);
    // The graph works on the same files that hold the trait, so the classes named in its tags can
    // be found next to it.
    controlflow::ClassRefGraph graph(files);
    controlflow::ClassRefNode& node = graph[syntax::QualifiedName::Parse(u"A", true)];
    std::vector<controlflow::MixinClassRefNode> mixins;
    type->CollectMixins(mixins, graph, node, node);
    // Six tags give four mixins: int is not a class and the last tag has no type, so both are
    // skipped. The rest are B, G, B again through require-extends, and J.
    ASSERT_EQ(mixins.size(), 4u);
    EXPECT_EQ(mixins[0].Node->ToString(), u"B");
    EXPECT_EQ(mixins[0].Flags, 1);
    EXPECT_EQ(mixins[1].Node->ToString(), u"G");
    // G<int> has a type argument, so its node is bound, while its ToString is still the bare G.
    EXPECT_TRUE(mixins[1].Node->IsBound());
    // A plain mixin has 1; here 19 is 16 + 2 + 1 and J's 35 is 32 + 2 + 1, so the two require tags
    // differ from each other only in the high bit.
    EXPECT_EQ(mixins[2].Flags, 19);
    EXPECT_EQ(mixins[3].Node->ToString(), u"J");
    EXPECT_EQ(mixins[3].Flags, 35);
    EXPECT_NE(mixins[0].Node->Declaration(), nullptr);
}
