// Source declarations as manual entries: summaries, parameters, which
// members a type keeps, member addresses, annotations, doc-comment methods
// and the two flag conversions.
#include "../nodes/DeclNodesSupport.h"
#include "LibraryNodesSupport.h"

#include "library/nodes/AliasedMethodNode.h"
#include "library/serialization/SerializableModelExtensions.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
namespace mm = quorvale::php::manual::model;
using library::serialization::SerializableModelExtensions;
using syntax::PhpMemberAttributes;

namespace {

std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

// The name is the full one, so a type C in namespace App is asked for as "App\C". Throwing for an
// unknown name allows a reference to be returned.
const nodes::TypeNode& TypeOf(const nodes::GlobalCodeNode& root, std::u16string_view name) {
    for (const auto& type : root.Types())
        if (type->Name().View() == name)
            return *type;
    throw std::runtime_error("missing type");
}

// Constants and properties share one list and come out in its order; an absent list gives no
// names, and an entry without a name shows as "?".
std::vector<std::string> MemberNames(const mm::Type& type) {
    std::vector<std::string> names;
    for (const auto& member : type.ConstantsAndProperties.value_or(std::vector<mm::ConstantOrProperty>{}))
        names.push_back(Utf8(member.Name.value_or(u"?")));
    return names;
}

} // namespace

TEST(SourceModelSerializationTest, LocalizedSummaries) {
    // Blank text and a lone inheritDoc marker say nothing of their own, so there is no summary at
    // all rather than an empty one.
    EXPECT_FALSE(SerializableModelExtensions::AsLocalizedString(u"  \n "));
    EXPECT_FALSE(SerializableModelExtensions::AsLocalizedString(u"  {@inheritDoc}\n"));
    const auto text = SerializableModelExtensions::AsLocalizedString(u"  Reads a file.\n");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->Entries.size(), 1u);
    EXPECT_EQ(Utf8(text->Entries[0].first), "en");
    EXPECT_EQ(Utf8(text->Entries[0].second.value_or(u"")), "Reads a file.");
}

TEST(SourceModelSerializationTest, ParametersAndTheirDefaults) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
/**
 * @param int[] $list the items
 * @param mixed $any
 */
function f(array $list = array(), $any = array(1, 2), &$out = null, string ...$rest) {}
function none() {}
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const nodes::IFunctionNode* f = nullptr;
    const nodes::IFunctionNode* none = nullptr;
    for (const auto& function : root.Functions())
        (function->Name().View() == u"f" ? f : none) = function.get();
    ASSERT_TRUE(f && none);
    // No parameters means no list, not an empty list; the value() below would throw if f had none.
    EXPECT_FALSE(SerializableModelExtensions::GetFunctionParametersModel(*none));
    const auto parameters = SerializableModelExtensions::GetFunctionParametersModel(*f).value();
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(Utf8(parameters[0].Name.value()), "list");
    // The default array() is stored as "[]". The declared hint and the documented type are kept
    // apart: "array" in TypeHint, "int[]" in Type.
    EXPECT_EQ(Utf8(parameters[0].InitialValue.value()), "[]");
    EXPECT_EQ(Utf8(parameters[0].TypeHint.value_or(u"")), "array");
    EXPECT_EQ(Utf8(parameters[0].Type.value_or(u"")), "int[]");
    EXPECT_EQ(Utf8(parameters[0].Summary.value().Entries.at(0).second.value()), "the items");
    EXPECT_NE(Utf8(parameters[1].InitialValue.value()), "[]");
    EXPECT_FALSE(parameters[1].Type) << "a documented mixed is not stored";
    EXPECT_TRUE(parameters[2].IsByRef);
    EXPECT_TRUE(parameters[3].IsVariadic);
    EXPECT_FALSE(parameters[3].IsByRef);
}

// A class's private property is out of reach for users of the library, while a trait's is copied
// into the class that uses the trait and so has to be in its entry.
TEST(SourceModelSerializationTest, PrivatePropertiesStayOnlyInTraits) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
class C { private $hidden; protected $kept; const K = 1; }
trait T { private $own; }
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const mm::Type c = SerializableModelExtensions::Serialize(TypeOf(root, u"C"));
    EXPECT_EQ(MemberNames(c), (std::vector<std::string>{"kept", "K"}));
    const mm::Type t = SerializableModelExtensions::Serialize(TypeOf(root, u"T"));
    EXPECT_EQ(MemberNames(t), (std::vector<std::string>{"own"}));
    EXPECT_TRUE(mm::HasAny(t.Attributes, mm::MemberAttributes::IsTrait));
}

TEST(SourceModelSerializationTest, PrefixModelUriLeavesAnchorsAndEmptyAddresses) {
    mm::Type type;
    type.Methods.emplace();
    type.Methods->emplace_back().Uri = u"#12";
    type.Methods->emplace_back().Uri = u"src/A.php#3";
    type.Methods->emplace_back();
    type.ConstantsAndProperties.emplace();
    type.ConstantsAndProperties->emplace_back().Uri = u"B.php#1";
    // An empty prefix changes nothing: joined with a slash it would give "/src/A.php#3", an
    // absolute path.
    SerializableModelExtensions::PrefixModelUri(type, u"");
    EXPECT_EQ(Utf8(*(*type.Methods)[1].Uri), "src/A.php#3");
    // An address that is only an anchor, "#12", points into the file of its type, so a folder in
    // front would break it. An absent address stays absent.
    SerializableModelExtensions::PrefixModelUri(type, u"vendor/pkg");
    EXPECT_EQ(Utf8(*(*type.Methods)[0].Uri), "#12");
    EXPECT_EQ(Utf8(*(*type.Methods)[1].Uri), "vendor/pkg/src/A.php#3");
    EXPECT_FALSE((*type.Methods)[2].Uri);
    EXPECT_EQ(Utf8(*(*type.ConstantsAndProperties)[0].Uri), "vendor/pkg/B.php#1");
}

TEST(SourceModelSerializationTest, FlagConversions) {
    using M = mm::MemberAttributes;
    using P = PhpMemberAttributes;
    struct Case {
        M model;
        P php;
    };
    const Case toPhp[] = {
        {M::Private, P::Private},       {M::Protected, P::Protected},
        {M::Final, P::Final},           {M::Abstract, P::Abstract},
        {M::Static, P::Static},         {M::IsReadOnly, P::ReadOnly},
        {M::IsInterface, P::Interface}, {M::IsTrait, P::Trait},
        {M::IsEnum, P::Enum},           {M::Private | M::Static | M::Final, P::Private | P::Static | P::Final},
    };
    for (const Case& test : toPhp)
        EXPECT_EQ(static_cast<int>(SerializableModelExtensions::AsPhpMemberAttributes(test.model)),
                  static_cast<int>(test.php))
            << static_cast<int>(test.model);
    // Public has no model bit, so it becomes None. Of several kind bits one is kept, interface
    // before trait and trait before enum.
    const Case toModel[] = {
        {M::Private, P::Private},
        {M::Protected | M::Abstract, P::Protected | P::Abstract},
        {M::IsReadOnly | M::Static | M::Final, P::ReadOnly | P::Static | P::Final},
        // The first kind bit decides; a class has none.
        {M::IsInterface, P::Interface | P::Trait},
        {M::IsTrait, P::Trait | P::Enum},
        {M::IsEnum, P::Enum},
        {M::None, P::Public},
    };
    for (const Case& test : toModel)
        EXPECT_EQ(static_cast<int>(SerializableModelExtensions::AsMemberAttributes(test.php)),
                  static_cast<int>(test.model))
            << static_cast<int>(test.php);
}

TEST(SourceModelSerializationTest, TypesInAProjectTakeTheirMixinsAndRelativeAddresses) {
    auto files = std::make_shared<nodes::testing::ParsedFiles>();
    // The project is attached before the file is added, because the mixins and the
    // project-relative address are read here from a file that belongs to one.
    files->AttachProject();
    const nodes::GlobalCodeNode& root = files->Add(uR"(<?php
class Helper { function help() {} }
/**
 * Uses the helper.
 * @mixin Helper
 */
class C {
    /** Runs. */
    function run(): int {}
}
)",
                                                   u"/w/src/C.php");
    const mm::Type c = SerializableModelExtensions::Serialize(TypeOf(root, u"C"));
    EXPECT_EQ(c.Mixins, (std::optional<std::vector<std::u16string>>{{u"Helper"}}));
    EXPECT_EQ(Utf8(c.Uri.value_or(u"")), "src/C.php#6");
    EXPECT_EQ(Utf8(c.Summary.value().Entries.at(0).second.value()), "Uses the helper.");
    ASSERT_TRUE(c.Methods && c.Methods->size() == 1);
    const mm::Function& run = c.Methods->front();
    EXPECT_EQ(Utf8(run.Uri.value_or(u"")), "#8");
    EXPECT_EQ(Utf8(run.ReturnTypeHint.value_or(u"")), "int");
    EXPECT_EQ(Utf8(run.Summary.value().Entries.at(0).second.value()), "Runs.");
}

namespace {

// The result points into the given entry, which therefore has to outlive it. An entry without a
// method list and a list without the name both end in the exception.
const mm::Function& MethodOf(const mm::Type& type, std::u16string_view name) {
    if (type.Methods)
        for (const mm::Function& method : *type.Methods)
            if (method.Name == name)
                return method;
    throw std::runtime_error("missing method " + Utf8(name));
}

} // namespace

TEST(SourceModelSerializationTest, AssertionsSelfOutAndPurityBecomeAnnotations) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
namespace App;
class Foo {}
class C {
    /**
     * @phpstan-assert !int $x
     * @psalm-assert-if-false =Foo $y the check
     * @phpstan-self-out Foo<int>
     * @pure
     */
    function all($x, $y) {}
    /** @phpstan-impure */
    function impure() {}
    /**
     * @pure
     * @phpstan-impure
     */
    function both() {}
    /** @return int */
    function none() {}
}
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const mm::Type c = SerializableModelExtensions::Serialize(TypeOf(root, u"App\\C"));
    using List = std::optional<std::vector<std::u16string>>;
    // In all, the marks "!" and "=" stay in front of the type, while the text "the check" after
    // the variable is dropped. In both, the two tags contradict each other and neither is stored.
    // A @return is no annotation, so none has no list.
    const struct {
        std::u16string_view method;
        List annotations;
    } cases[] = {
        // Class names are made full: the stub is read outside the namespace.
        {u"all", List{{u"@phpstan-assert !int $x", u"@psalm-assert-if-false =App\\Foo $y",
                       u"@phpstan-self-out App\\Foo<int>", u"@pure"}}},
        {u"impure", List{{u"@phpstan-impure"}}},
        {u"both", std::nullopt},
        {u"none", std::nullopt},
    };
    for (const auto& test : cases) {
        const List& got = MethodOf(c, test.method).Annotations;
        EXPECT_EQ(got, test.annotations) << Utf8(test.method) << ": "
                                         << (got && !got->empty() ? Utf8(got->front()) : std::string("none"));
    }
}

// The annotations are only worth storing if the library reads them back as
// the same tags.
TEST(SourceModelSerializationTest, AnnotationsReadBackAsTagsOfTheLibraryMethod) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
class C {
    /**
     * @psalm-assert-if-true !string $value
     * @phpstan-self-out static
     * @phpstan-impure
     */
    function check($value) {}
    /** @psalm-pure */
    function pure() {}
}
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    mm::Content content;
    // The entry goes through a library here, so what is read below comes from the stored
    // annotations and not from the parsed doc comment.
    content.Types = std::vector{SerializableModelExtensions::Serialize(TypeOf(root, u"C"))};
    const auto library = library::testing::BuildLibrary(content);
    ASSERT_EQ(library->Types().size(), 1u);
    const auto& type = dynamic_cast<const library::LibraryTypeNode&>(*library->Types()[0]);
    const library::LibraryMethodNode* check = nullptr;
    const library::LibraryMethodNode* pure = nullptr;
    for (const library::LibraryMethodNode* method : type.OwnMethods())
        (method->Name().View() == u"check" ? check : pure) = method;
    ASSERT_TRUE(check && pure && check->Annotations());
    EXPECT_FALSE(check->IsPure());
    EXPECT_TRUE(pure->IsPure());
    std::vector<std::string> tags;
    // Entries form a linked list. Those of another kind are passed over, so @phpstan-impure does
    // not appear in tags; its effect shows in IsPure above.
    for (const auto* entry = check->Annotations()->GetEntries(); entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::TypeVarDescTag*>(entry))
            tags.push_back(Utf8(tag->Name().View()) + ":" + Utf8(tag->TypeName().View()) + ":" +
                           Utf8(tag->VariableName().View()));
    // Each text is tag, type and variable. The variable has lost its dollar sign, and the self-out
    // tag has none, which leaves the empty end after the last colon.
    EXPECT_EQ(tags, (std::vector<std::string>{"psalm-assert-if-true:!string:value", "phpstan-self-out:static:"}));
}

// No object is an instance of a trait, so a trait's return type that names the trait itself is
// stored as "static". ?T becomes "static|null", int is untouched, and class K keeps its own name
// because a class is a real type.
TEST(SourceModelSerializationTest, ATraitPrintsItselfAsStatic) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
trait T {
    function own(): T { return new K(); }
    function maybe(): ?T { return null; }
    function count(): int { return 1; }
}
class K {
    use T;
    function own(): K { return new K(); }
}
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const mm::Type t = SerializableModelExtensions::Serialize(TypeOf(root, u"T"));
    const mm::Type k = SerializableModelExtensions::Serialize(TypeOf(root, u"K"));
    const struct {
        const mm::Type& type;
        std::u16string_view method;
        std::string returnType;
    } cases[] = {
        {t, u"own", "static"},
        {t, u"maybe", "static|null"},
        {t, u"count", "int"},
        {k, u"own", "K"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Utf8(MethodOf(test.type, test.method).ReturnType.value_or(u"(none)")), test.returnType)
            << Utf8(test.type.Name.value_or(u"")) << "::" << Utf8(test.method);
}

TEST(SourceModelSerializationTest, DocCommentMethodsKeepTheirTagLineAndReturnText) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
namespace App;
/**
 * @method static int count(string $a, $b = 1) Counts.
 * @method $this fluent()
 */
class C {}
/**
 * @method Builder withScope()
 * @method withNothing()
 * @method static withStatic()
 * @method Other without()
 */
trait T {}
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const mm::Type c = SerializableModelExtensions::Serialize(TypeOf(root, u"App\\C"));
    const mm::Function& count = MethodOf(c, u"count");
    // The static after @method is a flag here because a type follows it; in withStatic below it is
    // the return type itself.
    EXPECT_EQ(static_cast<int>(count.Attributes),
              static_cast<int>(mm::MemberAttributes::Static | mm::MemberAttributes::IsFromDocBlock));
    EXPECT_EQ(Utf8(count.Uri.value_or(u"")), "#3");
    EXPECT_EQ(Utf8(count.Summary.value().Entries.at(0).second.value()), "Counts.");
    // The text after the signature describes the method, so it goes to Summary. The type comes
    // from a doc comment, so it is in ReturnType and the declared hint stays empty.
    EXPECT_FALSE(count.ReturnSummary);
    EXPECT_FALSE(count.ReturnTypeHint);
    ASSERT_TRUE(count.Parameters && count.Parameters->size() == 2);
    EXPECT_EQ(Utf8((*count.Parameters)[0].TypeHint.value_or(u"")), "string");
    EXPECT_EQ(Utf8((*count.Parameters)[1].InitialValue.value_or(u"")), "1");

    const mm::Type t = SerializableModelExtensions::Serialize(TypeOf(root, u"App\\T"));
    // The rule for with needs more than the four letters: without keeps "App\Other". withScope
    // gains static beside its type, withNothing gets static alone, and withStatic does not get it
    // twice. The $this of fluent is stored as static.
    const struct {
        const mm::Type& type;
        std::u16string_view method;
        std::string returnType;
        std::string uri;
    } cases[] = {
        {c, u"count", "int", "#3"},
        {c, u"fluent", "static", "#4"},
        // A trait's `with...` builder method returns the calling type.
        {t, u"withScope", "static|App\\Builder", "#8"},
        {t, u"withNothing", "static", "#9"},
        {t, u"withStatic", "static", "#10"},
        {t, u"without", "App\\Other", "#11"},
    };
    for (const auto& test : cases) {
        const mm::Function& method = MethodOf(test.type, test.method);
        EXPECT_EQ(Utf8(method.ReturnType.value_or(u"(none)")), test.returnType) << Utf8(test.method);
        EXPECT_EQ(Utf8(method.Uri.value_or(u"")), test.uri) << Utf8(test.method);
        EXPECT_TRUE(mm::HasAny(method.Attributes, mm::MemberAttributes::IsFromDocBlock)) << Utf8(test.method);
    }
}

TEST(SourceModelSerializationTest, ATraitsDocCommentMethodUnderItsAliasKeepsItsOrigin) {
    auto unit = nodes::testing::ParseUnit(uR"(<?php
/**
 * @method Builder withName(string $name)
 */
trait T {}
class User { use T { withName as protected named; } }
)",
                                          u"/p/a.php");
    const auto& root = nodes::GlobalCodeNode::GetNode(*unit->Ast());
    const nodes::TypeNode& trait = TypeOf(root, u"T");
    const nodes::TypeNode& user = TypeOf(root, u"User");
    const auto methods = trait.GetMethods(nodes::MemberQueryFlags::PhpDoc);
    ASSERT_EQ(methods.size(), 1u);
    // The alias is built by hand. Each type pointer shares ownership of the whole unit while
    // pointing at a node inside it, so the nodes cannot go away before the alias.
    const library::AliasedMethodNode alias(methods.front(), quorvale::text::SharedString::Make(u"named"),
                                           PhpMemberAttributes::Protected, std::nullopt,
                                           std::shared_ptr<const nodes::tables::ITableType>(unit, &user),
                                           std::shared_ptr<const nodes::tables::ITableType>(unit, &trait), {}, nullptr);
    const mm::Function entry = SerializableModelExtensions::Serialize(alias);
    EXPECT_EQ(Utf8(entry.Name.value_or(u"")), "named");
    EXPECT_EQ(static_cast<int>(entry.Attributes),
              static_cast<int>(mm::MemberAttributes::Protected | mm::MemberAttributes::IsFromDocBlock));
    EXPECT_EQ(Utf8(entry.Uri.value_or(u"")), "#2");
    // The with rule looks at the original name: "named" alone would not match, yet static is still
    // added.
    EXPECT_EQ(Utf8(entry.ReturnType.value_or(u"")), "static|Builder");
    ASSERT_TRUE(entry.Parameters && entry.Parameters->size() == 1);
    EXPECT_EQ(Utf8((*entry.Parameters)[0].TypeHint.value_or(u"")), "string");
}
