#include "types/ExpressionValue.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/StringTypeRef.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <optional>

#include <memory>
#include <string>

namespace {

namespace ast = quorvale::php::syntax::ast;
using quorvale::php::controlflow::analysis::ExpressionValue;
using quorvale::php::syntax::CodeSourceUnit;

// The expression of the last statement of `<?php CODE;`.
class Snippet {
public:
    explicit Snippet(const std::u16string& code, const std::u16string& path = u"t.php")
        : unit_(CodeSourceUnit::ParseCode(u"<?php " + code + u";", path)) {}

    const ast::Expression* Expression() const {
        if (!unit_ || !unit_->Ast() || unit_->Ast()->Statements().empty())
            return nullptr;
        const ast::Statement* last = unit_->Ast()->Statements().back();
        if (const auto* ns = ast::NodeCast<ast::NamespaceDecl>(last);
            ns && ns->Body() && !ns->Body()->Statements().empty())
            last = ns->Body()->Statements().back();
        const auto* statement = ast::NodeCast<ast::ExpressionStmt>(last);
        return statement ? statement->Expression() : nullptr;
    }

private:
    std::unique_ptr<CodeSourceUnit> unit_;
};

TEST(ExpressionValueTest, ValuesKnownWithoutAnalysis) {
    using V = ExpressionValue::Value;
    struct Row {
        std::u16string code;
        V value;
    };
    const Row rows[] = {
        {u"null", V(std::monostate{})},
        {u"TRUE", V(true)},
        {u"false", V(false)},
        {u"42", V(int64_t{42})},
        {u"0x10", V(int64_t{16})},
        {u"1.5", V(1.5)},
        {u"'text'", V(std::u16string(u"text"))},
        {u"\"a\\tb\"", V(std::u16string(u"a\tb"))},
        {u"b'bytes'", V(std::u16string(u"bytes"))},
        {u"'" + std::u16string(256, u'x') + u"'", V(std::u16string(256, u'x'))},
        {u"Foo::class", V(std::u16string(u"Foo"))},
        {u"\\A\\B::class", V(std::u16string(u"A\\B"))},
        {u"use App\\Models\\User as U; U::class", V(std::u16string(u"App\\Models\\User"))},
        {u"namespace App; Foo::class", V(std::u16string(u"App\\Foo"))},
        {u"'a' . 'b'", V(std::u16string(u"ab"))},
        {u"'a' . 'b' . ('c' . 'd')", V(std::u16string(u"abcd"))},
        {u"Foo::class . '::bar'", V(std::u16string(u"Foo::bar"))},
    };
    for (const Row& r : rows) {
        const std::string code = quorvale::text::Utf16ToUtf8(r.code).substr(0, 60);
        Snippet snippet(r.code);
        const ast::Expression* e = snippet.Expression();
        ASSERT_NE(e, nullptr) << code;
        V value;
        ASSERT_TRUE(ExpressionValue::TryGetValue(e, value)) << code;
        EXPECT_EQ(value, r.value) << code;
    }
}

TEST(ExpressionValueTest, DirIsTheFilesFolder) {
    struct Row {
        std::u16string path;
        std::optional<std::u16string> dir;
    };
    const Row rows[] = {
        {u"/srv/app/src/a.php", u"/srv/app/src"},
        {u"/a.php", u"/"},
        {u"C:\\work\\a.php", u"C:\\work"},
        {u"a.php", std::nullopt},
    };
    for (const Row& r : rows) {
        Snippet snippet(u"__DIR__", r.path);
        const ast::Expression* e = snippet.Expression();
        ASSERT_NE(e, nullptr);
        ExpressionValue::Value value;
        const bool found = ExpressionValue::TryGetValue(e, value);
        EXPECT_EQ(found, r.dir.has_value()) << quorvale::text::Utf16ToUtf8(r.path);
        if (found && r.dir) {
            EXPECT_EQ(value, ExpressionValue::Value(*r.dir)) << quorvale::text::Utf16ToUtf8(r.path);
        }
    }
    // Other magic constants need the analysis.
    ExpressionValue::Value value;
    EXPECT_FALSE(ExpressionValue::TryGetValue(Snippet(u"__LINE__").Expression(), value));
}

TEST(ExpressionValueTest, NoValue) {
    const std::u16string rows[] = {
        u"$x",
        u"f()",
        u"$a->b()",
        u"'a' . $x",
        u"'a' . 1",
        u"self::class",
        u"$obj::class",
        u"FOO",
        u"Foo::BAR",
        u"'" + std::u16string(257, u'x') + u"'",
        // Longer than analysis folds.
        u"'" + std::u16string(20, u'a') + u"' . '" + std::u16string(20, u'b') + u"'",
        u"\"a$x\"",
    };
    for (const std::u16string& code : rows) {
        Snippet snippet(code);
        const ast::Expression* e = snippet.Expression();
        ASSERT_NE(e, nullptr) << quorvale::text::Utf16ToUtf8(code);
        ExpressionValue::Value value;
        EXPECT_FALSE(ExpressionValue::TryGetValue(e, value)) << quorvale::text::Utf16ToUtf8(code);
    }
    ExpressionValue::Value value;
    EXPECT_FALSE(ExpressionValue::TryGetValue(nullptr, value));
}

TEST(ExpressionValueTest, LongConcatenationChainsNeedNoDeepStack) {
    std::u16string code = u"''";
    for (int k = 0; k < 20000; ++k)
        code += u" . ''";
    Snippet snippet(code);
    ASSERT_NE(snippet.Expression(), nullptr);
    ExpressionValue::Value value;
    ASSERT_TRUE(ExpressionValue::TryGetValue(snippet.Expression(), value));
    EXPECT_EQ(value, ExpressionValue::Value(std::u16string()));
}

} // namespace

namespace {

namespace tr = quorvale::php::controlflow::typeref;

class SelfContext : public quorvale::php::nodes::typeref::ITypeContext {
public:
    tr::TypeRefMask GetSelfTypeRef(tr::TypeRefContext& table) const override {
        return table.GetTypeMask(table.CreateClassTypeRef(quorvale::php::syntax::QualifiedName::Parse(u"Me", false)));
    }
    tr::TypeRefMask GetParentTypeRef(tr::TypeRefContext&) const override { return {}; }
    bool TryGetTypeArgument(tr::TypeRefContext&, const quorvale::php::syntax::Name&,
                            const quorvale::php::nodes::typeref::ICallSiteContext*,
                            tr::TypeRefMask& mask) const override {
        mask = {};
        return false;
    }
};

TEST(ExpressionValueTest, ClassNamesOfIndirectTypes) {
    auto indirect = [](const Snippet& snippet) {
        const auto* created = ast::NodeCast<ast::NewEx>(snippet.Expression());
        return created ? ast::NodeCast<ast::IndirectTypeRef>(created->ClassNameRef()) : nullptr;
    };
    tr::TypeRefContext t;
    SelfContext context;
    const auto name = [&](std::u16string_view text) {
        return t.GetTypeMask(t.CreateClassTypeRef(quorvale::php::syntax::QualifiedName::Parse(text, false)));
    };

    Snippet self(u"new $this");
    ASSERT_NE(indirect(self), nullptr);
    EXPECT_EQ(t.GetTypeMaskFromIndirectType(*indirect(self), &context, false), name(u"Me").WithSubclasses(true));

    Snippet constant(u"new ('App\\\\' . 'Foo')");
    ASSERT_NE(indirect(constant), nullptr);
    EXPECT_EQ(t.GetTypeMaskFromIndirectType(*indirect(constant), &context, false), name(u"App\\Foo"));

    Snippet variable(u"new $name");
    ASSERT_NE(indirect(variable), nullptr);
    const ast::IndirectTypeRef& byVariable = *indirect(variable);
    EXPECT_TRUE(t.GetTypeMaskFromIndirectType(byVariable, &context, true).IsMixed()); // nothing inferred yet
    const tr::TypeRefMask classString = t.GetTypeMask(std::make_shared<tr::ClassStringTypeRef>(name(u"Foo")));
    byVariable.ClassNameExpression()->SetTypeRefMask((classString | t.GetNullTypeMask()).Value);
    EXPECT_EQ(t.GetTypeMaskFromIndirectType(byVariable, &context, true), name(u"Foo"));
    EXPECT_TRUE(t.GetTypeMaskFromIndirectType(byVariable, &context, false).IsMixed());
    byVariable.ClassNameExpression()->SetTypeRefMask(t.GetNullTypeMask().Value);
    EXPECT_EQ(t.GetTypeMaskFromIndirectType(byVariable, &context, true), t.GetNullTypeMask());
}

} // namespace
