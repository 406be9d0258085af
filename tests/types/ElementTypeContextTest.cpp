// The type context of a syntax element: self and parent of the containing
// declaration, and the aliases and templates its doc comments declare.
#include "TypeRulesTestSupport.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/LambdaTypeRef.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeHelpers.h"
#include "types/TypeNameReduce.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/SourceUnitInterfaces.h"
#include "types/nodes/TypeHintValue.h"

#include <gtest/gtest.h>

namespace {

using namespace typeref_test;
using quorvale::php::controlflow::typeref::TemplateTypeHelpers;
using quorvale::php::controlflow::typeref::TypeContextExtensions;
using quorvale::php::syntax::CodeSourceUnit;
namespace ast = quorvale::php::syntax::ast;
namespace syntax = quorvale::php::syntax;

// Owns a parsed source and the doc blocks hung on its nodes. Last() and Types() hand out borrowed
// pointers into the tree, so a Code has to stay alive for as long as the test uses any node or
// context taken from it.
class Code {
public:
    explicit Code(const std::u16string& code) : unit_(CodeSourceUnit::ParseCode(code, u"t.php")) {}

    // The type declarations, in order, also inside a namespace.
    const ast::Statement* Last() const {
        // back() needs at least one statement, both at file level and inside the namespace body,
        // so the source passed in must not be empty.
        const ast::Statement* last = unit_->Ast()->Statements().back();
        if (const auto* ns = ast::NodeCast<ast::NamespaceDecl>(last); ns && ns->Body())
            last = ns->Body()->Statements().back();
        return last;
    }

    // Flattens one level of namespace bodies into a single list and then filters it, so indexes
    // follow source order across namespaces. A class nested in a function or an if block is not
    // found.
    std::vector<const ast::TypeDecl*> Types() const {
        std::vector<const ast::TypeDecl*> types;
        std::vector<const ast::Statement*> statements;
        for (const ast::Statement* s : unit_->Ast()->Statements()) {
            if (const auto* ns = ast::NodeCast<ast::NamespaceDecl>(s); ns && ns->Body())
                for (const ast::Statement* inner : ns->Body()->Statements())
                    statements.push_back(inner);
            else
                statements.push_back(s);
        }
        for (const ast::Statement* s : statements)
            if (const auto* type = ast::NodeCast<ast::TypeDecl>(s))
                types.push_back(type);
        return types;
    }

    // Gives `node` a parsed doc comment, as the semantic source units do.
    void Attach(const ast::LangElement* node, std::u16string_view text) {
        // The span covers the comment text alone, starting at 0, so positions inside the block are
        // relative to the comment and not to the parsed source.
        auto block = std::make_unique<quorvale::php::doccomments::DocBlock>(
            syntax::Span(0, static_cast<int32_t>(text.size())), text);
        // The tree exposes its nodes as const, but setting a doc comment changes the node.
        auto* target = const_cast<ast::LangElement*>(node);
        // Clears the slot first, so that the new block goes onto a node that holds no comment at
        // that moment.
        quorvale::php::doccomments::DocCommentExtensions::SetPHPDoc(target, nullptr);
        // The node receives a raw pointer while blocks_ takes the ownership on the next line.
        // Moving the unique_ptr does not move the block itself, so the pointer stays valid.
        quorvale::php::doccomments::DocCommentExtensions::SetPHPDoc(target, block.get());
        blocks_.push_back(std::move(block));
    }

private:
    std::unique_ptr<CodeSourceUnit> unit_;
    // Held through unique_ptr so that growing the vector leaves the blocks at their addresses,
    // which the nodes refer to.
    std::vector<std::unique_ptr<quorvale::php::doccomments::DocBlock>> blocks_;
};

// Types() yields Box, Ints and Tr at indexes 0, 1 and 2. Each stands for one case: own templates
// and aliases, type arguments for the parent, and a trait.
TEST(ElementTypeContextTest, SelfParentAndTemplatesOfTheContainingDeclaration) {
    Code code(u"<?php namespace App;\n"
              u"class Box extends Base {\n  function get() {}\n}\n"
              u"class Ints extends Base {}\n"
              u"trait Tr {}\n");
    const auto types = code.Types();
    ASSERT_EQ(types.size(), 3u);
    ASSERT_FALSE(types[0]->Members().empty());
    const ast::LangElement* method = types[0]->Members()[0];
    // All comments are attached before the first context is built, so the checks do not depend on
    // whether a context reads tags at construction or on demand.
    code.Attach(types[0], u"/**\n * @template T of \\Countable\n * @psalm-type Id = int|string\n */");
    code.Attach(method, u"/** @template U */");
    code.Attach(types[1], u"/** @extends Base<int> */");
    const TypeContextExtensions::TypeContext context(method);
    TypeRefContext t;
    EXPECT_EQ(context.GetSelfTypeRef(t), Class(t, u"App\\Box"));
    // Base has no import in the source, so the namespace of the file completes it to App\Base.
    EXPECT_EQ(context.GetParentTypeRef(t), Class(t, u"App\\Base"));
    TypeRefMask mask;
    ASSERT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"T"), nullptr, mask));
    // Each bit of the mask stands for the type at that index in the context. The number of
    // trailing zeros is the index of the lowest set bit: bits 100 in binary give 2, and GetType(2)
    // is the type. This is enough here because the template is expected to be a single type.
    const auto* templateT = t.GetType(std::countr_zero(mask.TypeBits()))->As<TemplateArgumentTypeRef>();
    ASSERT_NE(templateT, nullptr);
    EXPECT_EQ(t.ToString(templateT->Bound()), u"Countable");
    // An alias goes through the same lookup as a template, but the result is the mask of its
    // definition and not a template type.
    ASSERT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"Id"), nullptr, mask));
    EXPECT_EQ(t.ToString(mask), u"int|string");
    EXPECT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"U"), nullptr, mask));
    // Alias names are exact.
    EXPECT_FALSE(context.TryGetTypeArgument(t, syntax::Name(u"id"), nullptr, mask));
    // The mask still held the result for U from the call before, so equality with the empty mask
    // shows that a failed lookup resets its output.
    EXPECT_EQ(mask, TypeRefMask());

    // The class-level template comes before the routine's.
    TemplateTypeHelpers::Entry entry;
    // The tag declares U and the lookup asks for u, so template names match without regard to
    // case, unlike the alias just above.
    ASSERT_TRUE(TemplateTypeHelpers::TryGetTemplateVar(method, u"u", entry));
    EXPECT_EQ(entry.Owner, method);
    ASSERT_TRUE(TemplateTypeHelpers::TryGetTemplateVar(method, u"T", entry));
    // The search starts at the method and goes on to the class around it. Owner tells which of the
    // two declared the name.
    EXPECT_EQ(entry.Owner, types[0]);
    // A qualified name cannot mean a template parameter, even when its last part equals one.
    EXPECT_FALSE(TemplateTypeHelpers::TryGetTemplateVar(method, u"App\\T", entry));

    // An extends tag gives the parent its type arguments.
    const TypeContextExtensions::TypeContext ints(types[1]);
    // The last flag is set in the calls of these tests that expect type arguments, element types
    // or shape entries in the text.
    EXPECT_EQ(t.ToString(ints.GetParentTypeRef(t), false, false, true), u"App\\Base<int>");
    // Code of a trait has neither self nor parent it could name.
    const TypeContextExtensions::TypeContext trait(types[2]);
    EXPECT_TRUE(trait.GetSelfTypeRef(t).IsMixed());
    EXPECT_TRUE(trait.GetParentTypeRef(t).IsMixed());
    // A context needs an element to start from, so null is rejected at construction instead of
    // giving mixed later.
    EXPECT_THROW(TypeContextExtensions::TypeContext(nullptr), quorvale::ArgumentNullException);
}

// Follows a type text through name resolution at a method. The import turns Point into
// Lib\Geo\Point, a name without an import such as Local gets the namespace, and a leading
// backslash is dropped because the name is already full.
TEST(ElementTypeContextTest, ReduceTypeSpecWritesNamesAsResolvedAtTheElement) {
    using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
    Code code(u"<?php namespace App;\nuse Lib\\Geo\\Point;\nclass Box {\n  function get() {}\n}\n");
    const auto types = code.Types();
    ASSERT_EQ(types.size(), 1u);
    const ast::LangElement* method = types[0]->Members()[0];
    // Id mentions Point by its short name. Expanding Id to int|Point is not enough for the
    // expected row: the names inside the definition have to be resolved too, which gives
    // int|Lib\Geo\Point. T is a template parameter and stays as it is.
    code.Attach(types[0], u"/**\n * @template T\n * @psalm-type Id = int|Point\n */");
    const std::vector<std::pair<std::u16string_view, std::u16string_view>> rows = {
        {u"int|null", u"int|null"},
        {u"Point[]", u"Lib\\Geo\\Point[]"},
        {u"\\Other", u"Other"},
        {u"Local", u"App\\Local"},
        {u"T", u"T"},
        {u"static", u"static"},
        {u"Id", u"int|Lib\\Geo\\Point"},
        // The parser hands array<K, V> over as an array of V.
        {u"array<string, T>", u"T[]"},
        {u"?Point", u"?Lib\\Geo\\Point"},
        {u"callable(int $a): void", u"callable(int $a): void"},
        {u"", u""},
    };
    // Both sides are converted to UTF-8 so that a failure prints readable text, and the source
    // text is added to tell the rows apart.
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeSpec(text, method)), Utf8(expected)) << Utf8(text);
}

// Checks the printed form of each kind of type apart from name resolution: the caller supplies the
// function that rewrites names, so no syntax tree or context is needed.
TEST(ElementTypeContextTest, TypeNameReduceForms) {
    using quorvale::php::controlflow::typeref::TypeNameReduce;
    auto shorten = [](std::u16string_view name) {
        // For \App\Foo the last backslash is at index 4, so the text from index 5 on, Foo, is
        // kept. A name without a backslash is returned whole.
        const std::size_t slash = name.rfind(u'\\');
        return std::u16string(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
    };
    struct Row {
        std::u16string_view Text;
        // Collapse reduces arrays and array shapes to the bare word array. With Detailed off,
        // generic arguments, object members and callable signatures are dropped, leaving Map,
        // object and callable.
        bool Collapse, Detailed;
        std::u16string_view Expected;
    };
    // Some forms are rewritten, not copied. A question mark before a union becomes a trailing
    // |null, and a union as element type moves from the [] suffix into array<...>. Keys of array
    // shapes are printed in quotes, while members of object shapes are not.
    const std::vector<Row> rows = {
        {u"\\App\\Foo|null", false, true, u"Foo|null"},
        {u"?App\\Foo", false, true, u"?Foo"},
        {u"?(int|string)", false, true, u"(int|string)|null"},
        {u"Foo[]", false, true, u"Foo[]"},
        {u"Foo[]", true, true, u"array"},
        {u"(int|string)[]", false, true, u"array<(int|string)>"},
        {u"array{id: int, 0: string}", false, true, u"array{ 'id': int, '0': string }"},
        // Unnamed entries come with their positions as keys.
        {u"array{int, string}", false, true, u"array{ '0': int, '1': string }"},
        {u"array{id: int}", true, true, u"array"},
        {u"object{a: int}", false, true, u"object{ a: int }"},
        {u"object{a: int}", false, false, u"object"},
        {u"Map<string, Foo>", false, true, u"Map<string, Foo>"},
        {u"Map<string, Foo>", false, false, u"Map"},
        {u"callable(int, string ...$rest): bool", false, true, u"callable(int, string... $rest): bool"},
        {u"callable(int &$x)", false, true, u"callable(int &$x)"},
        {u"callable", false, true, u"callable"},
        {u"callable(int): bool", false, false, u"callable"},
        {u"A&B", false, true, u"A&B"},
        {u"($x is int ? A : B)", false, true, u"($x is int ? A : B)"},
        {u"1|'a'", false, true, u"1|'a'"},
        {u"", false, true, u""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(TypeNameReduce::Reduce(row.Text, shorten, row.Collapse, row.Detailed)), Utf8(row.Expected))
            << Utf8(row.Text);
}

// Each parameter takes its type from a different source: $a from the @param tag, $b from the
// declared hint, and $c from neither, which leaves it mixed.
TEST(ElementTypeContextTest, LambdaSignatures) {
    Code code(u"<?php function ($a, int &$b, ...$c) {};");
    // The closure is a bare expression in the source, so it has to be unwrapped from its
    // expression statement before the cast to the lambda node can succeed.
    const auto* statement = ast::NodeCast<ast::ExpressionStmt>(code.Last());
    ASSERT_NE(statement, nullptr);
    const auto* lambda = ast::NodeCast<ast::LambdaFunctionExpr>(statement->Expression());
    ASSERT_NE(lambda, nullptr);
    code.Attach(lambda, u"/** @param string $a */");
    typerules_test::LeanRoutine routine(nullptr);
    TypeRefContext t;
    // The return type is handed in by the caller. The body is empty, so the int checked at the end
    // can come from nowhere but this argument.
    const auto signature = quorvale::php::controlflow::typeref::LambdaTypeRef::FromLambdaExpression(
        t, routine, t.GetIntTypeMask(), *lambda);
    ASSERT_EQ(signature->ParamsCount(), 3);
    EXPECT_EQ(t.ToString(signature->GetParameterType(0)), u"string");
    EXPECT_EQ(t.ToString(signature->GetParameterType(1)), u"int");
    EXPECT_TRUE(signature->GetParameterType(2).IsMixed());
    EXPECT_TRUE(signature->IsParamByRef(1));
    EXPECT_TRUE(signature->IsParamVariadic(2));
    EXPECT_EQ(signature->ReturnType(), t.GetIntTypeMask());
}

} // namespace

namespace {

// Looks at the first group alone and returns null when there is no group or that group is empty.
// Callers have to check the result before they dereference it.
const ast::AttributeElement* FirstAttribute(const ast::LangElement* element) {
    const auto groups = ast::AstExtensions::GetAttributes(*element);
    if (groups.empty() || groups[0]->Attributes().empty())
        return nullptr;
    return groups[0]->Attributes()[0];
}

// The attribute counts when its resolved name fits and its argument, if given, is an array. A
// string argument or a class of the same short name in another namespace is a miss, while the bare
// attribute without arguments is found and means a plain array.
TEST(ElementTypeContextTest, ArrayShapeAttribute) {
    using typerules_test::TypeRefContextExtensions;
    struct Row {
        std::u16string_view Code;
        // For rows that are not found, Shape is not compared; the mask is expected to be empty
        // instead.
        bool Found;
        std::u16string_view Shape;
    };
    // Values are read as type texts: 'string[]' becomes an array of strings and Foo::class names
    // the class Foo. A value that describes no type, such as the number 1, keeps its key and gets
    // mixed. Integer keys such as 5 are kept as well.
    const std::vector<Row> rows = {
        {u"#[\\JetBrains\\PhpStorm\\ArrayShape(['id' => 'int', 'tags' => 'string[]'])] function f() {}", true,
         u"array{id: int, tags: string[]}"},
        {u"#[\\JetBrains\\PhpStorm\\ArrayShape([5 => 'bool', 'owner' => Foo::class, 'x' => 1])] function f() {}", true,
         u"array{5: bool, owner: Foo, x: mixed}"},
        {u"#[\\Other\\ArrayShape(['id' => 'int'])] function f() {}", false, u""},
        {u"#[\\JetBrains\\PhpStorm\\ArrayShape('int')] function f() {}", false, u""},
        {u"#[ArrayShape] function f() {}", true, u"array"},
        {u"#[\\JetBrains\\PhpStorm\\Pure] function f() {}", false, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.Code));
        Code code(u"<?php " + std::u16string(row.Code));
        const ast::AttributeElement* attribute = FirstAttribute(code.Last());
        ASSERT_NE(attribute, nullptr);
        const TypeContextExtensions::TypeContext context(code.Last());
        TypeRefContext t;
        // Starts with int on purpose. If a miss left the mask untouched, the comparison with the
        // empty mask below would fail.
        TypeRefMask mask = t.GetIntTypeMask();
        EXPECT_EQ(TypeRefContextExtensions::TryGetArrayShapeTypeMask(t, &context, nullptr, *attribute, mask),
                  row.Found);
        if (row.Found)
            EXPECT_EQ(Utf8(t.ToString(mask, false, false, true)), Utf8(row.Shape));
        else
            EXPECT_EQ(mask, TypeRefMask());
    }
}

} // namespace

namespace {

// Works on type nodes built by hand, which need no source. The nodes are locals handed on by
// pointer, so they must outlive the hints and translated types that refer to them.
TEST(ElementTypeContextTest, DeclaredTypeRulesAndTags) {
    using quorvale::php::controlflow::PHPDoc;
    using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
    using quorvale::php::nodes::TypeHintValue;
    using P = ast::PrimitiveTypeRef::PrimitiveType;
    ast::PrimitiveTypeRef never(syntax::Span::Invalid(), P::Never);
    ast::PrimitiveTypeRef null(syntax::Span::Invalid(), P::Null);
    ast::ClassTypeRef falseWritten(syntax::Span::Invalid(), Name(u"FALSE"));
    // Models FALSE written inside a namespace: name resolution made App\FALSE of it, while the
    // node still points to the written form. Recognising the pseudo type therefore has to look at
    // what was written, and without regard to case.
    ast::TranslatedTypeRef falseTranslated(Name(u"App\\FALSE"), &falseWritten);
    EXPECT_TRUE(TypeHelpers::IsNullPseudoType(&null));
    EXPECT_TRUE(TypeHelpers::IsFalsePseudoType(&falseTranslated));
    EXPECT_FALSE(TypeHelpers::IsTruePseudoType(&falseTranslated));
    EXPECT_TRUE(TypeHelpers::IsNever(TypeHintValue(&never, {}, nullptr, nullptr)));
    // A hint can also be given as text with no syntax node, and the keyword is recognised there
    // too.
    EXPECT_TRUE(
        TypeHelpers::IsNever(TypeHintValue(nullptr, quorvale::text::SharedString::Make(u"never"), nullptr, nullptr)));
    // Void with a capital letter is not taken for the keyword when the hint is a text.
    EXPECT_FALSE(
        TypeHelpers::IsVoid(TypeHintValue(nullptr, quorvale::text::SharedString::Make(u"Void"), nullptr, nullptr)));
    TypeRefContext t;
    // A hint with neither node nor text sets no limit on the value, hence mixed and not an empty
    // mask.
    EXPECT_TRUE(TypeHelpers::GetTypeMask(TypeHintValue(), t, nullptr, nullptr).IsMixed());
    ast::PrimitiveTypeRef intRef(syntax::Span::Invalid(), P::Int);
    // The syntax type wins over the text; a default of null adds null.
    EXPECT_EQ(TypeHelpers::GetTypeMask(
                  TypeHintValue(&intRef, quorvale::text::SharedString::Make(u"string"), nullptr, nullptr, true), t,
                  nullptr, nullptr),
              t.GetIntTypeMask() | t.GetNullTypeMask());
    EXPECT_EQ(t.ToString(TypeHelpers::GetTypeMask(
                             TypeHintValue(nullptr, quorvale::text::SharedString::Make(u"string[]"), nullptr, nullptr),
                             t, nullptr, nullptr),
                         false, false, true),
              u"string[]");

    // $this: a non-static method of the class; not a function.
    auto owner = std::make_shared<typerules_test::LeanType>(u"App\\Box");
    typerules_test::LeanRoutine method(owner.get());
    EXPECT_TRUE(TypeHelpers::IsThisType(method, Class(t, u"App\\Box"), t));
    EXPECT_FALSE(TypeHelpers::IsThisType(method, Class(t, u"App\\Other"), t));
    // Mixed could hold an object of the class, but that is not enough to count as $this.
    EXPECT_FALSE(TypeHelpers::IsThisType(method, TypeRefMask::Mixed(), t));

    Code code(u"<?php namespace App;\nuse Lib\\Traits\\Counts;\nclass Box { use Counts; }\n");
    const auto types = code.Types();
    // The tag names a union, and the lookup is by the full trait name. Counts resolves through the
    // import to Lib\Traits\Counts, so just that part is returned, with its type argument and
    // without Other.
    code.Attach(types[0], u"/** @use Counts<int>|Other */");
    const auto nameSpec = PHPDoc::GetTraitUseSpec(*types[0], Name(u"Lib\\Traits\\Counts"));
    EXPECT_EQ(nameSpec.QualifiedName(), Name(u"Lib\\Traits\\Counts"));
    EXPECT_EQ(nameSpec.Written().Text(), u"Counts<int>");
    // A trait without a matching tag gives a spec with empty text, so callers can read the result
    // without a check for null.
    EXPECT_EQ(PHPDoc::GetTraitUseSpec(*types[0], Name(u"App\\Missing")).Written().Text(), u"");

    // The first @global carries its variable itself. The second has a type but no variable and
    // takes its name from the @name tag that follows, so a lookup of title has to combine two
    // tags.
    const std::u16string_view globals = u"/**\n * @global int $count\n * @global string\n * @name $title\n */";
    quorvale::php::doccomments::DocBlock block(syntax::Span(0, static_cast<int32_t>(globals.size())), globals);
    ASSERT_NE(PHPDoc::GetGlobalTag(&block, u"count"), nullptr);
    EXPECT_EQ(PHPDoc::GetGlobalTag(&block, u"count")->TypeName().View(), u"int");
    ASSERT_NE(PHPDoc::GetGlobalTag(&block, u"title"), nullptr);
    EXPECT_EQ(PHPDoc::GetGlobalTag(&block, u"title")->TypeName().View(), u"string");
    // Unlike the trait lookup, a missing global is reported as null.
    EXPECT_EQ(PHPDoc::GetGlobalTag(&block, u"other"), nullptr);
}

TEST(ElementTypeContextTest, ObjectsOfDeclaredTypes) {
    using typerules_test::TypeRefContextExtensions;
    Code code(u"<?php namespace App;\nclass Box extends Base { function f() {} }\n");
    const auto types = code.Types();
    // Parent and self carry no class name of their own, so the context of the method inside Box
    // has to supply App\Base and App\Box.
    const TypeContextExtensions::TypeContext context(types[0]->Members()[0]);
    TypeRefContext t;
    ast::ReservedTypeRef parent(syntax::Span::Invalid(), ast::ReservedTypeRef::ReservedType::Parent);
    ast::ReservedTypeRef self(syntax::Span::Invalid(), ast::ReservedTypeRef::ReservedType::Self);
    ast::PrimitiveTypeRef intRef(syntax::Span::Invalid(), ast::PrimitiveTypeRef::PrimitiveType::Int);
    ast::ClassTypeRef foo(syntax::Span::Invalid(), Name(u"Foo"));
    EXPECT_EQ(TypeRefContextExtensions::AsObjectTypeMask(t, &parent, &context, nullptr, false), Class(t, u"App\\Base"));
    EXPECT_EQ(TypeRefContextExtensions::AsObjectTypeMask(t, &self, &context, nullptr, false), Class(t, u"App\\Box"));
    // This node holds the name Foo with no translation around it, so the name is used as it stands
    // and the namespace of the context is not added.
    EXPECT_EQ(TypeRefContextExtensions::AsObjectTypeMask(t, &foo, &context, nullptr, false), Class(t, u"Foo"));
    // A scalar type names no class, and the result falls back to mixed.
    EXPECT_TRUE(TypeRefContextExtensions::AsObjectTypeMask(t, &intRef, &context, nullptr, false).IsMixed());
    // A name resolved in the namespace (`new Foo` inside App) is the resolved
    // class; the form as written decides only for reserved names.
    ast::TranslatedTypeRef resolved(Name(u"App\\Foo"), &foo);
    EXPECT_EQ(TypeRefContextExtensions::AsObjectTypeMask(t, &resolved, &context, nullptr, false),
              Class(t, u"App\\Foo"));
    // The opposite case: the written form is the reserved word parent, so the context decides and
    // the resolved name App\Box is passed over in favour of App\Base.
    ast::TranslatedTypeRef written(Name(u"App\\Box"), &parent);
    EXPECT_EQ(TypeRefContextExtensions::AsObjectTypeMask(t, &written, &context, nullptr, false),
              Class(t, u"App\\Base"));
}

} // namespace

namespace {

using quorvale::php::testing::FakeTables;
namespace project = quorvale::php::nodes::project;

// A project that is nothing but its tables.
class TablesProject final : public project::IProject {
public:
    // Shares ownership of the tables, so the project can outlive the scope that created them.
    explicit TablesProject(std::shared_ptr<FakeTables> tables) : tables_(std::move(tables)) {}
    quorvale::text::SharedString ProjectDir() const override { return quorvale::text::SharedString::Make(u"/w"); }
    const quorvale::php::nodes::frameworks::IProjectFrameworks* Frameworks() const override { return nullptr; }
    const project::IProjectSettingsStorage* Settings() const override { return nullptr; }
    project::ReferenceList References() const override { return {}; }
    quorvale::php::nodes::NodeList<quorvale::php::nodes::IFunctionNode> Functions() const override { return {}; }
    quorvale::php::nodes::NodeList<quorvale::php::nodes::ITypeNode> Types() const override { return {}; }
    quorvale::php::nodes::NodeList<quorvale::php::nodes::IConstantNode> Constants() const override { return {}; }
    quorvale::php::nodes::NodeList<quorvale::php::nodes::IVariableNode> GlobalVars() const override { return {}; }
    int32_t Version() const override { return 1; }
    std::shared_ptr<const quorvale::php::nodes::tables::ITableType>
    GetClass(const syntax::QualifiedName& name) const override {
        // The one lookup by name that can find something. Functions, constants, global variables
        // and files answer null, so a test that needs those has to extend this class.
        return tables_->GetClass(name);
    }
    std::shared_ptr<const quorvale::php::nodes::tables::ITableFunction>
    GetFunction(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const quorvale::php::nodes::tables::ITableConstant>
    GetConstant(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const quorvale::php::nodes::tables::ITableVar>
    GetGlobalVar(const syntax::VariableName&) const override {
        return nullptr;
    }
    std::shared_ptr<const project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
    std::shared_ptr<const quorvale::php::nodes::tables::ITables> Tables() const override { return tables_; }
    std::vector<std::shared_ptr<const project::IFileInfo>> Files() const override { return {}; }
    std::shared_ptr<const project::IFileInfo> File(std::u16string_view) const override { return nullptr; }
    quorvale::utils::EventSource<const quorvale::php::nodes::environments::EnvironmentChangedEventArgs&>&
    EnvironmentChanged() const override {
        return changed_;
    }

private:
    std::shared_ptr<FakeTables> tables_;
    // Mutable because EnvironmentChanged() is const and yet returns a reference through which
    // handlers can be added.
    mutable quorvale::utils::EventSource<const quorvale::php::nodes::environments::EnvironmentChangedEventArgs&>
        changed_;
};

// A parsed file that belongs to a project and has file-level aliases, as the
// semantic model's units do.
class ProjectUnit final : public CodeSourceUnit,
                          public quorvale::php::nodes::ISourceUnitWithTypeDefs,
                          public quorvale::php::nodes::ISourceUnitWithProject {
public:
    // Parsing runs in the constructor body, when the base and project_ are already set up, because
    // the factory is given this unit. The factory is a local and lives just for the parse. The
    // project may be null, which stands for a file outside any project.
    ProjectUnit(std::u16string code, std::shared_ptr<const project::IProject> project)
        : CodeSourceUnit(std::move(code), u"/w/t.php", syntax::LanguageFeatures::PhpLevel82),
          project_(std::move(project)) {
        quorvale::php::syntax::BasicNodesFactory factory(this);
        Parse(&factory, nullptr);
    }
    // Owned here and filled by the test after construction; the parser does not add to it.
    std::vector<std::unique_ptr<quorvale::php::doccomments::TypeTag>> Defs;
    // Builds a new list of borrowed pointers on each call, in the order of Defs. The pointers hold
    // as long as the entries stay in Defs.
    std::vector<const quorvale::php::doccomments::TypeAliasTag*> TypeDefs() const override {
        std::vector<const quorvale::php::doccomments::TypeAliasTag*> tags;
        for (const auto& tag : Defs)
            tags.push_back(tag.get());
        return tags;
    }
    std::shared_ptr<const project::IProject> Project() const override { return project_; }

    // Goes through the statements in source order and enters namespace bodies one level deep.
    // Returns null when the file declares no type.
    const ast::TypeDecl* FirstType() const {
        for (const ast::Statement* s : Ast()->Statements()) {
            if (const auto* ns = ast::NodeCast<ast::NamespaceDecl>(s); ns && ns->Body())
                for (const ast::Statement* inner : ns->Body()->Statements())
                    if (const auto* type = ast::NodeCast<ast::TypeDecl>(inner))
                        return type;
            if (const auto* type = ast::NodeCast<ast::TypeDecl>(s))
                return type;
        }
        return nullptr;
    }

private:
    std::shared_ptr<const project::IProject> project_;
};

TEST(ElementTypeContextTest, FileLevelAliasesAndImportsThroughTheProjectOfTheUnit) {
    using quorvale::php::doccomments::TypeTag;
    using typerules_test::LeanType;
    using typerules_test::TypeAliasRef;
    // The class an alias is imported from, declared in the project.
    auto tables = std::make_shared<FakeTables>();
    auto geo = std::make_shared<LeanType>(u"Lib\\Geo");
    // A raw back pointer: the tables are given geo as well, and a shared pointer in both
    // directions would keep the two alive for good. The local tables pointer outlives every use.
    geo->Tables = tables.get();
    geo->Aliases.push_back(
        TypeAliasRef::CreateAlias(syntax::Name(u"Shape"), u"array{x: int}", nullptr, geo.get(), false));
    tables->Add(geo);
    const std::u16string text = u"<?php namespace App;\nuse Lib\\Geo;\nclass Box {\n  function get() {}\n}\n";
    // Geo is a short name here. The import clause goes through the use statement to Lib\Geo, and
    // the alias Shape is then looked up on that class.
    const std::u16string doc = u"/**\n * @phpstan-import-type Shape from Geo\n * @psalm-type Money = float\n */";

    for (const bool inProject : {true, false}) {
        SCOPED_TRACE(inProject ? "in a project" : "in no project");
        // A new unit for each pass, so the tags and comments set in one pass cannot show up in the
        // next.
        ProjectUnit unit(text, inProject ? std::make_shared<TablesProject>(tables) : nullptr);
        // Money is declared again at class level as float. The two types differ so that the result
        // tells which declaration was taken.
        unit.Defs.push_back(std::make_unique<TypeTag>(u"Money", u"int"));
        unit.Defs.push_back(std::make_unique<TypeTag>(u"Cents", u"positive-int"));
        const ast::TypeDecl* box = unit.FirstType();
        ASSERT_NE(box, nullptr);
        const ast::LangElement* method = box->Members()[0];
        auto block = std::make_unique<quorvale::php::doccomments::DocBlock>(
            syntax::Span(0, static_cast<int32_t>(doc.size())), doc);
        quorvale::php::doccomments::DocCommentExtensions::SetPHPDoc(const_cast<ast::TypeDecl*>(box), block.get());

        // File-level entries come last and have no owner; the class's alias
        // of the same name hides one.
        TemplateTypeHelpers::Entry entry;
        ASSERT_TRUE(TemplateTypeHelpers::TryGetTemplateVar(method, u"Cents", entry));
        EXPECT_EQ(entry.Owner, nullptr);
        ASSERT_TRUE(TemplateTypeHelpers::TryGetTemplateVar(method, u"Money", entry));
        EXPECT_EQ(entry.Owner, box);
        TemplateTypeHelpers::TemplateTypesEnumerator walk(method);
        std::vector<std::u16string_view> names;
        // The walk lists every declaration and does not merge equal names, so Money appears twice,
        // first from the class and then from the file. Lookups take the first match, which is how
        // the class hides the file.
        while (walk.MoveNext())
            names.push_back(walk.Current().Tag->IdentifierName().View());
        EXPECT_EQ(names, (std::vector<std::u16string_view>{u"Shape", u"Money", u"Money", u"Cents"}));

        const TypeContextExtensions::TypeContext context(method);
        TypeRefContext t;
        TypeRefMask mask;
        ASSERT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"Cents"), nullptr, mask));
        // The mask has no finer type than int for positive-int. The text form further down does
        // not go through a mask and keeps positive-int.
        EXPECT_EQ(Utf8(t.ToString(mask)), "int");
        ASSERT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"Money"), nullptr, mask));
        EXPECT_EQ(Utf8(t.ToString(mask)), "float");
        // The import resolves against the project's tables; without a project
        // nothing can answer it.
        ASSERT_TRUE(context.TryGetTypeArgument(t, syntax::Name(u"Shape"), nullptr, mask));
        // The lookup succeeds in both passes, because the import tag itself declares the name.
        // Just the type behind it depends on the project.
        EXPECT_EQ(Utf8(t.ToString(mask, false, false, true)), inProject ? "array{x: int}" : "mixed");
        EXPECT_EQ(
            Utf8(quorvale::php::controlflow::typeref::helpers::TypeHelpers::ReduceTypeSpec(u"Cents|null", method)),
            "positive-int|null");
        // The block was created after the unit and is destroyed before it at the end of the pass.
        // Taking it off the node first keeps the tree from holding a pointer to a freed block.
        quorvale::php::doccomments::DocCommentExtensions::SetPHPDoc(const_cast<ast::TypeDecl*>(box), nullptr);
    }
}

} // namespace

namespace {

// Covers the text shown to a user for a declared type, first one name at a time through
// ReduceTypeName and then whole hints through ToString.
TEST(ElementTypeContextTest, DeclaredTypesAsDisplayText) {
    using quorvale::php::controlflow::NameUtils;
    using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
    using quorvale::php::nodes::TypeHintValue;
    Code code(u"<?php namespace App;\nuse Lib\\Geo\\Point;\n"
              u"class Box {\n  function get(?Point $a, int|\\Other $b, (Point&Local)|null $c): static {}\n}\n");
    const auto types = code.Types();
    ASSERT_EQ(types.size(), 1u);
    const auto* method = ast::NodeCast<ast::MethodDecl>(types[0]->Members()[0]);
    ASSERT_NE(method, nullptr);
    code.Attach(types[0], u"/** @template T */");
    const syntax::NamingContext& naming = NameUtils::GetNamingContext(method);
    const TypeContextExtensions::TypeContext context(method);
    const auto parameters = method->Signature().Parameters;
    ASSERT_EQ(parameters.size(), 3u);

    // Names as the hint's aliases resolve them, in each name mode; a
    // template parameter of a text stays.
    TypeHelpers::ReduceTypeNameState state;
    state.TypeContext = &context;
    state.HintNaming = &naming;
    state.IsText = true;
    // Mode 1 gives the short name and mode 2 the full one. Mode 0 depends on the output naming:
    // with none set, as here, it gives the full name too.
    const std::vector<std::pair<int32_t, std::u16string_view>> modes = {
        {1, u"Point"}, {2, u"Lib\\Geo\\Point"}, {0, u"Lib\\Geo\\Point"}};
    for (const auto& [mode, expected] : modes) {
        state.NameMode = mode;
        EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeName(u"Point", state)), Utf8(expected)) << mode;
    }
    // Shortened for where it is shown.
    state.NameMode = 0;
    // With a naming to show the name in, mode 0 shortens it as far as that place allows:
    // Lib\Geo\Point becomes Point through the import, and App\Local becomes Local through the
    // namespace.
    state.OutputNaming = &naming;
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeName(u"Point", state)), "Point");
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeName(u"Local", state)), "Local");
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeName(u"T", state)), "T");
    // A syntax type names no template parameter.
    state.IsText = false;
    state.NameMode = 2;
    // With the template lookup off, T is an ordinary class name, and mode 2 writes it in full even
    // though an output naming is still set.
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeName(u"T", state)), "App\\T");

    struct Row {
        TypeHintValue Hint;
        bool Collapse;
        int32_t Mode;
        std::u16string_view Expected;
    };
    // Builds a hint from text alone. It refers to the same naming and context as the syntax hints,
    // so differences between rows come from the form of the hint.
    auto text = [&](std::u16string_view t) {
        return TypeHintValue(nullptr, quorvale::text::SharedString::Make(t), &naming, &context);
    };
    auto syntaxType = [&](const ast::TypeRef* type) { return TypeHintValue(type, {}, &naming, &context); };
    // Nullable unions move the null to the end, array<int, Point> loses its key type and prints as
    // Point[], and collapsing leaves just array. A keyword such as static stays as it is, also in
    // the mode that writes full names.
    const std::vector<Row> rows = {
        {text(u"?Point|T[]"), false, 1, u"?Point|T[]"},
        {text(u"?(Point|T)"), false, 1, u"(Point|T)|null"},
        {text(u"array<int, Point>"), true, 2, u"array"},
        {text(u"array<int, Point>"), false, 2, u"Lib\\Geo\\Point[]"},
        // The text wins over the syntax type.
        {TypeHintValue(parameters[0]->TypeHint(), quorvale::text::SharedString::Make(u"Local"), &naming, &context),
         false, 2, u"App\\Local"},
        // Syntax types: the names as the tree resolved them.
        {syntaxType(parameters[0]->TypeHint()), false, 2, u"?Lib\\Geo\\Point"},
        {syntaxType(parameters[1]->TypeHint()), false, 1, u"int|Other"},
        {syntaxType(parameters[2]->TypeHint()), false, 1, u"(Point&Local)|null"},
        {syntaxType(method->ReturnType()), false, 2, u"static"},
    };
    for (const Row& row : rows) {
        // Text comes first here, while GetTypeMask prefers the syntax type. A change to one of the
        // two must not be carried over to the other.
        const auto shown = TypeHelpers::ToString(row.Hint, nullptr, nullptr, row.Collapse, true, nullptr, row.Mode);
        ASSERT_TRUE(shown.has_value()) << Utf8(row.Expected);
        EXPECT_EQ(Utf8(*shown), Utf8(row.Expected));
    }
    // An undeclared type gives no value at all, which callers can tell apart from an empty text.
    EXPECT_EQ(TypeHelpers::ToString(TypeHintValue(), nullptr, nullptr, false, true, nullptr, 0), std::nullopt);
}

// Expansion has to stop at an alias that is already being expanded, otherwise these definitions
// would recurse without end.
TEST(ElementTypeContextTest, AliasesThatNeedThemselvesStayAsWritten) {
    using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
    Code code(u"<?php class Box {}\n");
    const auto types = code.Types();
    code.Attach(types[0], u"/**\n * @psalm-type A = B|int\n * @psalm-type B = A[]\n * @psalm-type C = C\n */");
    // A becomes B|int, and B becomes A[]. The inner A is still being expanded, so it stays as a
    // name, and the result is A[]|int.
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeSpec(u"A", types[0])), "A[]|int");
    // C refers straight to itself, so its name is kept and the null beside it is not affected.
    EXPECT_EQ(Utf8(TypeHelpers::ReduceTypeSpec(u"C|null", types[0])), "C|null");
}

} // namespace
