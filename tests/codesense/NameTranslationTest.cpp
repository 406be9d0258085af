// Names written at the caret translated through the naming context, reserved
// class names, and the keyword test.
#include "ParsedCaret.h"
#include "codesense/parser/CodeSenseExtensions.h"
#include "codesense/parser/NameUtils.h"
#include "codesense/parser/NodeInfo.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "library/nodes/KeywordNode.h"
#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

using syntax::AliasKind;
using syntax::QualifiedName;
using Ext = QualifiedNameExtension;

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// The leading backslash comes from the fully-qualified flag alone, so an expected string checks
// the flag as well as the text: "\\N\\Child" and "N\\Child" have the same parts and differ only in
// the flag.
std::string Printed(const QualifiedName& name) {
    return (name.IsFullyQualifiedName() ? "\\" : "") + Utf8(name.ToString());
}

// A leading backslash marks the name as fully qualified, as in PHP source: `\strlen` is parsed
// with the flag set, `Sub\f` without it. The empty check comes first because front() on an empty
// view is undefined.
QualifiedName Written(std::u16string_view text) {
    const bool full = !text.empty() && text.front() == u'\\';
    return QualifiedName::Parse(text, full);
}

// The namespace is passed on as one Name and is not split at backslashes here, so `ns` should be a
// single segment such as `App`. The simple name is left empty because the result stands for the
// namespace itself.
syntax::NamingContext InNamespace(std::u16string_view ns) {
    syntax::NamingContext naming(
        QualifiedName(syntax::Name(std::u16string_view()), std::vector<syntax::Name>{syntax::Name(ns)}, true));
    return naming;
}

TEST(NameTranslationTest, FunctionAndConstantNamesFallBackToTheGlobalOne) {
    syntax::NamingContext naming = InNamespace(u"App");
    // An alias is keyed by name and kind together. `bar` is registered as a function only, so the
    // table below expects `bar` read as a constant to miss it and come out as `\App\bar`.
    naming.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"bar"), AliasKind::Function),
                                            QualifiedName::Parse(u"Foo\\bar", true));
    naming.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"MAX"), AliasKind::Constant),
                                            QualifiedName::Parse(u"Lib\\MAX", true));
    struct Row {
        const char16_t* name;
        bool constant;
        const char* translated;
        const char* fallback;
    };
    // Inside `App` an unaliased simple name has two candidates: `strlen` gives `\App\strlen` with
    // `\strlen` to fall back on. An alias, a leading backslash or a qualifier such as `Sub\`
    // settles the name, so no fallback is expected. `true` is global at once and still carries
    // itself as the fallback.
    for (Row row : {
             Row{u"strlen", false, "\\App\\strlen", "\\strlen"},
             Row{u"bar", false, "\\Foo\\bar", ""},
             Row{u"\\strlen", false, "\\strlen", ""},
             Row{u"Sub\\f", false, "\\App\\Sub\\f", ""},
             Row{u"MAX", true, "\\Lib\\MAX", ""},
             Row{u"bar", true, "\\App\\bar", "\\bar"},
             Row{u"true", true, "\\true", "\\true"},
         }) {
        const QualifiedName name = Written(row.name);
        const syntax::TranslatedQualifiedName result =
            row.constant ? Ext::TranslateConstName(name, syntax::Span(0, 3), &naming)
                         : Ext::TranslateFunctionName(name, syntax::Span(0, 3), &naming);
        EXPECT_EQ(Printed(result.Name().QualifiedName()), row.translated) << Utf8(row.name);
        const auto& fallback = result.FallbackName();
        // An empty string stands for a missing fallback. A fallback that is present can't be
        // mistaken for it, since a fully qualified one prints with at least its backslash.
        EXPECT_EQ(fallback ? Printed(*fallback) : "", row.fallback) << Utf8(row.name);
        EXPECT_EQ(result.Name().Span(), syntax::Span(0, 3));
    }
    // Outside a namespace a simple name is global, without fallback.
    syntax::NamingContext global;
    // The alias is for another name and another kind, so it can't be what makes `strlen` global;
    // it only keeps the context from being empty.
    global.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"X"), AliasKind::Type),
                                            QualifiedName::Parse(u"Y", true));
    auto outside = Ext::TranslateFunctionName(Written(u"strlen"), syntax::Span(0, 6), &global);
    EXPECT_EQ(Printed(outside.Name().QualifiedName()), "\\strlen");
    EXPECT_FALSE(outside.FallbackName());
}

TEST(NameTranslationTest, ClassNamesGoThroughTheTypeAliases) {
    syntax::NamingContext naming = InNamespace(u"App");
    naming.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"M"), AliasKind::Type),
                                            QualifiedName::Parse(u"Vendor\\Model", true));
    struct Row {
        const char16_t* name;
        const char* translated;
    };
    // Only the first segment is replaced by an alias, so `M\Sub` becomes `\Vendor\Model\Sub`.
    // `self` and `Parent` come back unqualified and in their written case, because they depend on
    // the enclosing class and not on the namespace. `NULL` becomes global rather than `\App\NULL`.
    for (Row row : {
             Row{u"Foo", "\\App\\Foo"},
             Row{u"M", "\\Vendor\\Model"},
             Row{u"M\\Sub", "\\Vendor\\Model\\Sub"},
             Row{u"\\Foo", "\\Foo"},
             Row{u"self", "self"},
             Row{u"Parent", "Parent"},
             Row{u"NULL", "\\NULL"},
         }) {
        EXPECT_EQ(Printed(Ext::Translate(Written(row.name), &naming, false)), row.translated) << Utf8(row.name);
    }
    // Nothing to translate with: the name as written.
    syntax::NamingContext empty;
    EXPECT_EQ(Printed(Ext::Translate(Written(u"Foo"), &empty, false)), "Foo");
    EXPECT_EQ(Printed(Ext::Translate(Written(u"Foo"), nullptr, true)), "Foo");
    EXPECT_EQ(Utf8(Ext::ToFQNString(Written(u"A\\B"))), "\\A\\B");
    std::u16string_view parts[] = {u"A", u"B", u"c"};
    EXPECT_EQ(Printed(Ext::MakeQN(parts)), "A\\B\\c");
    EXPECT_EQ(Printed(Ext::MakeQN(std::span<const std::u16string_view>())), "");
}

TEST(NameTranslationTest, ReservedNamesOfTheEnclosingType) {
    testing::ParsedCaret child(u"<?php namespace N; class Child extends Base { $0 }");
    testing::ParsedCaret root(u"<?php class Root { $0 }");
    const auto* childType = child.Context().TypeDecl;
    const auto* rootType = root.Context().TypeDecl;
    ASSERT_TRUE(childType && rootType);
    EXPECT_EQ(Printed(NameUtils::TranslateReserved(Written(u"self"), childType)), "\\N\\Child");
    EXPECT_EQ(Printed(NameUtils::TranslateReserved(Written(u"static"), childType)), "\\N\\Child");
    // Only the simple name is compared, so this line does not settle which namespace `Base` is
    // given.
    EXPECT_EQ(Utf8(NameUtils::TranslateReserved(Written(u"parent"), childType).Name().View()), "Base");
    EXPECT_EQ(Printed(NameUtils::TranslateReserved(Written(u"parent"), rootType)), "parent") << "no base class";
    EXPECT_EQ(Printed(NameUtils::TranslateReserved(Written(u"self"), nullptr)), "self");
    EXPECT_EQ(Printed(NameUtils::TranslateReserved(Written(u"Other"), childType)), "Other");
    EXPECT_EQ(NameUtils::ToNameArray(Written(u"A\\B\\C")).size(), 3u);
}

TEST(NameTranslationTest, ThisVariableAndKeywordApplicability) {
    testing::Caret caret(u"<?php $this->a->$0");
    auto match = caret.Run("isMemberOf");
    ASSERT_TRUE(match.Matched);
    // std::get throws if the variant holds another alternative, so the match is asserted first.
    // The matched element is `$this->a`, a property use whose own receiver is `$this`; that is why
    // the check on it is false and the one on its IsMemberOf is true.
    auto* member = dynamic_cast<syntax::ast::Expression*>(std::get<syntax::ast::LangElement*>(match.Value));
    EXPECT_FALSE(AstUtils::IsThisVariable(member)) << "a property of $this";
    auto* owner = dynamic_cast<syntax::ast::DirectVarUse*>(member);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(AstUtils::IsThisVariable(owner->IsMemberOf()));

    library::CommonKeywordNode inTypes(text::SharedString::Make(u"abstract"),
                                       [](const nodes::IKeywordContext& c) { return c.HasEnclosingType(); });
    testing::ParsedCaret body(u"<?php class C { $0 }");
    testing::ParsedCaret global(u"<?php $0");
    const std::vector<std::u16string> none;
    // Written in capitals although the node is named `abstract`: matching against the expected
    // names ignores case.
    const std::vector<std::u16string> expected = {u"ABSTRACT"};
    EXPECT_TRUE(CodeSenseExtensions::IsApplicableIn(inTypes, body.Context(), none));
    EXPECT_FALSE(CodeSenseExtensions::IsApplicableIn(inTypes, global.Context(), none));
    EXPECT_TRUE(CodeSenseExtensions::IsApplicableIn(inTypes, global.Context(), expected)) << "expected by name";
    // This overload takes the expected names from the node info. With default fields there are
    // none, and the keyword's own condition decides again.
    implementation::NodeInfo::Fields fields;
    fields.Expected = expected;
    EXPECT_TRUE(CodeSenseExtensions::IsApplicableIn(inTypes, implementation::NodeInfo(global.Context(), fields)));
    EXPECT_FALSE(CodeSenseExtensions::IsApplicableIn(inTypes, implementation::NodeInfo(global.Context(), {})));
    // A caret in a class body still has the scope kind of global code. The surrounding class shows
    // through HasEnclosingType instead, so the scope kind can't be used to detect a class body.
    EXPECT_EQ(body.Context().ScopeKind(), nodes::KeywordScopeKind::GlobalCode);
}

} // namespace
} // namespace quorvale::php::codesense::parser
