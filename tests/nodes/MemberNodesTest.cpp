// Member nodes of parsed files: constants, class constants and enum cases,
// declared, promoted, hooked and documented properties, and what their
// doc comments add (help links, deprecation, summaries, type names).
#include "DeclNodesSupport.h"
#include "MemberNodesSupport.h"

#include "nodes/ClassConstantNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/ConstructorPropertyNode.h"
#include "nodes/EnumCaseNode.h"
#include "nodes/FieldNode.h"
#include "nodes/PhpDocFieldNode.h"
#include "nodes/PropertyNode.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using controlflow::typeref::TypeRefContext;
using syntax::PhpMemberAttributes;

namespace {

// Parses short PHP texts and checks what the member nodes in them report: type and value texts,
// type masks, attributes, summaries, links and deprecation. Constant and Field look a member up by
// name and throw after recording a failure, so a test does not go on with a missing one; the
// references they return point into the parsed tree, which must outlive them. A mask has meaning
// only with the TypeRefContext that made it, so ExpectedType creates the two together and returns
// text. NoEnvironment gives the platform check a default id to work with.
class NoEnvironment final : public environments::IPhpEnvironment {
public:
    const environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    environments::PhpEnvironmentId id_;
};

// Enum cases are found here as well, since a type lists them among its constants. The cast to a
// reference throws if the node is of some other class, so callers get a ConstantNode or an
// exception.
const ConstantNode& Constant(const TypeNode& type, std::u16string_view name) {
    auto constant = type.GetConstant(name);
    if (!constant || !constant->AsConstantNode()) {
        ADD_FAILURE() << "no constant " << Utf8(name);
        throw std::runtime_error("missing constant");
    }
    return dynamic_cast<const ConstantNode&>(*constant->AsConstantNode());
}

// Takes the name without the dollar sign and serves declared, promoted, hooked and documented
// properties alike. Callers that need a member of one particular node class cast the result
// themselves.
const IFieldNode& Field(const TypeNode& type, std::u16string_view name) {
    auto field = type.GetField(syntax::VariableName(name));
    const IVariableNode* node = field ? field->AsVariableNode() : nullptr;
    if (!node || !node->AsField()) {
        ADD_FAILURE() << "no field " << Utf8(name);
        throw std::runtime_error("missing field");
    }
    return *node->AsField();
}

// The mask as text; an array of one element type as "T[]".
std::u16string ExpectedType(const TypeNode& type, std::u16string_view name) {
    TypeRefContext table;
    // The null and the 0 stand in for a call site and an index the fields under test do not need.
    const typeref::TypeRefMask mask = Field(type, name).GetExpectedType(table, nullptr, 0);
    // Only a mask holding a single array type takes this path: string[] has the element type
    // string and is written as that plus brackets. A union such as X\Foo|null is printed whole by
    // the table.
    if (mask.IsSingleType() && table.IsArray(mask))
        return table.ToString(table.GetElementType(mask)) + u"[]";
    return table.ToString(mask);
}

} // namespace

TEST(MemberNodesTest, ClassConstantTypeTexts) {
    // The namespace and the import are there for the names in doc comments: Y must come out as
    // X\Y, and self as N\A.
    ParsedNodes parsed(u"<?php namespace N; use X\\Y;\n class A {\n"
                       u"const I = 1; const M = -1; const F = 1.5; const S = 'a' . 'b'; const H = \"x\";\n"
                       u"const B = true; const Z = null; const L = [1, 2]; const N = !1;\n"
                       u"const int T = 2; /** @var Y[] */ const D = []; /** @var self */ const SELF = null;\n"
                       u"const U = PHP_EOL; const O = self::I; }");
    const TypeNode& type = parsed.Type(u"N\\A");
    struct Case {
        std::u16string_view name, knownType, knownValue;
    };
    const Case cases[] = {
        {u"I", u"int", u"1"},
        {u"M", u"int", u"-1"},
        {u"F", u"float", u"1.5"},
        {u"S", u"string", u"'a'.'b'"},
        {u"H", u"string", u"'x'"},
        {u"L", u"array", u"[1,2]"},
        {u"N", u"bool", u"!1"},
        {u"T", u"int", u"2"},
        {u"D", u"X\\Y[]", u"[]"},
        {u"SELF", u"N\\A", u"null"},
        // Not known without analysis.
        {u"U", u"", u"PHP_EOL"},
        {u"O", u"", u"\\N\\A::I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const ConstantNode& constant = Constant(type, c.name);
        EXPECT_EQ(constant.KnownType().View(), c.knownType);
        EXPECT_EQ(constant.KnownValue().View(), c.knownValue);
        // A class constant reports its own kind, which sets it apart from the global constants
        // tested below.
        EXPECT_EQ(constant.Kind(), NodeKind::ClassConstant);
        EXPECT_EQ(constant.Name().View(), c.name);
    }
}

TEST(MemberNodesTest, ConstantMasks) {
    ParsedNodes parsed(u"<?php class A { const I = 1; const S = 'a' . 'b'; const int T = 2; /** @var string */\n"
                       u"const D = 1; const U = PHP_EOL; const NONE = FOO; }\n enum E { case X; }");
    TypeRefContext table;
    const TypeNode& type = parsed.Type(u"A");
    struct Case {
        std::u16string_view name, mask;
    };
    // D shows which source wins: its value is the integer 1, but the @var above it says string,
    // and string is the answer.
    const Case cases[] = {{u"I", u"int"}, {u"S", u"string"}, {u"T", u"int"}, {u"D", u"string"}};
    for (const Case& c : cases)
        EXPECT_EQ(table.ToString(Constant(type, c.name).GetType(table, nullptr)), c.mask) << Utf8(c.name);
    // A value that needs another constant gives mixed here, where the type text in the previous
    // test is empty.
    EXPECT_TRUE(Constant(type, u"U").GetType(table, nullptr).IsMixed());
    // The mask of an enum case is the enum itself, though the case has no type text: KnownType is
    // null while GetType prints E.
    const ConstantNode& enumCase = Constant(parsed.Type(u"E"), u"X");
    EXPECT_EQ(table.ToString(enumCase.GetType(table, nullptr)), u"E");
    EXPECT_TRUE(enumCase.KnownType().IsNull());

    tables::ConstantValue value;
    // Unlike KnownValue, this evaluates the expression, so 'a' . 'b' becomes the string ab.
    // PHP_EOL cannot be worked out from the text alone, and the call returns false for it.
    ASSERT_TRUE(Constant(type, u"S").TryGetValue(value));
    EXPECT_EQ(std::get<std::u16string>(value), u"ab");
    EXPECT_FALSE(Constant(type, u"U").TryGetValue(value));
}

TEST(MemberNodesTest, GlobalConstantsFromConstAndDefine) {
    // Four declarations give three constants, because a define whose name is a variable has no
    // name to record.
    ParsedNodes parsed(u"<?php namespace N; const A = 1, B = 'x'; define('C', 2.5); define($x, 1);");
    const auto constants = parsed.Root().Constants();
    // The checks below index the list, so a wrong count has to stop the test here.
    ASSERT_EQ(constants.size(), 3u);
    EXPECT_EQ(constants[0]->QualifiedName().ToString(), u"N\\A");
    EXPECT_EQ(constants[0]->KnownType().View(), u"int");
    EXPECT_EQ(constants[1]->KnownType().View(), u"string");
    // define takes its name as it is written, so C lies outside the namespace N, while a const
    // statement puts A inside it.
    EXPECT_EQ(constants[2]->QualifiedName().ToString(), u"C");
    EXPECT_EQ(constants[2]->KnownType().View(), u"float");
    EXPECT_EQ(constants[0]->Kind(), NodeKind::Constant);
    // The context of a global constant is the node of its file. The cast moves the root's address
    // to its ITypeContext part, so that the two pointers compare equal.
    EXPECT_EQ(&constants[0]->TypeContext(), static_cast<const typeref::ITypeContext*>(&parsed.Root()));
}

TEST(MemberNodesTest, MemberAttributesOfEachKind) {
    // Read-only is written in several ways here: the readonly modifier on a property or a whole
    // class, an @readonly tag on a property or a promoted parameter, and an @property-read tag on
    // the class.
    ParsedNodes parsed(u"<?php /** @property-read int $r\n * @property int $w */ class A {\n"
                       u"protected const C = 1; final public const F = 2;\n"
                       u"private static $s; /** @readonly */ public $d; public readonly int $ro;\n"
                       u"function __construct(protected $p, /** @readonly */ public $q) {} }\n"
                       u"readonly class R { public int $x; function __construct(public int $y) {} }\n"
                       u"interface I { public int $h { get; } }\n enum E { case X; }");
    const TypeNode& a = parsed.Type(u"A");
    struct Case {
        const TypeNode* type;
        std::u16string_view name;
        bool constant;
        PhpMemberAttributes attributes;
    };
    // Constants and enum cases carry Static although PHP does not write it on them. Public is
    // named only where nothing else applies, as for w; a public member with another attribute,
    // such as F or d, is expected with that attribute alone. The property h is Abstract because
    // its get hook in the interface has no body.
    const Case cases[] = {
        {&a, u"C", true, PhpMemberAttributes::Protected | PhpMemberAttributes::Static},
        {&a, u"F", true, PhpMemberAttributes::Final | PhpMemberAttributes::Static},
        {&parsed.Type(u"E"), u"X", true, PhpMemberAttributes::Static},
        {&a, u"s", false, PhpMemberAttributes::Private | PhpMemberAttributes::Static},
        {&a, u"d", false, PhpMemberAttributes::ReadOnly},
        {&a, u"ro", false, PhpMemberAttributes::ReadOnly},
        {&a, u"p", false, PhpMemberAttributes::Protected},
        {&a, u"q", false, PhpMemberAttributes::ReadOnly},
        {&a, u"r", false, PhpMemberAttributes::ReadOnly},
        {&a, u"w", false, PhpMemberAttributes::Public},
        // Every property of a read-only class is read-only, declared or promoted.
        {&parsed.Type(u"R"), u"x", false, PhpMemberAttributes::ReadOnly},
        {&parsed.Type(u"R"), u"y", false, PhpMemberAttributes::ReadOnly},
        {&parsed.Type(u"I"), u"h", false, PhpMemberAttributes::Abstract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        // Constants and properties live in separate lookups, so the flag selects which one is
        // asked for the name.
        if (c.constant) {
            const auto* member = c.type->GetConstant(c.name)->AsTypeMember();
            ASSERT_NE(member, nullptr);
            EXPECT_EQ(member->MemberAttributes(), c.attributes);
            // The owner is compared by address: it must be the very node the member was looked up
            // in.
            EXPECT_EQ(member->MemberOf(), c.type);
        } else {
            const IFieldNode& field = Field(*c.type, c.name);
            EXPECT_EQ(field.MemberAttributes(), c.attributes);
            EXPECT_EQ(field.MemberOf(), c.type);
            // Promoted and documented properties report the same kind as declared ones, so the
            // kind does not tell them apart.
            EXPECT_EQ(field.Kind(), NodeKind::Field);
        }
    }
    // The keyword is the word that introduces the variable. A property with only a visibility has
    // none, and r gives @property although its tag is written @property-read.
    EXPECT_EQ(Field(a, u"s").VariableKeyword().View(), u"static");
    EXPECT_TRUE(Field(a, u"d").VariableKeyword().IsNull());
    EXPECT_EQ(Field(a, u"r").VariableKeyword().View(), u"@property");
}

TEST(MemberNodesTest, PropertyTypesFromDeclarationsTagsAndNullInitializers) {
    // The members pair a declared type, a doc comment and a null initializer in different ways, so
    // that each source is seen both alone and against another.
    ParsedNodes parsed(
        u"<?php namespace N; use X\\Foo; class A {\n"
        u"/** @var string[] */ public array $list; public int $n; /** @var Foo */ public $foo = null;\n"
        u"/** @var int */ public $i = null; public ?Foo $typed = null; /** @var int */ public mixed $m;\n"
        u"/** @var Foo|null */ public $doc; public $none;\n"
        u"function __construct(/** @var int[] */ public array $p, public string $q,\n"
        u"public $r) {} }\n"
        u"/** @param Foo $c */ class B { function __construct(public $c) {} }");
    const TypeNode& type = parsed.Type(u"N\\A");
    struct Case {
        std::u16string_view name, mask;
    };
    // A more precise doc comment replaces the declared type: list goes from array to string[] and
    // m from mixed to int. A null initializer adds null to the documented class of foo, giving
    // X\Foo|null, but leaves the documented int of i as it is.
    const Case cases[] = {
        {u"list", u"string[]"},     {u"n", u"int"}, {u"foo", u"X\\Foo|null"}, {u"i", u"int"},
        {u"typed", u"X\\Foo|null"}, {u"m", u"int"}, {u"doc", u"X\\Foo|null"}, {u"p", u"int[]"},
        {u"q", u"string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpectedType(type, c.name), c.mask) << Utf8(c.name);
    TypeRefContext table;
    // Having no type at all differs by kind of property: the plain one yields a mask without type
    // bits, while the promoted parameter r yields mixed.
    EXPECT_FALSE(Field(type, u"none").GetExpectedType(table, nullptr, 0).HasTypeBits());
    EXPECT_TRUE(Field(type, u"r").GetExpectedType(table, nullptr, 0).IsMixed());
    // The documented mask carries the hint bit.
    EXPECT_TRUE(Field(type, u"list").GetExpectedType(table, nullptr, 0).IsHint());
}

// The project supplies the tables needed to learn that C implements I. With that known the
// documented type narrows the declared one, and C alone remains.
TEST(MemberNodesTest, InAProjectADocumentedSubtypeOfTheDeclaredTypeWins) {
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    // D has no relation to I, so its doc comment cannot count as a narrowing of the declared type.
    const GlobalCodeNode& root = files->Add(u"<?php interface I {} class C implements I {} class D {}\n"
                                            u"class A { /** @var C */ public I $c; /** @var D */ public I $d; }");
    // Add returns the file's root and not a type, so A is picked out of the root's types by hand;
    // the assertion guards the dereferences after it.
    const TypeNode* type = nullptr;
    for (const auto& candidate : root.Types())
        if (candidate->Name().View() == u"A")
            type = candidate.get();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(ExpectedType(*type, u"c"), u"C");
    // Not a subtype: both.
    EXPECT_EQ(ExpectedType(*type, u"d"), u"D|I");
}

TEST(MemberNodesTest, DoctrineRelationsTypeTheirProperties) {
    // The attributes are written through the alias ORM, so they are recognised only once the
    // import has been applied to their names.
    ParsedNodes parsed(u"<?php namespace App; use Doctrine\\ORM\\Mapping as ORM;\n"
                       u"class A { #[ORM\\OneToMany(targetEntity: B::class)] public $items;\n"
                       u"#[ORM\\ManyToOne(targetEntity: C::class)] public $owner;\n"
                       u"#[ORM\\ManyToOne(targetEntity: C::class)] public ?D $typed; }");
    const TypeNode& type = parsed.Type(u"App\\A");
    TypeRefContext table;
    const auto items = Field(type, u"items").GetExpectedType(table, nullptr, 0);
    // A to-many relation has two types at once, the collection object and an array of the entity;
    // the next two checks take one each.
    ASSERT_EQ(items.Count(), 2);
    // The array bits are removed from the object mask first, so that only the collection class is
    // left to print.
    EXPECT_EQ(table.ToString(table.GetObjectsFromMask(items) & ~table.ArraysMask()),
              u"Doctrine\\Common\\Collections\\Collection");
    EXPECT_EQ(table.ToString(table.GetElementType(table.GetArraysFromMask(items))), u"App\\B");
    // A to-one relation gives the entity itself, with neither a collection nor an array around it.
    EXPECT_EQ(ExpectedType(type, u"owner"), u"App\\C");
    // The mapped entity replaces the declared type.
    EXPECT_EQ(ExpectedType(type, u"typed"), u"App\\C");
}

TEST(MemberNodesTest, MergeTypesOfDeclaredAndDocumentedMasks) {
    ParsedNodes parsed(u"<?php class A { public $x; }");
    // The merge is called on the concrete node, as it takes the two masks directly and does not
    // read the property's own declaration.
    const auto& field = dynamic_cast<const FieldNode&>(Field(parsed.Type(u"A"), u"x"));
    TypeRefContext table;
    const auto intMask = table.GetIntTypeMask();
    const auto stringMask = table.GetStringTypeMask();
    const auto mixed = typeref::TypeRefMask::Mixed();
    const auto none = typeref::TypeRefMask();
    // An array of mixed is what a bare array declaration amounts to, which is why string[] may
    // replace it below.
    const auto array = table.GetArrayTypeMask(mixed);
    const auto strings = table.GetArrayTypeMask(stringMask);
    // The declared mask comes first and the documented one second. An empty or mixed declaration
    // gives way to a documented type, but mixed stays when the doc comment adds nothing.
    EXPECT_EQ(field.MergeTypes(table, none, stringMask), stringMask);
    EXPECT_EQ(field.MergeTypes(table, mixed, stringMask), stringMask);
    EXPECT_EQ(field.MergeTypes(table, mixed, none), mixed);
    EXPECT_EQ(field.MergeTypes(table, mixed, mixed), mixed);
    EXPECT_EQ(field.MergeTypes(table, array, strings), strings);
    // Outside a project nothing says the declared type accepts the documented one.
    EXPECT_EQ(field.MergeTypes(table, intMask, stringMask), intMask | stringMask);
    // A documented mixed does not replace a declared int; the two are joined like other unrelated
    // types.
    EXPECT_EQ(field.MergeTypes(table, intMask, mixed), intMask | mixed);
}

TEST(MemberNodesTest, PromotedParameterDocumentedTypeOrder) {
    // The constructor's doc comment names $b, $c and $d, while $a and $b also have comments of
    // their own next to the parameter. For $d the plain @param comes after the @phpstan-param, so
    // the result cannot come from order alone.
    ParsedNodes parsed(u"<?php class A {\n"
                       u"/** @param string $b\n * @param float $c\n * @phpstan-param int $d\n * @param string $d */\n"
                       u"function __construct(/** @var int */ public $a, /** @param bool $b */ public $b,\n"
                       u"public $c, public $d, public int $e) {} }");
    const TypeNode& type = parsed.Type(u"A");
    struct Case {
        std::u16string_view name, doc;
    };
    // A comment at the parameter beats the constructor's, so b is bool and not string. Without one
    // the constructor's tag is used, float for c, and @phpstan-param beats @param, int for d. The
    // hint covers doc comments only, so e gives empty text despite its declared int.
    const Case cases[] = {{u"a", u"int"}, {u"b", u"bool"}, {u"c", u"float"}, {u"d", u"int"}, {u"e", u""}};
    for (const Case& c : cases) {
        const auto& field = dynamic_cast<const ConstructorPropertyNode&>(Field(type, c.name));
        EXPECT_EQ(field.DocTypeHint(), c.doc) << Utf8(c.name);
    }
    // The declared type still counts for the expected type when there is no documented one.
    EXPECT_EQ(ExpectedType(type, u"e"), u"int");
}

TEST(MemberNodesTest, SummariesJoinTheDocSummaryAndTheVarDescription) {
    ParsedNodes parsed(u"<?php class A {\n/** The count.\n * @var int how many */ public $a;\n"
                       u"/** @var int how many */ public $b;\n/** Only this. */ public $c; public $d;\n"
                       u"/** @staticvar int kept */ public $e; }\n"
                       u"/** @property int $p the p */ class B {}");
    const TypeNode& type = parsed.Type(u"A");
    // Both parts are present here, so a blank line stands between them; b and c show that one part
    // alone comes without a separator.
    EXPECT_EQ(Field(type, u"a").Summary().View(), u"The count.\n\nhow many");
    EXPECT_EQ(Field(type, u"b").Summary().View(), u"how many");
    EXPECT_EQ(Field(type, u"c").Summary().View(), u"Only this.");
    // No doc comment gives a null summary and not an empty text.
    EXPECT_TRUE(Field(type, u"d").Summary().IsNull());
    // A @staticvar tag supplies its description in the same way as @var.
    EXPECT_EQ(Field(type, u"e").Summary().View(), u"kept");
    // A documented property has no comment of its own, so its summary is the text after the name
    // in the class's tag.
    EXPECT_EQ(Field(parsed.Type(u"B"), u"p").Summary().View(), u"the p");
}

TEST(MemberNodesTest, LinkAndDeprecationTexts) {
    ParsedNodes parsed(u"<?php /** @link https://example.com/a?b=1 see the page */ class L {}\n"
                       u"/** @link /relative/page */ class R {}\n"
                       u"/** @deprecated 1.2: Use other instead. */ class D1 {}\n"
                       u"/** @deprecated since ever */ class D2 {}\n"
                       u"/** @deprecated */ class D3 {}\n"
                       u"/** @deprecated 2.0 */ class D4 {}\n"
                       u"class N {}\n"
                       u"class M { /** @deprecated 3.1 gone\n * @link http://x.org/c */ const C = 1; }");
    // The address ends at the first space, so its query part is kept and the words after it are
    // dropped.
    EXPECT_EQ(parsed.Type(u"L").F1HelpUrl().View(), u"https://example.com/a?b=1");
    // A relative link yields no help address, and the result is null and not the raw text.
    EXPECT_TRUE(parsed.Type(u"R").F1HelpUrl().IsNull());
    EXPECT_EQ(Constant(parsed.Type(u"M"), u"C").F1HelpUrl().View(), u"http://x.org/c");

    NoEnvironment environment;
    struct Case {
        std::u16string_view name;
        int32_t status;
        std::u16string_view version, message;
    };
    // The text after @deprecated is split only when it starts with a version: "1.2: Use other
    // instead." gives 1.2 and the rest without the colon, while "since ever" goes whole into the
    // message. The tag alone is enough for the Deprecated status.
    const Case cases[] = {
        {u"D1", INodePlatform::Deprecated, u"1.2", u"Use other instead."},
        {u"D2", INodePlatform::Deprecated, u"", u"since ever"},
        {u"D3", INodePlatform::Deprecated, u"", u""},
        {u"D4", INodePlatform::Deprecated, u"2.0", u""},
        {u"N", INodePlatform::NoRestriction, u"", u""},
    };
    for (const Case& c : cases) {
        // The question marks show that both outputs are written in each case, even for N, which
        // has no restriction and must end with two empty texts.
        std::u16string version = u"?", message = u"?";
        EXPECT_EQ(parsed.Type(c.name).CheckTargetPlatform(environment, version, message), c.status) << Utf8(c.name);
        EXPECT_EQ(version, c.version) << Utf8(c.name);
        EXPECT_EQ(message, c.message) << Utf8(c.name);
    }
    std::u16string version, message;
    // A class constant goes through the same check, and the line break before its @link ends the
    // message at gone.
    EXPECT_EQ(Constant(parsed.Type(u"M"), u"C").CheckTargetPlatform(environment, version, message),
              INodePlatform::Deprecated);
    EXPECT_EQ(version, u"3.1");
    EXPECT_EQ(message, u"gone");
}

TEST(MemberNodesTest, SelfInDocumentedTypesStaysSelfOnlyInTraits) {
    ParsedNodes parsed(
        u"<?php namespace N; use X\\Y;\n"
        u"class C { /** @var self */ const A = null; /** @var Y|\\Z|int|static|parent */ const B = null; }\n"
        u"trait T { /** @var self */ const A = null; }\n"
        u"/** @template Q */ class G { /** @var Q */ const A = null; }\n"
        u"/** @property Y $p */ class P {}");
    // In a class, self is replaced by the full class name.
    EXPECT_EQ(Constant(parsed.Type(u"N\\C"), u"A").KnownType().View(), u"N\\C");
    // Each part of a union is resolved separately: Y through the import, \Z by dropping its
    // leading separator, while int, static and parent stay as they are.
    EXPECT_EQ(Constant(parsed.Type(u"N\\C"), u"B").KnownType().View(), u"X\\Y|Z|int|static|parent");
    // In PHP, self in a trait means the class that uses the trait, which the trait's own text
    // cannot tell, so the word is kept.
    EXPECT_EQ(Constant(parsed.Type(u"N\\T"), u"A").KnownType().View(), u"self");
    // A template parameter is not a class, so Q must not be given the namespace and become N\Q.
    EXPECT_EQ(Constant(parsed.Type(u"N\\G"), u"A").KnownType().View(), u"Q");
    const auto& property = dynamic_cast<const PhpDocFieldNode&>(Field(parsed.Type(u"N\\P"), u"p"));
    // The type in a class-level @property tag is resolved through the file's imports too, in the
    // text as well as in the mask.
    EXPECT_EQ(property.KnownType().View(), u"X\\Y");
    EXPECT_EQ(ExpectedType(parsed.Type(u"N\\P"), u"p"), u"X\\Y");
}

TEST(MemberNodesTest, HookedPropertiesHaveAGetter) {
    // The first property has both hooks and the second only a set hook, so just the first has a
    // getter to find.
    ParsedNodes parsed(u"<?php class A { public int $x { get => 1; set { } } public $y { set { } } }");
    const TypeNode& type = parsed.Type(u"A");
    const auto& x = dynamic_cast<const PropertyNode&>(Field(type, u"x"));
    ASSERT_NE(x.GetterHook(), nullptr);
    EXPECT_EQ(dynamic_cast<const PropertyNode&>(Field(type, u"y")).GetterHook(), nullptr);
    std::shared_ptr<const controlflow::analysis::IRoutine> getter;
    EXPECT_TRUE(x.TryGetGetter(getter));
    ASSERT_NE(getter, nullptr);
    // The variable still holds the routine of x when this call starts, so the null check after it
    // shows that a failed lookup clears its output.
    EXPECT_FALSE(dynamic_cast<const FieldNode&>(Field(type, u"y")).TryGetGetter(getter));
    EXPECT_EQ(getter, nullptr);
    // Hooks leave the declared type in force: x is int because of its declaration.
    EXPECT_EQ(ExpectedType(type, u"x"), u"int");
}
