// Syntax helpers over parsed snippets: spans, define calls, zero values,
// constant-like expression types, parameter tags and polyfill guards.
#include "FakeProjects.h"
#include "SemanticParseSupport.h"

#include "nodes/AstExtension.h"
#include "nodes/NodeHelpers.h"
#include "nodes/PharNodeSpan.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/StringTypeRef.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale::php::nodes {
namespace {

using namespace syntax::ast;
using syntax::Span;
using testing::FindAll;
using testing::ParseSemantic;

/// The expression of the snippet's first expression statement.
struct FirstExpression {
    std::unique_ptr<testing::SemanticParse> Parse;
    Expression* Value = nullptr;
};
FirstExpression ExpressionOf(std::u16string_view code) {
    FirstExpression result{ParseSemantic(u"<?php " + std::u16string(code) + u";")};
    auto statements = FindAll<ExpressionStmt>(result.Parse->Root());
    if (!statements.empty())
        result.Value = statements[0]->Expression();
    return result;
}

TEST(AstHelpersTest, Combine) {
    EXPECT_EQ(AstExtension::Combine({}), Span::Invalid());
    const Span invalidOnly[] = {Span::Invalid(), Span::Invalid()};
    EXPECT_EQ(AstExtension::Combine(invalidOnly), Span::Invalid());
    const Span two[] = {Span(10, 5), Span::Invalid(), Span(2, 3)};
    EXPECT_EQ(AstExtension::Combine(two), Span(2, 13));
}

TEST(AstHelpersTest, ModifiersSpan) {
    const std::u16string code = u"<?php class A { public static function f() {} final public function &g() {} }";
    auto parse = ParseSemantic(code);
    auto methods = FindAll<MethodDecl>(parse->Root());
    ASSERT_EQ(methods.size(), 2u);
    const auto text = [&](Span span) { return code.substr(span.Start(), span.Length()); };
    EXPECT_EQ(text(AstExtension::ModifiersSpan(*methods[0])), u"public static function");
    EXPECT_EQ(text(AstExtension::ModifiersSpan(*methods[1])), u"final public function");
    EXPECT_TRUE(AstExtension::IsPhp5Constructor(nullptr) == false);
}

TEST(AstHelpersTest, LookupFieldAndVarTagType) {
    auto parse = ParseSemantic(u"<?php class M {\n"
                               u"    public $a, $table = 'users';\n"
                               u"    public string $hooked { get => 'x'; }\n"
                               u"    public function table() {}\n"
                               u"    /** @var int|null */\n"
                               u"    public $n;\n"
                               u"}");
    auto types = FindAll<TypeDecl>(parse->Root());
    ASSERT_EQ(types.size(), 1u);
    const auto* table = NodeCast<FieldDecl>(const_cast<LangElement*>(AstHelpers::LookupField(types[0], u"table")));
    ASSERT_NE(table, nullptr) << "the second variable of a list";
    EXPECT_NE(NodeCast<PropertyDecl>(const_cast<LangElement*>(AstHelpers::LookupField(types[0], u"hooked"))), nullptr);
    EXPECT_EQ(AstHelpers::LookupField(types[0], u"Table"), nullptr) << "variable names are case-sensitive";
    EXPECT_EQ(AstHelpers::LookupField(nullptr, u"table"), nullptr);

    auto lists = FindAll<FieldDeclList>(parse->Root());
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(AstHelpers::GetTypeFromVarTag(doccomments::DocCommentExtensions::GetPHPDoc(lists[1])),
              std::optional<std::u16string_view>(u"int|null"));
    EXPECT_EQ(AstHelpers::GetTypeFromVarTag(doccomments::DocCommentExtensions::GetPHPDoc(lists[0])), std::nullopt);
}

TEST(AstHelpersTest, IsDefineCall) {
    struct Case {
        const char16_t* Code;
        bool Define;
        const char16_t* Name;
    } cases[] = {
        {u"define('A', 1)", true, u"A"},        {u"define(value: 1, constant_name: 'N\\\\B')", true, u"N\\B"},
        {u"define('A' . 'B', 1)", true, u"AB"}, {u"define('A::B', 1)", false, u""},
        {u"define('A')", false, u""},           {u"define($name, 1)", false, u""},
        {u"defined('A', 1)", false, u""},       {u"define('1A', 1)", false, u""},
    };
    for (const Case& c : cases) {
        auto e = ExpressionOf(c.Code);
        syntax::QualifiedName name;
        Span span;
        Expression* value = nullptr;
        EXPECT_EQ(AstHelpers::IsDefineCall(e.Value, name, span, value), c.Define) << text::Utf16ToUtf8(c.Code);
        if (c.Define) {
            EXPECT_EQ(name.ToString(), c.Name);
            EXPECT_NE(value, nullptr);
        }
    }
}

TEST(AstHelpersTest, IsZeroNumber) {
    struct Case {
        const char16_t* Code;
        bool Zero;
    } cases[] = {
        {u"0", true},    {u"0.0", true},   {u"''", true},   {u"\"0\"", true}, {u"'0'", true}, {u"false", true},
        {u"null", true}, {u"'00'", false}, {u"0.5", false}, {u"1", false},    {u"$a", false}, {u"true", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AstHelpers::IsZeroNumber(ExpressionOf(c.Code).Value), c.Zero) << text::Utf16ToUtf8(c.Code);
    EXPECT_FALSE(AstHelpers::IsZeroNumber(nullptr));
}

TEST(AstHelpersTest, TypeNameAndMaskOfConstantLikeExpressions) {
    controlflow::typeref::TypeRefContext context;
    struct Case {
        const char16_t* Code;
        const char16_t* Name; // null: none
        bool HasMask;
    } cases[] = {
        {u"-1", u"int", false},          {u"+1", nullptr, true},   {u"@'a'", u"string", true}, {u"!1", u"bool", true},
        {u"'a' . 'b'", u"string", true}, {u"[1]", u"array", true}, {u"(1.5)", u"float", true}, {u"~1", nullptr, false},
        {u"true", nullptr, true},        {u"$a", nullptr, false},
    };
    for (const Case& c : cases) {
        auto e = ExpressionOf(c.Code);
        SCOPED_TRACE(text::Utf16ToUtf8(c.Code));
        auto name = AstHelpers::GetExpressionTypeName(e.Value);
        if (c.Name)
            EXPECT_EQ(name, std::u16string_view(c.Name));
        else
            EXPECT_FALSE(name.has_value());
        EXPECT_EQ(AstHelpers::GetExpressionType(e.Value, context).has_value(), c.HasMask);
    }
    auto plus = ExpressionOf(u"+1");
    EXPECT_EQ(AstHelpers::GetExpressionType(plus.Value, context), context.GetIntTypeMask());
}

TEST(AstHelpersTest, TypeMaskOfNewExpressions) {
    controlflow::typeref::TypeRefContext context;
    auto named = ExpressionOf(u"new Foo(1)");
    auto mask = AstHelpers::GetExpressionType(named.Value, context);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(context.ToString(*mask), u"Foo");
    // A class the type cannot name is some object, with its subclasses.
    for (const char16_t* code : {u"new $name", u"new static"}) {
        auto e = ExpressionOf(code);
        auto object = AstHelpers::GetExpressionType(e.Value, context);
        ASSERT_TRUE(object.has_value()) << text::Utf16ToUtf8(code);
        EXPECT_TRUE(object->IncludesSubclasses());
        EXPECT_EQ(context.ToString(*object), u"object");
    }
    EXPECT_EQ(AstHelpers::GetExpressionTypeName(named.Value), std::nullopt);
}

TEST(AstHelpersTest, ValueToString) {
    using V = tables::ConstantValue;
    struct Case {
        V Value;
        const char16_t* Text;
    } cases[] = {
        {V(), u"NULL"},
        {V(int64_t{-42}), u"-42"},
        {V(true), u"TRUE"},
        {V(false), u"FALSE"},
        {V(1.5), u"1.5"},
        {V(2.0), u"2"},
        {V(0.1), u"0.1"},
        {V(0.0001), u"0.0001"},
        {V(0.00001), u"1E-05"},
        {V(1e14), u"100000000000000"},
        {V(1e15), u"1E+15"},
        {V(-1.25e20), u"-1.25E+20"},
        {V(std::numeric_limits<double>::infinity()), u"Infinity"},
        {V(std::u16string(u"a\"$b\n")), u"\"a\\\"\\$b\\n\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AstHelpers::ValueToString(c.Value), c.Text) << text::Utf16ToUtf8(c.Text);
}

TEST(AstHelpersTest, StringQuoteCharacter) {
    struct Case {
        const char16_t* Code;
        std::optional<char16_t> Quote;
    } cases[] = {
        {u"'a'", u'\''},
        {u"\"a\"", u'"'},
        {u"<<<EOT\nabc\nEOT", std::nullopt},
        {u"1", std::nullopt},
    };
    for (const Case& c : cases) {
        auto e = ExpressionOf(c.Code);
        SCOPED_TRACE(text::Utf16ToUtf8(c.Code));
        Expression* literal = e.Value;
        if (auto* wrapper = NodeCast<syntax::ast::EncapsedExpression>(literal))
            literal = wrapper->Expression();
        EXPECT_EQ(AstHelpers::StringQuoteCharacter(literal), c.Quote);
    }
    EXPECT_EQ(AstHelpers::StringQuoteCharacter(nullptr), std::nullopt);
}

TEST(AstHelpersTest, DoctrineAndOverrideAttributes) {
    auto parse = ParseSemantic(u"<?php namespace App; use Doctrine\\ORM\\Mapping as ORM;\n"
                               u"#[ORM\\Entity(repositoryClass: Repo::class)] class A {\n"
                               u"  #[ORM\\ManyToOne(targetEntity: 'App\\B')] public $b;\n"
                               u"  #[ORM\\OneToMany(targetEntity: C::class), ORM\\Column] public $c;\n"
                               u"  #[ORM\\Column] public $d;\n"
                               u"  #[\\Override] function f() {}\n"
                               u"  function g() {}\n}\n"
                               u"#[ORM\\Entity(repositoryClass: 5)] class D {}\n"
                               u"#[ORM\\Entity] class E {}\n");
    const auto& types = parse->Unit->DeclaredTypes();
    ASSERT_EQ(types.size(), 3u);
    syntax::QualifiedName name;
    ASSERT_TRUE(AstExtension::TryGetORMRepositoryClass(types[0], name));
    EXPECT_EQ(name.ToString(), u"App\\Repo");
    EXPECT_FALSE(AstExtension::TryGetORMRepositoryClass(types[1], name));
    EXPECT_TRUE(name.ToString().empty());
    EXPECT_FALSE(AstExtension::TryGetORMRepositoryClass(types[2], name));
    EXPECT_FALSE(AstExtension::TryGetORMRepositoryClass(nullptr, name));

    std::vector<LangElement*> properties;
    for (TypeMemberDecl* member : types[0]->Members())
        if (NodeCast<FieldDeclList>(member))
            properties.push_back(member);
    ASSERT_EQ(properties.size(), 3u);
    syntax::QualifiedName oneToMany;
    syntax::QualifiedName manyToOne;
    ASSERT_TRUE(AstExtension::TryResolve_ORM(properties[0], oneToMany, manyToOne));
    EXPECT_EQ(manyToOne.ToString(), u"App\\B");
    EXPECT_TRUE(oneToMany.ToString().empty());
    ASSERT_TRUE(AstExtension::TryResolve_ORM(properties[1], oneToMany, manyToOne));
    EXPECT_EQ(oneToMany.ToString(), u"App\\C");
    EXPECT_FALSE(AstExtension::TryResolve_ORM(properties[2], oneToMany, manyToOne));

    auto methods = FindAll<MethodDecl>(types[0]);
    ASSERT_EQ(methods.size(), 2u);
    const AttributeElement* attribute = nullptr;
    EXPECT_TRUE(AstExtension::TryGetOverride(methods[0], attribute));
    EXPECT_NE(attribute, nullptr);
    EXPECT_FALSE(AstExtension::TryGetOverride(methods[1], attribute));
    EXPECT_EQ(attribute, nullptr);
}

TEST(AstHelpersTest, WriteQualifiedNames) {
    const auto name = syntax::QualifiedName::Parse(u"\\App\\Models\\User", true);
    struct Case {
        int32_t Parts;
        const char16_t* Text;
    } cases[] = {
        {AstExtension::AllParts, u"\\App\\Models\\User"},
        {AstExtension::NamespaceParts | AstExtension::BaseName, u"App\\Models\\User"},
        {AstExtension::LeadingSeparator | AstExtension::NamespaceParts, u"\\App\\Models\\"},
        {AstExtension::BaseName, u"User"},
        {0, u""},
    };
    for (const Case& c : cases) {
        std::u16string buffer(32, u'#');
        const int32_t length = AstExtension::StringLength(name, c.Parts);
        auto written = AstExtension::WriteTo(buffer, name, c.Parts);
        EXPECT_EQ(std::u16string(written.begin(), written.end()), c.Text);
        EXPECT_EQ(length, static_cast<int32_t>(written.size()));
    }
    std::u16string tooShort(5, u'#');
    EXPECT_THROW(AstExtension::WriteTo(tooShort, name, AstExtension::AllParts), ArgumentOutOfRangeException);
}

TEST(AstHelpersTest, InferredTypes) {
    using Infered = AstExtension::InferedType;
    auto context = std::make_shared<controlflow::typeref::TypeRefContext>();
    const auto foo = context->GetTypeMask(context->CreateClassTypeRef(syntax::QualifiedName::Parse(u"Foo", true)));
    const auto classString = context->GetTypeMask(std::make_shared<controlflow::typeref::ClassStringTypeRef>(foo));
    syntax::QualifiedName name;
    EXPECT_TRUE(AstExtension::InferedTypeProvider::TryGetSingleTypeName(Infered{context, foo}, name));
    EXPECT_EQ(name.ToString(), u"Foo");
    EXPECT_TRUE(AstExtension::InferedTypeProvider::TryGetSingleTypeName(Infered{context, classString}, name));
    EXPECT_EQ(name.ToString(), u"Foo");
    EXPECT_FALSE(AstExtension::InferedTypeProvider::TryGetSingleTypeName(Infered{context, foo | classString}, name));
    EXPECT_FALSE(
        AstExtension::InferedTypeProvider::TryGetSingleTypeName(Infered{context, typeref::TypeRefMask::Mixed()}, name));
    EXPECT_FALSE(AstExtension::InferedTypeProvider::TryGetSingleTypeName(Infered{nullptr, foo}, name));
    EXPECT_TRUE(name.ToString().empty());

    // The type analysis stored, for an expression of a file of a project.
    auto parse = ParseSemantic(u"<?php function f() { return $x; }");
    Expression* variable = FindAll<DirectVarUse>(parse->Root()).at(0);
    Infered type;
    EXPECT_FALSE(AstExtension::TryInferType(variable, type, true)); // nothing analyses yet
    AstExtension::SetInferredTypeSource(
        [&](const controlflow::analysis::IRoutine&, const Expression& expression, bool, Infered& result) {
            result = Infered{context, &expression == variable ? foo : typeref::TypeRefMask()};
            return true;
        });
    EXPECT_FALSE(AstExtension::TryInferType(variable, type, true)); // no project
    // The unit does not own its project: the test holds it.
    auto project = std::make_shared<testing::FakeProject>();
    parse->Unit->SetProject(project);
    EXPECT_TRUE(AstExtension::TryInferType(variable, type, false));
    EXPECT_EQ(type.Mask, foo);
    EXPECT_FALSE(AstExtension::TryInferType(nullptr, type, false));
    EXPECT_EQ(type.Context, nullptr);
    AstExtension::SetInferredTypeSource(nullptr);
}

TEST(AstHelpersTest, GetParamTagByIndexPrefersToolSpelling) {
    auto parse = ParseSemantic(u"<?php function f($a, $b) {}");
    auto parameters = parse->Unit->DeclaredFunctions()[0]->Signature().Parameters;
    for (const char16_t* text : {u"/**\n * @param int $a\n * @psalm-param positive-int $a\n */",
                                 u"/**\n * @psalm-param positive-int $a\n * @param int $a\n */"}) {
        doccomments::DocBlock block(Span(0, 10), text);
        const auto* tag = AstHelpers::GetParamTag(&block, parameters, 0);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Name().View(), u"psalm-param");
        EXPECT_EQ(AstHelpers::GetParamTag(&block, parameters, 1), nullptr);
        EXPECT_EQ(AstHelpers::GetParamTag(&block, parameters, 2), nullptr);
    }
    doccomments::DocBlock positional(Span(0, 10), u"/**\n * @param int\n * @param string\n */");
    const auto* second = AstHelpers::GetParamTag(&positional, parameters, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->TypeName().View(), u"string");
    // By name: the single tag without a name when none matches.
    doccomments::DocBlock single(Span(0, 10), u"/** @param int */");
    EXPECT_NE(AstHelpers::GetParamTag(&single, u"x"), nullptr);
    EXPECT_EQ(AstHelpers::GetParamTag(&positional, u"x"), nullptr);
}

TEST(AstHelpersTest, GlobalTypeAliasesAndTopLevelUse) {
    // A block above a declaration belongs to it; a free-standing one is global.
    auto parse = ParseSemantic(u"<?php\n/** @phpstan-type Id int */\necho 1;\n"
                               u"/** @phpstan-type Local string */\nclass A {}\n");
    const auto& aliases = parse->Unit->GlobalTypeAliases();
    ASSERT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases[0]->IdentifierName().View(), u"Id");
    // A doc type of a file without namespace resolves through its top-level
    // use: its doc block finds the file's naming context.
    auto used = ParseSemantic(u"<?php\nuse Lib\\Bar;\nfunction f($x) {}\n");
    doccomments::DocBlock doc(Span(0, 10), u"/** @param Bar $x */");
    doc.SetContainingElement(used->Unit->DeclaredFunctions()[0]);
    const syntax::NamingContext* naming = doccomments::DocCommentExtensions::GetNamingContext(&doc);
    ASSERT_NE(naming, nullptr);
    ASSERT_NE(naming->Aliases(), nullptr);
    auto alias = naming->Aliases()->find(syntax::Alias(syntax::Name(u"Bar"), syntax::AliasKind::Type));
    ASSERT_NE(alias, naming->Aliases()->end());
    EXPECT_EQ(alias->second.ToString(), u"Lib\\Bar");
}

TEST(AstHelpersTest, ClassPolyfillCondition) {
    const auto name = syntax::QualifiedName::Parse(u"Foo", true);
    struct Case {
        const char16_t* Code;
        bool Polyfill;
    } cases[] = {
        {u"if (!class_exists('Foo')) { class Foo {} }", true},
        {u"if (class_exists('Foo') === false) { class Foo {} }", true},
        {u"if (!interface_exists(Foo::class)) { interface Foo {} }", true},
        {u"if (!class_exists('Bar') && !class_exists('Foo')) { class Foo {} }", true},
        {u"if (class_exists('Foo')) { class Foo {} }", false},
        {u"if (!class_exists('Bar')) { class Foo {} }", false},
        {u"if (1) {} else { class Foo {} }", false},
    };
    for (const Case& c : cases) {
        auto parse = ParseSemantic(u"<?php " + std::u16string(c.Code));
        ASSERT_EQ(parse->Unit->DeclaredTypes().size(), 1u);
        Expression* condition = nullptr;
        const bool guarded = AstHelpers::TryResolveDeclarationCondition(parse->Unit->DeclaredTypes()[0], condition);
        EXPECT_EQ(guarded && AstHelpers::IsClassPolyfillCondition(condition, name), c.Polyfill)
            << text::Utf16ToUtf8(c.Code);
    }
    auto function = ParseSemantic(u"<?php if (!function_exists('f')) { function f() {} }");
    Expression* condition = nullptr;
    ASSERT_TRUE(AstHelpers::TryResolveDeclarationCondition(function->Unit->DeclaredFunctions()[0], condition));
    EXPECT_TRUE(AstHelpers::IsFunctionPolyfillCondition(condition, syntax::QualifiedName::Parse(u"f", true)));
    EXPECT_FALSE(AstHelpers::IsFunctionPolyfillCondition(condition, syntax::QualifiedName::Parse(u"g", true)));
}

TEST(AstHelpersTest, TraceTagsReadTheirExpression) {
    auto parse = ParseSemantic(u"<?php $x = 1;"); // sets units up, which installs the expression parser
    doccomments::DocBlock block(Span(100, 30), u"/** @psalm-trace $x->y */");
    const doccomments::TraceTag* trace = nullptr;
    for (const auto* entry = block.GetEntries(); entry; entry = entry->Next())
        if (auto* tag = dynamic_cast<const doccomments::TraceTag*>(entry))
            trace = tag;
    ASSERT_NE(trace, nullptr);
    ASSERT_NE(trace->Expression(), nullptr);
    EXPECT_NE(NodeCast<DirectVarUse>(trace->Expression()), nullptr);
    // The expression stands where the tag's text does in the file.
    EXPECT_EQ(trace->Expression()->Span(), Span(100 + 17, 5));
    syntax::ast::NodeArena arena;
    EXPECT_EQ(AstHelpers::ParseExpression(arena, u"if (;", 10), nullptr);
    EXPECT_EQ(AstHelpers::ParseExpression(arena, u"a(); b();", 10), nullptr);
    EXPECT_EQ(AstHelpers::ParseExpression(arena, u"$a;", 2), nullptr); // inside the open tag
    EXPECT_NE(AstHelpers::ParseExpression(arena, u"$a;", 10), nullptr);
}

TEST(AstHelpersTest, PharEntryPaths) {
    struct Case {
        const char16_t* Path;
        const char16_t* Entry;
    } cases[] = {
        // "phar:", two slashes, the archive path in other letter case, a relative entry.
        {u"phar://VENDOR/Pkg.phar/src/A.php", u"src/A.php"},
        {u"phar:///vendor/pkg.phar\\src\\A.php", u"src\\A.php"},
        // The archive path begins after the third character: the whole text stays.
        {u"phar://x//vendor/pkg.phar/src/A.php", u"x//vendor/pkg.phar/src/A.php"},
        {u"/src/A.php", u"src/A.php"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PharNodeSpan::EntryPath(u"/vendor/pkg.phar", c.Path), c.Entry) << text::Utf16ToUtf8(c.Path);
}

} // namespace
} // namespace quorvale::php::nodes
