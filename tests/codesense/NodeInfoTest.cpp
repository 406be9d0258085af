// The recognition record: re-targeting, previews and type names.
#include "codesense/parser/NodeInfo.h"
#include "CaretFixture.h"
#include "codesense/parser/AstNodeText.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::codesense::parser {
namespace {

using implementation::NodeInfo;
using languageserver::protocol::NodeKind;
using syntax::QualifiedName;
using syntax::Span;

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Builds a record on a default CodeSenseContext, so what a test reads back comes from the fields
// passed here and not from a naming context or a syntax tree.
std::shared_ptr<NodeInfo> Make(std::u16string name, Span span, NodeKind kind, NodeUsage usage = NodeUsage::None,
                               QualifiedName type = {}) {
    NodeInfo::Fields fields;
    fields.ElementName = std::move(name);
    fields.ElementSpan = span;
    fields.NodeKind = kind;
    fields.Usage = usage;
    fields.TypeName = std::move(type);
    // A filled list in each record lets the re-targeting test tell a cleared Expected from one
    // copied from either side.
    fields.Expected = {u"abstract"};
    return std::make_shared<NodeInfo>(CodeSenseContext{}, std::move(fields));
}

TEST(NodeInfoTest, WithRetargetsOnlyTheSameName) {
    auto mine =
        Make(u"foo", Span(1, 3), NodeKind::Function, NodeUsage::Expression, QualifiedName::Parse(u"A\\B", true));
    auto other = Make(u"FOO", Span(10, 3), NodeKind::Constant);
    // "foo" and "FOO" match without regard to case, so a new record comes back. It takes name and
    // spans from the argument, joins both kinds with a bitwise or, and carries over neither the
    // Expression usage nor the type A\B of `mine`.
    auto retargeted = mine->With(other);
    ASSERT_NE(retargeted.get(), mine.get()) << "a case-only difference is the same element";
    EXPECT_EQ(Utf8(*retargeted->ElementName()), "FOO");
    EXPECT_EQ(retargeted->ElementSpan(), Span(10, 3));
    EXPECT_EQ(retargeted->NameSpan(), Span(10, 3));
    EXPECT_EQ(retargeted->NodeKind(), NodeKind::Function | NodeKind::Constant);
    EXPECT_EQ(retargeted->Usage(), NodeUsage::None);
    EXPECT_TRUE(retargeted->TypeNames().empty()) << "the other's type names, and no type of its own";
    EXPECT_TRUE(retargeted->Expected().empty());

    // For another name or a null argument the very same object is returned, so a caller can detect
    // "not re-targeted" by comparing pointers.
    EXPECT_EQ(mine->With(Make(u"fob", Span(10, 3), NodeKind::Constant)).get(), mine.get());
    EXPECT_EQ(mine->With(nullptr).get(), mine.get());
}

TEST(NodeInfoTest, PreviewAndTypeNames) {
    // With a type name and no receiver expression, the preview joins the two by "::".
    auto member = Make(u"bar", Span(0, 3), NodeKind::Method, NodeUsage::Member, QualifiedName::Parse(u"A\\B", true));
    EXPECT_EQ(Utf8(member->PreviewText()), "A\\B::bar");
    ASSERT_EQ(member->TypeNames().size(), 1u);
    auto plain = Make(u"x", Span(0, 1), NodeKind::Constant);
    EXPECT_EQ(Utf8(plain->PreviewText()), "x");
    EXPECT_TRUE(plain->TypeNames().empty());

    testing::Caret caret(u"<?php $a->b->$0");
    auto match = caret.Run("isMemberOf");
    ASSERT_TRUE(match.Matched);
    NodeInfo::Fields fields;
    fields.ElementName = u"c";
    // With a receiver node the preview is the receiver's text, "->" and the element's name, here
    // "$a->b" and "c".
    fields.IsMemberOf = std::get<syntax::ast::LangElement*>(match.Value);
    NodeInfo onObject(CodeSenseContext{}, std::move(fields));
    EXPECT_EQ(Utf8(onObject.PreviewText()), "$a->b->c");
}

} // namespace
} // namespace quorvale::php::codesense::parser
