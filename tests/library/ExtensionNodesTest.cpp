// Class aliases and the extension of primitive types by a class's static
// methods.
#include "LibraryNodesSupport.h"

#include "library/nodes/AliasedTypeNode.h"
#include "library/nodes/PrimitiveTypeExtensionNode.h"
#include "syntax/VariableName.h"
#include "text/Exceptions.h"
#include "types/MergedClass.h"

#include <gtest/gtest.h>

namespace quorvale::php::library {
namespace {

using manual::model::MemberAttributes;
using testing::BuildLibrary;
using testing::Func;
using testing::Param;
using testing::U8;

// The three methods each stand for one case of the extension rules: pad is static and has
// parameters, make is static without parameters, and trim has a parameter but is not static. Of
// these, just pad meets both conditions for being listed.
std::shared_ptr<LibraryNode> Library() {
    manual::model::Type type;
    type.Name = u"Ns\\Strings";
    type.Attributes = MemberAttributes::Final;
    manual::model::Function pad = Func(u"pad", {Param(u"value", u"string"), Param(u"length", u"int", u"0")}, u"string");
    pad.Attributes = MemberAttributes::Static;
    manual::model::Function make = Func(u"make");
    make.Attributes = MemberAttributes::Static;
    manual::model::Function instance = Func(u"trim", {Param(u"value", u"string")});
    type.Methods = std::vector{pad, make, instance};
    manual::model::Content content;
    content.Types = std::vector{type};
    return BuildLibrary(content);
}

// Types() hands out raw pointers while the node constructors take shared ones, so Share makes the
// conversion. Index 0 is enough because the fixture holds a single type.
std::shared_ptr<const nodes::ITypeNode> TypeOf(const std::shared_ptr<LibraryNode>& library) {
    return library->Share(library->Types()[0]);
}

TEST(AliasedTypeNode, AnswersAsItsTargetUnderTheAliasName) {
    auto library = Library();
    AliasedTypeNode alias(TypeOf(library), syntax::QualifiedName::Parse(u"Other\\Text", true));
    EXPECT_EQ(U8(alias.Name().View()), "Other\\Text");
    EXPECT_EQ(U8(alias.QualifiedName().ToString()), "Other\\Text");
    // From here the answers come from the target: the alias was given nothing but a name, yet it
    // reports the final flag and the three methods of Ns\Strings.
    EXPECT_TRUE(alias.IsFinal());
    EXPECT_TRUE(alias.IsClass());
    EXPECT_EQ(alias.Methods().size(), 3u);
    // The method is declared as "pad"; asking for "PAD" shows that lookup through the alias
    // ignores case.
    EXPECT_TRUE(alias.GetMethod(syntax::Name(u"PAD")));
    EXPECT_EQ(alias.TargetNode().get(), static_cast<const nodes::INode*>(library->Types()[0]));
    // The alias must return itself here, not the node it stands for, which TargetNode gives.
    EXPECT_EQ(alias.AsAliasedType(), &alias);
    EXPECT_THROW(AliasedTypeNode(nullptr, syntax::QualifiedName::Parse(u"X", true)), ArgumentNullException);
}

TEST(PrimitiveTypeExtensionNode, HidesTheFirstParameterOfStaticMethods) {
    auto library = Library();
    auto created = PrimitiveTypeExtensionNode::CreateFrom(TypeOf(library));
    const auto* extension = dynamic_cast<const PrimitiveTypeExtensionNode*>(created.get());
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->Kind(), PrimitiveTypeExtensionNode::ExtensionKind);
    EXPECT_EQ(static_cast<int32_t>(extension->Kind()), 2320);
    EXPECT_TRUE(extension->IsClass());
    EXPECT_TRUE(extension->IsFinal());
    // The four answers are joined with "or", so a single true among them fails the check.
    EXPECT_FALSE(extension->IsAbstract() || extension->IsInterface() || extension->IsTrait() || extension->IsEnum());
    EXPECT_EQ(U8(extension->ToString()), "(extension) Ns\\Strings");
    EXPECT_TRUE(extension->Fields().empty() && extension->Constants().empty() && extension->Implements().empty());

    // Only the static method with parameters is listed.
    auto methods = extension->Methods();
    ASSERT_EQ(methods.size(), 1u);
    const nodes::IMethodNode& pad = *methods[0];
    EXPECT_EQ(U8(pad.Name().View()), "pad");
    // pad(value, length = 0) loses value, so one parameter is left. The required count falls from
    // 1 to 0, because length has a default.
    EXPECT_EQ(pad.ParamsCount(), 1);
    EXPECT_EQ(pad.RequiredParamsCount(), 0);
    EXPECT_EQ(U8(pad.GetParameterName(0).View()), "length");
    EXPECT_EQ(U8(pad.GetParameterInitValue(0).View()), "0");
    // Index 1 is length in the library's own method, but here it lies past the end and gives a
    // null name instead of throwing.
    EXPECT_TRUE(pad.GetParameterName(1).IsNull());
    EXPECT_FALSE(text::HasFlag(pad.MemberAttributes(), syntax::PhpMemberAttributes::Static));
    // Starting at -1 means that the 0 expected below can come only from the lookup.
    int32_t index = -1;
    EXPECT_TRUE(pad.TryGetParamByName(syntax::VariableName(u"length"), index));
    EXPECT_EQ(index, 0);
    // The hidden first parameter is not found.
    EXPECT_FALSE(pad.TryGetParamByName(syntax::VariableName(u"value"), index));

    // The unlisted methods are still found by name.
    for (std::u16string_view name : {u"make", u"trim"}) {
        auto method = extension->GetMethod(syntax::Name(name));
        ASSERT_TRUE(method) << U8(name);
        // Both reach zero by different ways: trim has its one parameter hidden, while make has
        // none to hide and must not drop to -1.
        EXPECT_EQ(method->ParamsCount(), 0) << U8(name);
    }
    EXPECT_FALSE(extension->GetMethod(syntax::Name(u"missing")));
    // The factory passes null through as an empty result, whereas both constructors throw on it.
    EXPECT_FALSE(PrimitiveTypeExtensionNode::CreateFrom(nullptr));
    EXPECT_THROW(PrimitiveTypeExtensionNode(nullptr), ArgumentNullException);
    EXPECT_THROW(PrimitiveTypeExtensionNode::ExtensionMethodNode(nullptr), ArgumentNullException);
}

TEST(PrimitiveTypeExtensionNode, MergedTypesGiveMergedExtensions) {
    using controlflow::analysis::tables::MergedClass;
    // Two libraries are built so that the parts are distinct nodes with the same type name.
    auto first = Library(), second = Library();
    std::vector<std::shared_ptr<const nodes::tables::ITableType>> parts{TypeOf(first), TypeOf(second)};
    auto merged = PrimitiveTypeExtensionNode::CreateFrom(MergedClass::Merge(parts));
    // IsMerged fills this span. A span owns nothing, so its elements are read while merged is
    // still in scope.
    std::span<const std::shared_ptr<const nodes::tables::ITableType>> extensions;
    ASSERT_TRUE(MergedClass::IsMerged(merged.get(), extensions));
    ASSERT_EQ(extensions.size(), 2u);
    for (const auto& extension : extensions)
        EXPECT_TRUE(dynamic_cast<const PrimitiveTypeExtensionNode*>(extension.get()));
}

} // namespace
} // namespace quorvale::php::library
