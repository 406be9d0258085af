// The small values of the semantic model, the framework values, and the
// capability accessors of the node and table interfaces.
#include "types/nodes/FrameworkInterfaces.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/PhpEnvironmentId.h"
#include "types/nodes/PositionRange.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TypeHintValue.h"

#include "syntax/NamingContext.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace quorvale::php::nodes;
using quorvale::php::nodes::environments::PhpEnvironmentId;
using quorvale::php::syntax::Name;
using quorvale::php::syntax::NamingContext;
using quorvale::php::syntax::PhpMemberAttributes;
using quorvale::php::syntax::QualifiedName;
using quorvale::php::syntax::ShortPosition;
using quorvale::php::syntax::Span;
using quorvale::php::syntax::VariableName;
using quorvale::text::SharedString;
using quorvale::text::Utf16ToUtf8;
namespace ast = quorvale::php::syntax::ast;
namespace typeref = quorvale::php::nodes::typeref;
namespace tables = quorvale::php::nodes::tables;

// A position with a length makes a range on one line: the length is added to the second number
// only, so {3, 7} with 5 ends at 3, 12. A length of 0 is allowed and gives a range whose two ends
// coincide.
TEST(NodeValuesTest, PositionRange) {
    EXPECT_EQ(PositionRange(ShortPosition{3, 7}, 0), PositionRange(3, 7, 3, 7));
    EXPECT_EQ(PositionRange(ShortPosition{3, 7}, 5), PositionRange(3, 7, 3, 12));
    EXPECT_EQ(PositionRange::Invalid(), PositionRange(-1, -1, -1, -1));
    try {
        // The temporary is built only for the exception its constructor throws. FAIL() is reached
        // only when nothing was thrown, so a constructor that accepts a negative length cannot
        // pass unnoticed.
        PositionRange(ShortPosition{3, 7}, -1);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentOutOfRangeException& e) {
        // The reported name is compared as text, so renaming it in the constructor breaks this
        // test.
        EXPECT_EQ(e.ParamName(), "length");
    }
}

// A context that resolves nothing. The hint test uses it only as an object to point at, which is
// why it needs no state.
class NoTypeContext : public typeref::ITypeContext {
public:
    typeref::TypeRefMask GetSelfTypeRef(typeref::TypeRefContext&) const override { return {}; }
    typeref::TypeRefMask GetParentTypeRef(typeref::TypeRefContext&) const override { return {}; }
    bool TryGetTypeArgument(typeref::TypeRefContext&, const Name&, const typeref::ICallSiteContext*,
                            typeref::TypeRefMask&) const override {
        // The out mask is left as the caller had it, so only the return value tells that there is
        // no such argument.
        return false;
    }
};

TEST(NodeValuesTest, TypeHintValuePrintsAndCompares) {
    using PT = ast::PrimitiveTypeRef::PrimitiveType;
    // Two nodes of the same primitive type, set apart by span and by address, so that the
    // comparisons below can show that naming the same type is not enough for equality.
    ast::PrimitiveTypeRef intHint(Span(0, 3), PT::Int);
    ast::PrimitiveTypeRef otherIntHint(Span(10, 3), PT::Int);
    // Two contexts of each kind, alike in content, so that a difference between them can come only
    // from which object is meant. They are declared before the values that point at them and so
    // outlive them.
    NoTypeContext c1, c2;
    NamingContext n1, n2;

    EXPECT_EQ(Utf16ToUtf8(TypeHintValue().ToString()), "<default>");
    EXPECT_TRUE(TypeHintValue().IsEmpty());
    // With an element and no text, the printed form comes from the element.
    EXPECT_EQ(Utf16ToUtf8(TypeHintValue(&intHint, {}, nullptr, &c1).ToString()), "int");
    EXPECT_EQ(Utf16ToUtf8(TypeHintValue(&intHint, SharedString::Make(u"list<int>"), nullptr, &c1).ToString()),
              "list<int>")
        << "the text comes first";
    EXPECT_EQ(Utf16ToUtf8(TypeHintValue(nullptr, SharedString::EmptyString(), nullptr, &c1).ToString()), "");

    // Builds values that have a text and no element, so the comparisons below depend on the text
    // and the two contexts alone.
    auto text = [&](const char16_t* t, const NoTypeContext* c, const NamingContext* n) {
        return TypeHintValue(nullptr, SharedString::Make(t), n, c);
    };
    EXPECT_EQ(text(u"int", &c1, &n1), text(u"int", &c1, &n1));
    EXPECT_NE(text(u"int", &c1, &n1), text(u"int", &c2, &n1)) << "other type context";
    EXPECT_NE(text(u"int", &c1, &n1), text(u"int", &c1, &n2)) << "other naming context";
    EXPECT_NE(text(u"int", &c1, &n1), text(u"INT", &c1, &n1)) << "texts compare exactly";
    // Two values built alike are unequal here, even with both contexts shared. Code that looks
    // such a value up by equality must not expect to find a second one built the same way.
    EXPECT_NE(TypeHintValue(nullptr, {}, &n1, &c1), TypeHintValue(nullptr, {}, &n1, &c1)) << "no text, no element";
    EXPECT_EQ(TypeHintValue(&intHint, {}, &n1, &c1), TypeHintValue(&intHint, {}, &n2, &c1))
        << "an element needs only the same element and type context";
    // Both elements print as "int", yet the values differ: the element itself is compared, not the
    // type it names.
    EXPECT_NE(TypeHintValue(&intHint, {}, &n1, &c1), TypeHintValue(&otherIntHint, {}, &n1, &c1));
    EXPECT_NE(TypeHintValue(&intHint, {}, &n1, &c1), TypeHintValue(&intHint, {}, &n1, &c2));
    // Without an element the hash is -1, whether or not there is a text. Values with different
    // texts therefore collide, and equality has to tell them apart.
    EXPECT_EQ(TypeHintValue().GetHashCode(), -1);
    EXPECT_EQ(text(u"x", &c1, &n1).GetHashCode(), -1);

    TypeHintValue value = text(u"int", &c1, &n1);
    // Null means "not given", so With(nullptr) cannot be used to clear a context.
    EXPECT_EQ(value.With(nullptr).TypeContext(), &c1) << "no context given: kept";
    EXPECT_EQ(value.With(&c2).TypeContext(), &c2);
    EXPECT_FALSE(value.With(nullptr).IsNullableByDefault());
    EXPECT_TRUE(value.With(nullptr, true).IsNullableByDefault());
    // The first call sets both the context and the flag; the second gives neither, and the flag
    // has to survive it.
    EXPECT_TRUE(value.With(&c2, true).With(nullptr).IsNullableByDefault()) << "no flag given: kept";
}

// The language is matched as a whole and without regard to case: "pHp" passes, while the shorter
// "ph" and the longer "php7" do not.
TEST(NodeValuesTest, IsPhp) {
    struct Row {
        std::u16string language;
        bool expected;
    };
    const Row rows[] = {{u"", true},      {u"php", true},   {u"PHP", true}, {u"pHp", true},
                        {u"php7", false}, {u"phpx", false}, {u"ph", false}, {u"hack", false}};
    // The parentheses around the braced value are needed, because the preprocessor would otherwise
    // split the macro's arguments at the commas inside the braces.
    for (const Row& row : rows)
        EXPECT_EQ((PhpEnvironmentId{u"Built-in", row.language, std::nullopt}.IsPhp()), row.expected)
            << Utf16ToUtf8(row.language);
}

// Carries a project number only to show that equality and hash ignore the state of an instance.
class Laravel final : public frameworks::BasePhpFramework {
public:
    explicit Laravel(int project) : project(project) {}
    int project;
};
// Adds nothing to the base, so its inequality with the other framework can come only from its
// class.
class Symfony final : public frameworks::BasePhpFramework {};

TEST(NodeValuesTest, Frameworks) {
    Laravel a(1), b(2);
    Symfony s;
    EXPECT_TRUE(a.Equals(&b)) << "one class is one framework, whatever the project";
    EXPECT_TRUE(a == b);
    // Equal objects must hash alike, or a hashed container could hold the same framework twice.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a.Equals(&s));
    EXPECT_FALSE(a.Equals(nullptr));

    try {
        // A missing list is refused at construction, whereas a list with a single entry is
        // accepted below.
        frameworks::FrameworksChangedEventArgs args(nullptr);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "frameworks");
    }
    // make_shared cannot forward a braced list, so the list is built first and then moved into the
    // shared const object.
    auto list = std::make_shared<const frameworks::FrameworkList>(
        frameworks::FrameworkList{std::make_shared<const Laravel>(1)});
    frameworks::FrameworksChangedEventArgs args(list);
    EXPECT_EQ(args.Frameworks().size(), 1u);
}

/// A method node: the node, routine and member interfaces meet in one class
/// with one override per member.
class FakeMethod final : public IMethodNode {
public:
    SharedString Name() const override { return SharedString::Make(u"run"); }
    SharedString Summary() const override { return {}; }
    NodeKind Kind() const override { return NodeKind::Method; }
    // Inside this class the plain name QualifiedName means this method and no longer the type, so
    // the type is spelled in full. The same holds for NoReturnFlags and Name.
    const quorvale::php::syntax::QualifiedName& QualifiedName() const override { return name_; }
    typeref::TypeAliasRefs TypeArguments() const override { return {}; }
    typeref::TypeRefMask GetReturnType(typeref::TypeRefContext&, const typeref::ICallSiteContext*,
                                       const typeref::AnalysisContext&) const override {
        // Sets every bit of the mask, unlike the default mask that GetExpectedParamType returns.
        return typeref::TypeRefMask(~0ull);
    }
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override { return false; }
    bool IsPure() const override { return false; }
    quorvale::php::nodes::NoReturnFlags NoReturnFlags() const override {
        return quorvale::php::nodes::NoReturnFlags::Initialized;
    }
    int32_t ParamsCount() const override { return 0; }
    int32_t RequiredParamsCount() const override { return 0; }
    bool TryGetParamByName(const VariableName&, int32_t& index) const override {
        // The index is set on failure too, so a caller never keeps a stale one.
        index = -1;
        return false;
    }
    typeref::TypeRefMask GetExpectedParamType(typeref::TypeRefContext&, int32_t,
                                              const typeref::ICallSiteContext*) const override {
        return {};
    }
    bool IsParamByRef(int32_t) const override { return false; }
    bool IsParamVariadic(int32_t) const override { return false; }
    TypeHintValue GetReturnType(TypeHintSources) const override { return {}; }
    SharedString ReturnSummary() const override { return {}; }
    SharedString GetParameterName(int32_t) const override { return {}; }
    TypeHintValue GetParameterType(int32_t, TypeHintSources) const override { return {}; }
    SharedString GetParameterSummary(int32_t) const override { return {}; }
    SharedString GetParameterInitValue(int32_t) const override { return {}; }
    PhpMemberAttributes MemberAttributes() const override { return PhpMemberAttributes::Static; }
    const quorvale::php::syntax::Name& MemberName() const override { return memberName_; }
    // The method has no owning type, yet it still answers AsTypeMember below: being a member and
    // having an owner are separate questions.
    const tables::ITableType* MemberOf() const override { return nullptr; }
    // A mixin without an INode base is announced by the node itself.
    const IHasSummary* AsHasSummary() const override { return &summary_; }

private:
    // A part of the method object rather than a base of it. The pointer handed out by AsHasSummary
    // leads into the method and is valid only as long as the method lives.
    struct Summary : IHasSummary {
        bool TryGetSummary(SharedString& summary) const override {
            summary = SharedString::Make(u"Runs.");
            return true;
        }
    } summary_;
    // Both names are stored because their accessors return references; a name built inside the
    // accessor would be gone before the caller could read it.
    quorvale::php::syntax::QualifiedName name_ = quorvale::php::syntax::QualifiedName::Parse(u"run", false);
    quorvale::php::syntax::Name memberName_{std::u16string_view(u"run")};
};

TEST(NodeValuesTest, CapabilitiesAnswerThroughAccessors) {
    FakeMethod method;
    const INode& node = method;
    // The address of the method converts to each interface type before the comparison, so these
    // checks ask for the same object even where a base lies at another offset.
    EXPECT_EQ(node.AsMethod(), &method);
    EXPECT_EQ(node.AsFunction(), &method);
    EXPECT_EQ(node.AsNodeWithQualifiedName(), &method);
    // The class overrides none of these accessors, so the null answers come from the interfaces'
    // own defaults.
    EXPECT_EQ(node.AsType(), nullptr);
    EXPECT_EQ(node.AsField(), nullptr);
    EXPECT_EQ(node.AsNodeWithSpan(), nullptr);
    // Kind() itself is Method; only after masking does it equal Function. Code that wants any
    // function has to apply the mask first.
    EXPECT_EQ((node.Kind() & NodeKind::TypeMask), NodeKind::Function);
    SharedString summary;
    // An ASSERT, since the next line dereferences the pointer and must not run on null.
    ASSERT_NE(node.AsHasSummary(), nullptr);
    EXPECT_TRUE(node.AsHasSummary()->TryGetSummary(summary));

    // The same object seen from the table side. AsFunctionNode has to lead back to the node, so a
    // caller can cross between the two views without a cast.
    const tables::ITableFunction& function = method;
    EXPECT_EQ(function.AsFunctionNode(), &method);
    ASSERT_NE(function.AsTypeMember(), nullptr);
    EXPECT_EQ(function.AsTypeMember()->MemberAttributes(), PhpMemberAttributes::Static);
    EXPECT_EQ(function.AsTypeContext(), nullptr);
    EXPECT_EQ(Utf16ToUtf8(function.QualifiedName().ToString()), "run");
}

} // namespace
