// The rule table: presence conditions, the building blocks of names, member
// access and expressions with the texts they attach, and the table's own
// rule texts.
#include "CaretFixture.h"
#include "NodeNames.h"
#include "ParsedCaret.h"
#include "codesense/parser/AstNodeText.h"
#include "codesense/parser/rules/SymbolsRule.h"
#include "syntax/AliasTable.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

namespace ast = syntax::ast;
using testing::Caret;
using testing::NodeName;
using testing::ParsedCaret;

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Gives null both when the match holds another kind of value and when it holds a null node. Unlike
// std::get this does not throw, so a wrong value kind shows up as a failed expectation.
ast::LangElement* NodeOf(const testing::Match& match) {
    auto* node = std::get_if<ast::LangElement*>(&match.Value);
    return node ? *node : nullptr;
}

std::string Text(const ast::LangElement* node) {
    auto text = AstNodeText::GetText(node);
    return text ? Utf8(*text) : "<none>";
}

// Any node but a ClassTypeRef, null included, gives an empty string, which is what the rows for
// self, $v and the like expect. The leading backslash appears only for a fully qualified name, so
// a name left untranslated would differ from its row.
std::string TypeName(const ast::LangElement* node) {
    if (auto* type = dynamic_cast<const ast::ClassTypeRef*>(node)) {
        std::u16string text = type->ClassName().ToString();
        return Utf8(type->ClassName().IsFullyQualifiedName() ? u"\\" + text : text);
    }
    return "";
}

// Stands in for a namespace statement, which the snippets do not contain. The tests call it before
// Run, so that the names read there are translated against App.
void InNamespaceApp(Caret& caret) {
    // A namespace is a name of parts alone.
    caret.Naming().SetCurrentNamespace(syntax::QualifiedName(syntax::Name(std::u16string_view()),
                                                             std::vector<syntax::Name>{syntax::Name(u"App")}, true));
}

TEST(LanguageTest, StaticMemberOwners) {
    struct Row {
        const char16_t* snippet;
        const char* kind;
        const char* type; // translated class name
        const char* text;
    };
    for (Row row : {
             // The node and its text differ on purpose: the type reference carries the translated
             // \App\Foo, while the attached text stays as typed, Foo::. A name typed with a
             // leading backslash is not put under App.
             Row{u"<?php Foo::$0", "ClassTypeRef", "\\App\\Foo", "Foo::"},
             Row{u"<?php \\Lib\\Foo::$0", "ClassTypeRef", "\\Lib\\Foo", "\\Lib\\Foo::"},
             Row{u"<?php self::$0", "ReservedTypeRef", "", "self::"},
             Row{u"<?php parent::$0", "ReservedTypeRef", "", "parent::"},
             Row{u"<?php static::$0", "ReservedTypeRef", "", "static::"},
             Row{u"<?php $v::$0", "IndirectTypeRef", "", "$v::"},
             Row{u"<?php $v->p::$0", "IndirectTypeRef", "", "$v->p::"},
         }) {
        Caret caret(row.snippet);
        InNamespaceApp(caret);
        auto match = caret.Run("isStaticMemberOf");
        // A fatal assertion leaves the whole test, so the rows after a failing one do not run. The
        // snippet in the message tells which row it was.
        ASSERT_TRUE(match.Matched) << Utf8(row.snippet);
        ast::LangElement* node = NodeOf(match);
        EXPECT_EQ(NodeName(node), row.kind) << Utf8(row.snippet);
        EXPECT_EQ(TypeName(node), row.type) << Utf8(row.snippet);
        EXPECT_EQ(Text(node), row.text) << Utf8(row.snippet);
    }
}

TEST(LanguageTest, InstanceMemberOwners) {
    struct Row {
        const char16_t* snippet;
        const char* kind;
        const char* text;
    };
    for (Row row : {
             // The attached text is normalised, not copied from the source. The class after new
             // and the called function are translated, as in \App\foo(), and index expressions are
             // dropped, so $a[0][1] becomes $a[][]. The class before :: stays as typed, and so
             // does a variable class after new. For (($x = $y)) the owner is the node of the
             // assigned $y, not the assignment.
             Row{u"<?php (new Foo)->$0", "NewEx", "(new \\App\\Foo)"},
             Row{u"<?php (new $cls)->$0", "NewEx", "(new $cls)"},
             Row{u"<?php $a->b->c()->$0", "DirectFcnCall", "$a->b->c()"},
             Row{u"<?php $a[0][1]->$0", "ItemUse", "$a[][]"},
             Row{u"<?php foo()->$0", "DirectFcnCall", "\\App\\foo()"},
             Row{u"<?php Foo::bar()->$0", "DirectStMtdCall", "Foo::bar()"},
             Row{u"<?php Foo::$p->$0", "DirectStFldUse", "Foo::$p"},
             Row{u"<?php $f()->$0", "IndirectFcnCall", "$f()"},
             Row{u"<?php $o->$name->$0", "IndirectVarUse", "$o->$name"},
             Row{u"<?php (($x = $y))->$0", "DirectVarUse", "$y"},
             Row{u"<?php ($c ? $d : $e)->$0", "ConditionalEx", "<none>"},
             Row{u"<?php {$x}->$0", "IndirectVarUse", "<none>"},
         }) {
        Caret caret(row.snippet);
        InNamespaceApp(caret);
        auto match = caret.Run("isMemberOf");
        ASSERT_TRUE(match.Matched) << Utf8(row.snippet);
        ast::LangElement* node = NodeOf(match);
        EXPECT_EQ(NodeName(node), row.kind) << Utf8(row.snippet);
        EXPECT_EQ(Text(node), row.text) << Utf8(row.snippet);
    }
    // The parenthesised new-expression: entry 56 around entry 49, the type translated.
    Caret caret(u"<?php (new Foo)->$0");
    InNamespaceApp(caret);
    // The match is a temporary that is gone after this statement, so the test relies on the node
    // outliving it. The cast of a null node is null too and is caught by the next assertion.
    auto* created = dynamic_cast<ast::NewEx*>(NodeOf(caret.Run("isMemberOf")));
    ASSERT_TRUE(created);
    EXPECT_EQ(TypeName(created->ClassNameRef()), "\\App\\Foo");
}

TEST(LanguageTest, MemberOwnerOnlyForVariableLikeObjects) {
    Caret variable(u"<?php $a->b()$0");
    // Both snippets yield a DirectFcnCall, so the node kind alone cannot tell them apart; the
    // difference lies in IsMemberOf, which depends on the object before the arrow.
    auto* call = dynamic_cast<ast::DirectFcnCall*>(NodeOf(variable.Run("expression")));
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->IsMemberOf()) << "a method call on a variable";
    // A conditional expression is no variable-like construct: a plain call.
    Caret conditional(u"<?php ($c ? $d : $e)->b()$0");
    auto* plain = dynamic_cast<ast::DirectFcnCall*>(NodeOf(conditional.Run("expression")));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsMemberOf());
}

TEST(LanguageTest, NamesBeforeTheCaretTranslateByWhatFollows) {
    struct Row {
        const char16_t* snippet;
        const char* kind;
        const char* name;     // translated
        const char* fallback; // the global name PHP also tries
    };
    for (Row row : {
             // The caret stands directly after the name, and all rows give the same node kind, so
             // only the names show what the following token did. Before "(" or ";" the name is
             // translated as a function or constant and keeps a global fallback: App\strlen, then
             // strlen. Before "::" it is a class name, which has none.
             Row{u"<?php strlen$0(", "GlobalConstUse", "App\\strlen", "strlen"},
             Row{u"<?php PHP_EOL$0;", "GlobalConstUse", "App\\PHP_EOL", "PHP_EOL"},
             Row{u"<?php Foo$0::x", "GlobalConstUse", "App\\Foo", ""},
             Row{u"<?php bar$0(", "GlobalConstUse", "Foo\\bar", ""},
         }) {
        Caret caret(row.snippet);
        InNamespaceApp(caret);
        // Installed for every row, but only bar matches it. As a function alias it applies because
        // "(" follows: bar becomes Foo\bar rather than App\bar, and no global fallback remains.
        caret.Naming().EnsureAliases().insert_or_assign(
            syntax::Alias(syntax::Name(u"bar"), syntax::AliasKind::Function),
            syntax::QualifiedName::Parse(u"Foo\\bar", true));
        auto match = caret.Run("expression");
        ASSERT_TRUE(match.Matched) << Utf8(row.snippet);
        auto* constant = dynamic_cast<ast::GlobalConstUse*>(NodeOf(match));
        ASSERT_TRUE(constant) << Utf8(row.snippet) << " " << NodeName(NodeOf(match));
        EXPECT_EQ(Utf8(constant->FullName().Name().QualifiedName().ToString()), row.name) << Utf8(row.snippet);
        const auto& fallback = constant->FullName().FallbackName();
        EXPECT_EQ(fallback ? Utf8(fallback->ToString()) : "", row.fallback) << Utf8(row.snippet);
    }
    // At 8.4 "__PROPERTY__" is the magic constant's own token, below it a name.
    Caret magic(u"<?php __property__$0", syntax::LanguageFeatures::PhpLevel83);
    // The lower-case spelling is recognised as well, so the name is compared without regard to
    // case.
    EXPECT_EQ(NodeName(NodeOf(magic.Run("expression"))), "PseudoConstUse");
    Caret keyword(u"<?php __property__$0", syntax::LanguageFeatures::PhpLevel84);
    EXPECT_FALSE(keyword.Run("expression").Matched);
}

TEST(LanguageTest, TypeMemberStartOnlyInsideATypeBody) {
    struct Row {
        const char16_t* snippet;
        std::vector<int32_t> entries;
    };
    // Only a caret directly in the class body gets the two entries. Within a method body, a
    // property's default value or a constant's value the list must be empty, although a class
    // still encloses the caret.
    for (const Row& row : {
             Row{u"<?php class A { public $x; $0 }", {38, 39}},
             Row{u"<?php class A extends B { $0 }", {38, 39}},
             Row{u"<?php function f() { $0 }", {}},
             Row{u"<?php class A { function m() { $0 } }", {}},
             Row{u"<?php class A { public $x = [$0]; }", {}},
             Row{u"<?php class A { const C = 1 + $0; }", {}},
         }) {
        ParsedCaret parsed(row.snippet);
        Language language(parsed.Get().Offset(), 10, parsed.Context());
        EXPECT_EQ(language.Rules().EntryNumbers("BeforeTypeMemberStart"), row.entries) << Utf8(row.snippet);
        // The expected flag is derived from the row: a row with entries must count as inside a
        // type declaration, and a row without them must not. A new row therefore has to satisfy
        // both checks together.
        EXPECT_EQ(parsed.Context().IsInTypeDeclaration(), !row.entries.empty()) << Utf8(row.snippet);
    }
    ParsedCaret body(u"<?php class A { public $x; $0 }");
    Language language(body.Get().Offset(), 10, body.Context());
    auto& caret = body.Get();
    // The rule table and the context come from the parsed class body, while buffer, arena and
    // offset come from its caret. Both body and language have to stay alive as long as this parser
    // is used.
    Parser parser(caret.Buffer(), language.Rules(), body.Context(), caret.Arena(), caret.Offset(), 10);
    RuleValue value;
    syntax::Span span;
    int32_t index = caret.Index();
    EXPECT_TRUE(parser.TryParse("BeforeTypeMemberStart", index, value, span)) << "the ';' before the blank";
}

TEST(LanguageTest, PresenceConditions) {
    struct Row {
        const char16_t* snippet;
        std::set<int32_t> present;
        std::set<int32_t> absent;
    };
    for (const Row& row : {
             // The numbers are entry numbers of the rule table. Neighbouring rows isolate one
             // condition each: 79 is present in the enum body but not in the class body, 81 and 82
             // only in the use statement, and 90 holds in a method but not in a closure outside
             // any class.
             Row{u"<?php enum E { $0 }", {79, 67, 89, 90, 95}, {81, 82, 94, 103}},
             Row{u"<?php class C { $0 }", {67, 89, 90}, {79, 81, 82, 103}},
             Row{u"<?php use $0A;", {81, 82, 89, 95, 103}, {67, 79, 90, 94}},
             // A use statement does not parse inside a body, so its context is the body's.
             Row{u"<?php function f() { $0 }", {94, 103}, {81, 82, 89, 95}},
             Row{u"<?php class C { function m() { $0 } }", {90, 94}, {67, 89, 95}},
             Row{u"<?php $f = function () { $0 };", {94}, {95, 90}},
         }) {
        ParsedCaret parsed(row.snippet);
        Language language(parsed.Get().Offset(), 10, parsed.Context());
        for (int32_t entry : row.present)
            EXPECT_TRUE(language.IsPresent(entry)) << Utf8(row.snippet) << " entry " << entry;
        for (int32_t entry : row.absent)
            EXPECT_FALSE(language.IsPresent(entry)) << Utf8(row.snippet) << " entry " << entry;
        // Entries that a row puts in neither set go unchecked, except these two. The class body
        // row names neither 94 nor 95, yet exactly one must still be present there.
        EXPECT_NE(language.IsPresent(94), language.IsPresent(95)) << "exactly one of them";
    }
}

TEST(LanguageTest, TraitUseSymbols) {
    ParsedCaret parsed(u"<?php class C { use T, U { T::a insteadof U; b as protected c; $0 } }");
    Language language(parsed.Get().Offset(), 10, parsed.Context());
    auto& caret = parsed.Get();
    // Passing the language's rules matters: they were chosen for a caret inside a class body, the
    // place where the trait symbols exist.
    auto match = caret.Run("TraitUseBlock", &language.Rules());
    ASSERT_TRUE(match.Matched) << "after complete adaptations";
    // This snippet has no class around it. It borrows the rules of the class parsed above, so the
    // adaptation can be tested by itself.
    Caret adaptation(u"<?php b as protected c;$0");
    auto as = adaptation.Run("TraitAdaptation", &language.Rules());
    ASSERT_TRUE(as.Matched);
    // The value is the adaptation's text without the closing ";", though the match needed the
    // token before the caret.
    EXPECT_EQ(Utf8(std::get<std::u16string_view>(as.Value)), "b as protected c");
    Caret insteadof(u"<?php T::a insteadof U;$0");
    auto instead = insteadof.Run("TraitAdaptation", &language.Rules());
    ASSERT_TRUE(instead.Matched);
    EXPECT_EQ(Utf8(std::get<std::u16string_view>(instead.Value)), "T::a insteadof U");
    // Outside a type body the trait symbols are absent.
    ParsedCaret outside(u"<?php use T, U { $0 }");
    Language global(outside.Get().Offset(), 10, outside.Context());
    EXPECT_TRUE(global.Rules().EntryNumbers("TraitUseBlock").empty());
}

TEST(LanguageTest, ClosureHeader) {
    for (const char16_t* snippet : {u"<?php $f = function ($a, $b)$0", u"<?php $f = function ()$0"}) {
        Caret caret(snippet);
        EXPECT_TRUE(caret.Run("NodeLambda").Matched) << Utf8(snippet);
    }
    // A call also ends in a parenthesised list with a variable, so the closing parenthesis alone
    // must not pass for a closure header.
    Caret call(u"<?php f($a)$0");
    EXPECT_FALSE(call.Run("NodeLambda").Matched);
}

TEST(LanguageTest, WhitespaceStandsForANameNotYetTyped) {
    Caret caret(u"<?php class A extends  $0");
    auto match = caret.Run("QualifiedNameOrWs");
    ASSERT_TRUE(match.Matched);
    auto* info = std::get<const QualifiedNameInfo*>(match.Value);
    EXPECT_TRUE(info->QName().Name().View().empty());
    // The empty span lies at the caret, not at the start of the blanks. Here 23 characters precede
    // the caret, two of them blanks after extends, so the span starts at 23 with length 0.
    EXPECT_EQ(info->FullSpan(), syntax::Span(caret.Offset(), 0));
}

TEST(LanguageTest, TableRuleTextsNameLexerTokens) {
    std::set<std::string> unknown;
    int32_t texts = 0;
    for (const RuleEntry& entry : Language::Table()) {
        // Entries with another kind of rule have no rule text to check; they are skipped and do
        // not count towards the minimum below.
        auto* rule = dynamic_cast<const rules::SymbolsRule*>(entry.Rule);
        if (!rule)
            continue;
        ++texts;
        for (const auto& symbol : rule->Parsed())
            for (const SymbolRef& alternative : symbol.Alternatives)
                if (alternative.Terminal && alternative.Token < 0)
                    unknown.insert(std::string(alternative.Name));
    }
    EXPECT_GE(texts, 40);
    // The comparison is exact. A misspelt token name in a rule text adds to the set and fails, and
    // so does either of these two names once it resolves to a lexer token or leaves the table.
    EXPECT_EQ(unknown, (std::set<std::string>{"T_PARENT", "T_SELF"}));
    // Entries are in table order with numbers between 1 and 109.
    int32_t previous = 0;
    for (const RuleEntry& entry : Language::Table()) {
        // Starting from 0, the strict comparison rejects duplicates and numbers below 1 but allows
        // gaps. As the numbers rise, the last one is the largest, and a single check after the
        // loop bounds them all.
        EXPECT_GT(entry.Number, previous);
        previous = entry.Number;
    }
    EXPECT_LE(previous, Language::EntryCount);
}

TEST(LanguageTest, AuxiliaryOperations) {
    // The last two arguments are the candidate types and the first is the token text that decides.
    // "(" picks the first, "?->" and ";" the second, and an undecided "+" gives both combined: 8 |
    // 32 = 40.
    EXPECT_EQ(Language::GuessNodeType(u"(", 8, 32), 8);
    EXPECT_EQ(Language::GuessNodeType(u"?->", 8, 32), 32);
    EXPECT_EQ(Language::GuessNodeType(u";", 8, 32), 32);
    EXPECT_EQ(Language::GuessNodeType(u"+", 8, 32), 40);
    EXPECT_TRUE(Language::IsAfterTypeUse(u"$x"));
    EXPECT_TRUE(Language::IsAfterTypeUse(u"::"));
    EXPECT_FALSE(Language::IsAfterTypeUse(u"->"));
    EXPECT_TRUE(Language::IsBuiltinFunction(u"die"));
    EXPECT_FALSE(Language::IsBuiltinFunction(u"Echo"));
    auto name = syntax::QualifiedName::Parse(u"A\\B", true);
    // The flag drops the leading backslash: false gives \A\B and true gives A\B for the same name.
    EXPECT_EQ(Utf8(Language::QualifiedNameString(name, false)), "\\A\\B");
    EXPECT_EQ(Utf8(Language::QualifiedNameString(name, true)), "A\\B");
    // Built from parts alone, with an empty last name, like the namespace in InNamespaceApp.
    // FullName then puts C after both parts and gives A\B\C.
    syntax::QualifiedName ns(syntax::Name(std::u16string_view()), {syntax::Name(u"A"), syntax::Name(u"B")}, true);
    EXPECT_EQ(Utf8(Language::FullName(syntax::Name(u"C"), ns).ToString()), "A\\B\\C");
    // Without a namespace the result still counts as fully qualified, so it stands for the global
    // C and not for a name yet to be translated.
    EXPECT_TRUE(Language::FullName(syntax::Name(u"C"), std::nullopt).IsFullyQualifiedName());
}

} // namespace
} // namespace quorvale::php::codesense::parser
