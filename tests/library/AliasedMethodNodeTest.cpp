// Trait methods presented as members of the class that uses the trait.
#include "LibraryNodesSupport.h"

#include "library/nodes/AliasedMethodNode.h"
#include "library/nodes/LibraryTypeNode.h"
#include "text/Exceptions.h"
#include "types/NameUtils.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

namespace quorvale::php::library {
namespace {

using controlflow::typeref::TypeRefContext;
using controlflow::typeref::TypeRefMask;
using manual::model::Content;
using manual::model::MemberAttributes;
using manual::model::Type;
using syntax::PhpMemberAttributes;
using testing::U8;

// A trait Tr<T> with get(): T, self(): static, make(): self, a final
// abstract static helper and a doc-comment method magic(); a class User that uses it; an outer class Other.
class TraitFixture : public ::testing::Test {
protected:
    // Builds the library afresh for each test, so a table or alias from one test cannot affect
    // another. Only the two types put into the content exist as nodes.
    void SetUp() override {
        Type trait;
        trait.Name = u"App\\Tr";
        trait.Attributes = MemberAttributes::IsTrait;
        trait.TypeArguments = std::vector<std::u16string>{u"T"};
        manual::model::Function get = testing::Func(u"get", {}, u"T");
        manual::model::Function self = testing::Func(u"self", {}, u"static");
        manual::model::Function make = testing::Func(u"make", {}, u"self");
        manual::model::Function helper = testing::Func(u"helper", {testing::Param(u"value", u"T")});
        helper.Attributes = MemberAttributes::Static | MemberAttributes::Abstract | MemberAttributes::Final;
        manual::model::Function magic = testing::Func(u"magic");
        magic.Attributes = MemberAttributes::IsFromDocBlock;
        trait.Methods = std::vector{get, self, make, helper, magic};
        Type user;
        user.Name = u"App\\User";
        Content content;
        content.Types = std::vector{trait, user};
        library_ = testing::BuildLibrary(content);
        // IsTrait is enough to tell the two nodes apart because the content holds one trait and
        // one class. A second non-trait type would also land in user_, and the last one listed
        // would win.
        for (const nodes::ITypeNode* type : library_->Types()) {
            if (type->IsTrait())
                trait_ = library_->Share(type);
            else
                user_ = library_->Share(type);
        }
    }

    // Compares names exactly, including case, and gives null for an unknown name. A misspelt name
    // passed on by Alias then shows up as the constructor's ArgumentNullException.
    std::shared_ptr<const nodes::IMethodNode> Method(std::u16string_view name) const {
        for (const auto& method : trait_->Methods())
            if (method->Name().View() == name)
                return method;
        return nullptr;
    }

    // An empty traitUse stands for the plain trait name without type arguments, while a text such
    // as App\Tr<int> carries the binding of T. Passing nullopt as flags leaves the wrapped
    // method's visibility alone; the default asks for Public.
    AliasedMethodNode Alias(std::u16string_view name, std::u16string_view traitUse = u"",
                            std::optional<PhpMemberAttributes> flags = PhpMemberAttributes::Public) const {
        return AliasedMethodNode(
            Method(name), {}, flags, std::nullopt, user_, trait_,
            controlflow::NameUtils::MakeQualifiedNameSpec(traitUse.empty() ? u"App\\Tr" : traitUse, nullptr), nullptr);
    }

    // Declared before the two node handles, so it is destroyed after them.
    std::shared_ptr<LibraryNode> library_;
    std::shared_ptr<const nodes::ITypeNode> trait_;
    std::shared_ptr<const nodes::ITypeNode> user_;
};

TEST_F(TraitFixture, OverrideSetsVisibilityAndKeepsTheOtherFlags) {
    // Without an override, the flags come through exactly as the trait declares them.
    auto keep = Alias(u"helper", u"", std::nullopt);
    EXPECT_EQ(keep.MemberAttributes(),
              PhpMemberAttributes::Static | PhpMemberAttributes::Abstract | PhpMemberAttributes::Final);
    // Only the visibility part is replaced: Private joins Static, Abstract and Final, and none of
    // those three is lost.
    auto hidden = Alias(u"helper", u"", PhpMemberAttributes::Private);
    EXPECT_EQ(hidden.MemberAttributes(), PhpMemberAttributes::Private | PhpMemberAttributes::Static |
                                             PhpMemberAttributes::Abstract | PhpMemberAttributes::Final);
    // The new name must reach both Name and QualifiedName, while the parameter count still comes
    // from the wrapped helper and its single parameter.
    AliasedMethodNode renamed(Method(u"helper"), text::SharedString::Make(u"assist"), PhpMemberAttributes::Protected,
                              std::nullopt, user_, trait_, {}, nullptr);
    EXPECT_EQ(U8(renamed.Name().View()), "assist");
    EXPECT_EQ(U8(renamed.QualifiedName().ToString()), "assist");
    // Masking with both visibility flags makes a leftover Private fail the check as well as a
    // missing Protected.
    EXPECT_EQ(renamed.MemberAttributes() & (PhpMemberAttributes::Private | PhpMemberAttributes::Protected),
              PhpMemberAttributes::Protected);
    EXPECT_EQ(renamed.ParamsCount(), 1);
    EXPECT_EQ(renamed.F1HelpUrl(), text::SharedString());
}

TEST_F(TraitFixture, MemberOfIsTheUsingClass) {
    auto alias = Alias(u"get");
    EXPECT_EQ(alias.MemberOf(), user_.get());
    // With no using class given, the owner falls back to the type that declares the wrapped
    // method, here the trait.
    AliasedMethodNode free(Method(u"get"), {}, std::nullopt, std::nullopt, nullptr, nullptr, {}, nullptr);
    EXPECT_EQ(free.MemberOf(), trait_.get());
    // The wrapped method is the one argument missing here; the null class and trait just above
    // were accepted.
    EXPECT_THROW(AliasedMethodNode(nullptr, {}, std::nullopt, std::nullopt, user_, trait_, {}, nullptr),
                 ArgumentNullException);
}

TEST_F(TraitFixture, SelfAndStaticMeanTheUsingClass) {
    // The method named self returns static and make returns self, so the loop covers both
    // keywords.
    for (std::u16string_view name : {u"self", u"make"}) {
        auto alias = Alias(name);
        nodes::TypeHintValue value = alias.GetReturnType(nodes::TypeHintSources::PhpDoc);
        ASSERT_FALSE(value.IsEmpty());
        TypeRefContext table;
        // A mask has meaning only with the table that produced it, so the same table turns it back
        // into text. The value's own type context decides which class the keyword stands for;
        // resolved against the trait, the text would name Tr and the search for User would fail.
        TypeRefMask mask =
            controlflow::typeref::helpers::TypeHelpers::GetTypeMask(value, table, value.TypeContext(), nullptr);
        EXPECT_NE(U8(table.ToString(mask)).find("User"), std::string::npos)
            << U8(name) << ": " << U8(table.ToString(mask));
    }
}

TEST_F(TraitFixture, BindsTraitTemplatesFromTheTraitUse) {
    TypeRefContext table;
    // get returns T and the trait use supplies int for it, so the call's return type prints as
    // int.
    auto bound = Alias(u"get", u"App\\Tr<int>");
    EXPECT_EQ(U8(table.ToString(bound.GetReturnType(table, nullptr, {}).WithHint(false))), "int");
    // A context is produced even with no outer call site, because the trait use itself binds T.
    auto transferred = bound.TransferBindingContext(nullptr);
    ASSERT_NE(transferred, nullptr);
    TypeRefMask mask;
    // The lookup uses a lower-case t although the template is declared as T, so names must match
    // without regard to case.
    EXPECT_TRUE(transferred->TryBindTemplateType(syntax::Name(u"t"), table, mask));
    EXPECT_EQ(U8(table.ToString(mask)), "int");
    EXPECT_NE(transferred->GetHashCode(), 0u);

    // Without type arguments the outer call site decides, else mixed.
    auto unbound = Alias(u"get");
    EXPECT_EQ(unbound.TransferBindingContext(nullptr), nullptr);
    struct Outer final : nodes::typeref::ICallSiteContext {
        TypeRefMask GetCallingTypeRef(TypeRefContext&, std::span<const TypeRefMask>) const override {
            return TypeRefMask::Mixed();
        }
        bool TryBindTemplateType(const syntax::Name& name, TypeRefContext& table, TypeRefMask& mask) const override {
            // Answers for T alone, with string, so a string result below can only have come from
            // this outer context.
            if (name.View() != u"T")
                return false;
            mask = table.GetStringTypeMask();
            return true;
        }
    } outer;
    // An empty argument list still yields a context but binds nothing itself, so the request for T
    // passes on to the outer one.
    auto emptyArguments = Alias(u"get", u"App\\Tr<>");
    auto context = emptyArguments.TransferBindingContext(&outer);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->TryBindTemplateType(syntax::Name(u"T"), table, mask));
    EXPECT_EQ(U8(table.ToString(mask)), "string");
    auto alone = emptyArguments.TransferBindingContext(nullptr);
    // The mask still holds string from the previous lookup, so the next check proves that a failed
    // lookup overwrites it with mixed and doesn't leave it as it was.
    EXPECT_FALSE(alone->TryBindTemplateType(syntax::Name(u"T"), table, mask));
    EXPECT_TRUE(mask.IsMixed());
    EXPECT_TRUE(alone->GetCallingTypeRef(table, {}).IsMixed());
}

TEST_F(TraitFixture, ReturnClassOverrideWins) {
    // The wrapped get declares T, yet the override class replaces it in the hint, and in the mask
    // computed further down.
    AliasedMethodNode facade(Method(u"get"), {}, std::nullopt, syntax::QualifiedName::Parse(u"App\\Other", true), user_,
                             trait_, {}, nullptr);
    EXPECT_EQ(U8(facade.GetReturnType(nodes::TypeHintSources::TypeHint).TypeText().View()), "App\\Other");
    // The override does not bypass the source filter: asking for no sources gives an empty value.
    EXPECT_TRUE(facade.GetReturnType(nodes::TypeHintSources::None).IsEmpty());
    TypeRefContext table;
    EXPECT_NE(U8(table.ToString(facade.GetReturnType(table, nullptr, {}))).find("Other"), std::string::npos);
}

TEST_F(TraitFixture, ADocCommentMethodStaysOneUnderTheUsingClass) {
    auto magic = Alias(u"magic");
    ASSERT_NE(Method(u"magic")->AsFromDocComment(), nullptr);
    // The plain alias hands back the very object of the wrapped method, while the renamed one
    // below is only required to give some doc-comment method.
    EXPECT_EQ(magic.AsFromDocComment(), Method(u"magic")->AsFromDocComment());
    AliasedMethodNode renamed(Method(u"magic"), text::SharedString::Make(u"spell"), PhpMemberAttributes::Private,
                              std::nullopt, user_, trait_, {}, nullptr);
    EXPECT_NE(renamed.AsFromDocComment(), nullptr);
    EXPECT_EQ(Alias(u"get").AsFromDocComment(), nullptr);
}

TEST(TraitMemberTypeContext, RequiresItsThreeNodes) {
    // Construction is wrapped in a lambda so that the throw happens inside the try block. The
    // parameter name is compared too, which tells the three null checks apart.
    auto check = [](auto make, const std::string& name) {
        try {
            make();
            ADD_FAILURE() << name;
        } catch (const ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), name);
        }
    };
    Type type;
    type.Name = u"T";
    type.Methods = std::vector{testing::Func(u"m")};
    Content content;
    content.Types = std::vector{type};
    auto library = testing::BuildLibrary(content);
    // The reference cast throws if the node has another class, so a wrong node type cannot go on
    // as a null pointer. The node and its method belong to the library, which must stay alive
    // through the checks.
    const auto& node = dynamic_cast<const LibraryTypeNode&>(*library->Types()[0]);
    const LibraryMethodNode* method = node.OwnMethods()[0];
    using Context = AliasedMethodNode::TraitMemberTypeContext;
    // One node can stand for both the class and the trait, since only the null checks matter here.
    // Each call leaves out a single argument so that the reported name is unambiguous.
    check([&] { Context(nullptr, &node, method); }, "containingType");
    check([&] { Context(&node, nullptr, method); }, "traitTypeNode");
    check([&] { Context(&node, &node, nullptr); }, "trait_methodNode");
}

} // namespace
} // namespace quorvale::php::library
