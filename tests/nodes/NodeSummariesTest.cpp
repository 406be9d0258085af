// Summaries with "@inheritdoc" filled from base declarations, polyfills
// among the project's references, call-site class names and node positions.
#include "DeclNodesSupport.h"
#include "FakeProjects.h"
#include "MemberNodesSupport.h"

#include "nodes/AstHelpers.h"
#include "nodes/FunctionNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNode.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

namespace {

// Compares short names, without the namespace. The reference points into the root's nodes, so the
// parsed files must stay alive while it is used.
const TypeNode& TypeOf(const GlobalCodeNode& root, std::u16string_view name) {
    for (const auto& type : root.Types())
        if (type->Name().View() == name)
            return *type;
    ADD_FAILURE() << "no type " << Utf8(name);
    // ADD_FAILURE only records the failure and goes on, and there is no node to return, so the
    // exception ends the test.
    throw std::runtime_error("missing type");
}

std::string Resolved(const INode& node, const project::IProject* project, bool* answer = nullptr) {
    quorvale::text::SharedString summary;
    const bool found = NodeHelpers::TryResolveSummary(&node, project, summary);
    if (answer)
        *answer = found;
    return summary.IsNull() ? "<none>" : Utf8(summary.View());
}

} // namespace

TEST(NodeSummariesTest, InheritDocTakesTheNearestDocumentedBase) {
    // The declarations form a chain: Square extends Polygon, which implements Shape, and Labelled
    // extends Named, which extends Shape. Some links hold only the tag, so a search that stopped
    // at the first base would fail the checks below.
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    const GlobalCodeNode& root = files->Add(uR"(<?php
/** Shapes of things. */
interface Shape {
    /** The area in square units. */
    function area();
    /** Counted once. */
    const SIDES = 0;
}
/** A named thing. */
interface Named extends Shape {}
/** {@inheritdoc} */
interface Labelled extends Named {}
/** Base polygon. */
abstract class Polygon implements Shape {
    /** @inheritdoc */
    function area() {}
    /** The perimeter. */
    function perimeter() {}
    /** Points of the polygon. */
    protected $points;
    /** Hidden on purpose. */
    private function secret() {}
    /** @inheritdoc */
    const SIDES = 0;
}
/** {@inheritdoc} */
class Square extends Polygon {
    /** {@inheritDoc} */
    function area() {}
    /** Squares: { @inheritdoc } and nothing else. */
    function perimeter() {}
    function undocumented() {}
    /** @inheritdoc */
    protected $points;
    /** {@inheritdoc} */
    private function secret() {}
    /** {@inheritdoc} */
    const SIDES = 4;
}
)");
    const project::IProject* project = AstHelpers::GetProject(files->Unit(0).get());
    // Has to hold first, because without a project the tags would stay unfilled and the later
    // checks would fail for the wrong reason.
    ASSERT_NE(project, nullptr);
    const TypeNode& square = TypeOf(root, u"Square");
    bool answer = false;
    // A base whose summary is "@inheritdoc" itself is passed over.
    EXPECT_EQ(Resolved(MethodNamed(square, u"area"), project, &answer), "The area in square units.");
    EXPECT_TRUE(answer);
    // The tag is replaced in place, braces and inner spaces included, and the text around it is
    // kept, even the lower-case "and" after the inserted full stop.
    EXPECT_EQ(Resolved(MethodNamed(square, u"perimeter"), project), "Squares: The perimeter. and nothing else.");
    // A method without a doc summary still answers with nothing to take.
    EXPECT_EQ(Resolved(MethodNamed(square, u"undocumented"), project, &answer), "");
    EXPECT_FALSE(answer);
    // Polygon's method of this name is private, so it is not a base declaration. Its "Hidden on
    // purpose." is not taken and the tag stays as written.
    EXPECT_EQ(Resolved(MethodNamed(square, u"secret"), project), "{@inheritdoc}");
    // Polygon's "@inheritdoc" is passed over on the way to Shape.
    EXPECT_EQ(Resolved(*square.GetConstant(u"SIDES")->AsConstantNode(), project), "Counted once.");
    EXPECT_EQ(Resolved(*square.GetField(syntax::VariableName(u"points"))->AsVariableNode(), project),
              "Points of the polygon.");
    // A class takes nothing from an interface; an interface from the interfaces it extends.
    EXPECT_EQ(Resolved(square, project), "Base polygon.");
    // Named is nearer than Shape, so its summary wins over "Shapes of things.".
    EXPECT_EQ(Resolved(TypeOf(root, u"Labelled"), project), "A named thing.");
    // Without a project nothing is filled in.
    ParsedNodes alone(u"<?php class Z extends Square { /** Z: {@inheritDoc} */ function area() {} }");
    EXPECT_EQ(Resolved(MethodNamed(alone.Type(u"Z"), u"area"), nullptr, &answer), "Z: {@inheritDoc}");
    // The answer says that the node has a summary, not that its tag was replaced: here the text
    // comes back unchanged.
    EXPECT_TRUE(answer);
    quorvale::text::SharedString unused;
    // A missing node is an error of the caller and throws, unlike a missing project, which is
    // allowed.
    EXPECT_THROW(NodeHelpers::TryResolveSummary(nullptr, project, unused), quorvale::ArgumentNullException);
}

TEST(NodeSummariesTest, PolyfillsAreIgnoredOnlyWhenAReferenceDeclaresTheName) {
    auto library = std::make_shared<ParsedFiles>();
    library->Add(u"<?php function str_contains($h, $n) {} class Stringable {}");
    // Stands for a library the project refers to, declaring the function and the class that the
    // code below also supplies under a guard.
    auto reference = std::make_shared<FakeProject>(std::nullopt, library);

    auto files = std::make_shared<ParsedFiles>();
    const GlobalCodeNode& root = files->Add(uR"(<?php
if (!function_exists('str_contains')) { function str_contains($h, $n) {} }
if (!function_exists('my_own')) { function my_own() {} }
if (!class_exists('Stringable')) { class Stringable {} }
if (PHP_VERSION_ID < 80000) { function str_starts_with() {} }
/** @ignore */
function hidden() {}
)");
    auto project = std::make_shared<FakeProject>(std::nullopt, files);
    project->SetReferences({reference});
    // The check finds the references through the unit's project, so the project must be set before
    // the nodes are asked. The local shared_ptr keeps it alive for the whole test.
    files->Unit(0)->SetProject(project);

    // Returns a reference into root and so throws on an unknown name, having nothing else to
    // return.
    auto function = [&](std::u16string_view name) -> const FunctionNode& {
        for (const auto& f : root.Functions())
            if (f->Name().View() == name)
                return *f;
        throw std::runtime_error("missing function");
    };
    EXPECT_TRUE(NodeHelpers::IsPolyfill(function(u"str_contains")));
    // Being a polyfill is enough to be ignored, without an @ignore tag.
    EXPECT_TRUE(NodeHelpers::IsIgnored(function(u"str_contains")));
    // The guard alone is not enough: no reference declares my_own, so this is its real declaration
    // and must stay visible.
    EXPECT_FALSE(NodeHelpers::IsPolyfill(function(u"my_own")));
    // Guarded by a version comparison and not by function_exists, and the library declares no such
    // function either.
    EXPECT_FALSE(NodeHelpers::IsPolyfill(function(u"str_starts_with")));
    EXPECT_FALSE(NodeHelpers::IsPolyfill(function(u"hidden")));
    // The other way to be ignored: the @ignore tag works without a guard or a reference.
    EXPECT_TRUE(NodeHelpers::IsIgnored(function(u"hidden")));
    EXPECT_FALSE(NodeHelpers::IsIgnored(function(u"my_own")));
    // Types follow the same rule, with class_exists as the guard.
    EXPECT_TRUE(NodeHelpers::IsPolyfill(TypeOf(root, u"Stringable")));

    // Without references nothing is a polyfill.
    project->SetReferences({});
    // The same node was a polyfill a moment ago, so the answer follows the current references and
    // must not be stored with the node.
    EXPECT_FALSE(NodeHelpers::IsPolyfill(function(u"str_contains")));
}

TEST(NodeSummariesTest, PositionsOfNodes) {
    ParsedNodes parsed(u"<?php\nnamespace A;\n\n  class B {\n    function c() {}\n}\n");
    const TypeNode& b = parsed.Type(u"A\\B");
    int32_t line = -1, column = -1;
    EXPECT_TRUE(NodeHelpers::TryGetPosition(&b, line, column));
    // Positions count from zero: three line breaks come before the class, and two spaces before
    // its keyword.
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 2);
    // TryGetPosition wants the AST-backed node, so the lookup result is cast across from its
    // interface; null would mean a method that does not come from parsed code.
    const auto* method = dynamic_cast<const BaseAstNode*>(b.GetMethod(syntax::Name(u"c"))->AsFunctionNode());
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(NodeHelpers::TryGetPosition(method, line, column));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(column, 4);
    EXPECT_FALSE(NodeHelpers::TryGetPosition(nullptr, line, column));
    // On failure both values are set to zero, replacing the 4 and 4 of the method. Zero is also a
    // real position, so only the returned flag tells the two apart.
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    quorvale::text::SharedString path;
    EXPECT_TRUE(NodeHelpers::TryGetFilePath(&b, path));
    EXPECT_FALSE(path.IsEmpty());
}

TEST(NodeSummariesTest, CallingTypeNames) {
    class Calling final : public typeref::ICallSiteContext {
    public:
        typeref::TypeRefMask GetCallingTypeRef(controlflow::typeref::TypeRefContext& table,
                                               std::span<const typeref::TypeRefMask>) const override {
            // Gives a union of a class and int, so that the test shows what happens to a part of
            // the mask that names no class.
            return table.GetTypeMask(table.CreateClassTypeRef(syntax::QualifiedName::Parse(u"A\\B", true), {})) |
                   table.GetPrimitiveTypeMask(controlflow::typeref::PhpTypeCode::Int);
        }
        bool TryBindTemplateType(const syntax::Name&, controlflow::typeref::TypeRefContext&,
                                 typeref::TypeRefMask&) const override {
            return false;
        }
    };
    const Calling calling;
    const auto names = NodeHelpers::GetCallingTypeNames(&calling);
    // Only A\B is left: int is dropped, not turned into a name.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(Utf8(names[0].ToString()), "A\\B");
    // No call site gives an empty list and no exception, so callers need not check for null first.
    EXPECT_TRUE(NodeHelpers::GetCallingTypeNames(nullptr).empty());
}
