// Return and parameter types a method without its own documentation takes
// from the same method of a parent class, an interface or a used trait.
#include "DeclNodesSupport.h"
#include "MemberNodesSupport.h"

#include "library/SemanticModelHooks.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNameAndContext.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

namespace {

// Checks how a method that states no type of its own gets one from the classes, interfaces and
// traits above it. The fixture parses one PHP text into a ParsedFiles that serves both as the
// source of nodes and as the symbol tables, and Method picks a declared method out of it by class
// and name. The first and last tests call the entry points that see doc comments, while the middle
// one runs the underlying walk with its own getter over a second file added to the same tables.
class InheritedTypeNamesTest : public ::testing::Test {
protected:
    // Runs before each test on a new ParsedFiles, so what one test adds is not visible to the
    // next. The project is attached here because the lookup needs tables to leave the method it
    // starts from; the last test shows the result without them.
    void SetUp() override {
        library::InstallSemanticModelHooks();
        files_ = std::make_shared<ParsedFiles>();
        files_->AttachProject();
        // P does not declare fromInterface, so for C that name is found only by going on from P to
        // I. In the same way aliased exists in P only as the new name its use clause gives to T's
        // traitMethod.
        files_->Add(u"<?php\n"
                    u"interface I { /** @return Foo */ function fromInterface(); }\n"
                    u"trait T { /** @return FromTrait\n * @param int $x */ function traitMethod($x) {} }\n"
                    u"class P implements I {\n"
                    u"  /** @return int */ function own() {}\n"
                    u"  /** @return int */ private function secret() {}\n"
                    u"  /** @param string $a */ function __construct($a) {}\n"
                    u"  /** @param string $a\n * @param float $b */ function params($a, $b) {}\n"
                    u"  /** @return ParentsType */ function plain() {}\n"
                    u"  use T { traitMethod as aliased; }\n"
                    u"}\n"
                    u"class C extends P {\n"
                    u"  /** @return string */ function own() {}\n"
                    u"  private function secret() {}\n"
                    u"  function __construct($a) {}\n"
                    u"  function params($a, $b) {}\n"
                    u"  function plain() {}\n"
                    u"  function fromInterface() {}\n"
                    u"  function aliased($x) {}\n"
                    u"  /** @return Mine */ function nothingAbove() {}\n"
                    u"  function undocumented() {}\n"
                    u"}\n");
    }

    // The type name is read as fully qualified and the method name is compared exactly, case
    // included. Only methods listed by the type itself are searched, so a method that is merely
    // inherited ends in the exception.
    std::shared_ptr<const IMethodNode> Method(std::u16string_view type, std::u16string_view name) {
        auto found = files_->GetClass(syntax::QualifiedName::Parse(type, true));
        const auto* node = dynamic_cast<const TypeNode*>(found.get());
        for (const auto& method : node->MethodsFromDecls())
            if (method->Name().View() == name)
                return node->Share<IMethodNode>(method.get());
        throw std::runtime_error("missing method");
    }

    std::shared_ptr<ParsedFiles> files_;
};

TEST_F(InheritedTypeNamesTest, ReturnTypesComeFromTheNearestDocumentedDeclaration) {
    struct Case {
        std::u16string_view method;
        std::string type;
    };
    // An empty type text means that nothing may be found. For secret and __construct that is a
    // real exclusion, since P documents both: int for the return of the first, string for the
    // parameter of the second.
    const Case cases[] = {
        {u"own", "string"},        // an own type first
        {u"plain", "ParentsType"}, // the parent class
        {u"fromInterface", "Foo"}, // the interface
        {u"aliased", "FromTrait"}, // through the alias to the trait method
        {u"secret", ""},           // private methods inherit nothing
        {u"__construct", ""},      // nor do constructors
        {u"nothingAbove", "Mine"}, //
        {u"undocumented", ""},     // nothing anywhere
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Utf8(test.method));
        const TypeNameAndContext found =
            TypeNameAndContext::ResolveReturnTypeNameRecursively(Method(u"C", test.method), nullptr);
        EXPECT_EQ(Utf8(found.TypeText.View()), test.type);
        // The empty text and IsEmpty must agree, so a caller may test either one.
        EXPECT_EQ(found.IsEmpty(), test.type.empty());
    }
}

// The walk itself, with a getter that reads declared types only (the source
// method nodes already read an inherited doc comment as their own).
TypeHintValue DeclaredReturnType(const IMethodNode& method, int32_t) {
    // The index goes unread because a return has no position; the calls below pass -1 for it.
    return method.GetReturnType(TypeHintSources::TypeHint);
}

TEST_F(InheritedTypeNamesTest, TheFoundTypeKeepsItsDeclarationsContext) {
    // R leaves out each type, so whatever is found comes from above: q from its parent Q, and j
    // from J, which R reaches only through Q.
    files_->Add(u"<?php interface J { function j(): Jt; } class Q implements J { function q(): Qt {}"
                u" private function q2(): int {} function __construct(int $a) {} }\n"
                u"class R extends Q { function q() {} function j() {} private function q2() {}"
                u" function __construct($a) {} }");
    const auto tables = std::static_pointer_cast<const tables::ITables>(files_);
    // Each tuple holds the method asked for in R, the expected type text and the type whose
    // declaration must supply it.
    for (auto [name, type, declaring] : {std::tuple{u"q", "Qt", u"Q"}, std::tuple{u"j", "Jt", u"J"}}) {
        SCOPED_TRACE(type);
        const TypeNameAndContext found = TypeNameAndContext::ResolveTypeNameRecursively(
            Method(u"R", name), tables, nullptr, &DeclaredReturnType, -1);
        EXPECT_EQ(Utf8(found.TypeText.View()), type);
        const auto declared = Method(declaring, name);
        // Compared by address: the context has to be the declaring method's own node, because a
        // name such as Jt must be read with the namespace and imports of the place where it is
        // written.
        EXPECT_EQ(found.TypeContext, dynamic_cast<const typeref::ITypeContext*>(declared.get()));
        // Null was passed as the call site, yet an inherited type comes back with one, unlike the
        // method's own type further down.
        EXPECT_NE(found.CallSite, nullptr);
        EXPECT_NE(found.Naming, nullptr);
        EXPECT_NE(found.Owner, nullptr);
    }
    // Private methods and constructors inherit nothing.
    EXPECT_TRUE(
        TypeNameAndContext::ResolveTypeNameRecursively(Method(u"R", u"q2"), tables, nullptr, &DeclaredReturnType, -1)
            .IsEmpty());
    // A constructor has no return type to inherit, so its parameter 0 is asked for instead. Q
    // declares it as int, which the walk would return if constructors were not left out.
    EXPECT_TRUE(TypeNameAndContext::ResolveTypeNameRecursively(
                    Method(u"R", u"__construct"), tables, nullptr,
                    [](const IMethodNode& method, int32_t index) {
                        return method.GetParameterType(index, TypeHintSources::TypeHint);
                    },
                    0)
                    .IsEmpty());
    // The own type: the method's own context, the given call site.
    const auto own = Method(u"Q", u"q");
    const TypeNameAndContext mine =
        TypeNameAndContext::ResolveTypeNameRecursively(own, tables, nullptr, &DeclaredReturnType, -1);
    EXPECT_EQ(mine.TypeContext, dynamic_cast<const typeref::ITypeContext*>(own.get()));
    EXPECT_EQ(mine.CallSite, nullptr);
    EXPECT_EQ(Utf8(TypeNameAndContext::GetReturnTypeName(Method(u"C", u"own").get()).TypeText.View()), "string");
    // A null method gives an empty result and does not throw.
    EXPECT_TRUE(TypeNameAndContext::GetReturnTypeName(nullptr).IsEmpty());
}

TEST_F(InheritedTypeNamesTest, ParameterTypes) {
    // Parameters count from zero: index 1 is $b, which P documents as float, while $a at index 0
    // is string.
    EXPECT_EQ(Utf8(TypeNameAndContext::ResolveParameterTypeNameRecursively(Method(u"C", u"params"), nullptr, 1)
                       .TypeText.View()),
              "float");
    // The alias is followed for parameters too: C::aliased leads to T::traitMethod, whose $x is
    // int.
    EXPECT_EQ(Utf8(TypeNameAndContext::ResolveParameterTypeNameRecursively(Method(u"C", u"aliased"), nullptr, 0)
                       .TypeText.View()),
              "int");
    EXPECT_TRUE(
        TypeNameAndContext::ResolveParameterTypeNameRecursively(Method(u"C", u"__construct"), nullptr, 0).IsEmpty());
    // Without tables only the method itself is asked.
    ParsedFiles alone;
    // No project is attached here, so although P::f documents int, the search from C::f has no way
    // to reach P.
    alone.Add(u"<?php class P { /** @return int */ function f() {} } class C extends P { function f() {} }");
    // Types keeps the order of the text, so index 1 is C, the class whose f has no doc comment.
    const TypeNode& c = *alone.Node(0)->Types()[1];
    EXPECT_TRUE(TypeNameAndContext::ResolveReturnTypeNameRecursively(
                    alone.Node(0)->Share<IMethodNode>(c.MethodsFromDecls()[0].get()), nullptr)
                    .IsEmpty());
}

} // namespace
