// Syntax helpers over parsed snippets: spans, define calls, zero values,
// constant-like expression types, parameter tags and polyfill guards.
#include "SemanticParseSupport.h"

#include "nodes/AstExtension.h"
#include "nodes/PharNodeSpan.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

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
