// Signature help over "$0" snippets: the argument the caret is in, named
// arguments, the signatures' labels, return parts and documentation.
#include "services/NodeUtils.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/RoutineAnalysisHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::utils {
namespace {

namespace php = quorvale::php;
using protocol::SignatureHelp;
using text::Utf16ToUtf8;

/// The library declarations every snippet calls.
constexpr std::u16string_view Declarations = uR"(<?php
/**
 * Adds things.
 * @param int $a The first.
 * @param string $b
 */
function f(int $a, string $b, $c = null) {}
function g($x, $y) {}
function pick(int $default, array $array) {}
function h(string $a, string $b, string $c) {}
function stop(): never { exit(1); }
function quit() { exit(1); }
function typed(): ?int { return null; }
/** @return never */
function soft() {}
class A {
    public function me(): static { return $this; }
    /** @return never */
    public function fail() {}
    public function m(int $p) {}
    public function __construct(int $size, string $name = '') {}
}
class B extends A {}
)";

class NodeUtilsSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        php::controlflow::analysis::FlowAnalysis::Install();
        php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    }

    /// The help at "$0" of `snippet`, a file of a project that declares
    /// `Declarations`, analysed as the server's background analysis does.
    /// With `fill` the tree is parsed from the text with "0" at the caret,
    /// the last text that parsed while the argument is typed.
    std::optional<SignatureHelp> Help(std::u16string_view snippet, std::u16string_view more = {}, bool fill = false) {
        project_ = php::controlflow::analysis::testing::FlowProject::Create();
        const auto declarations = project_->Add(u"/proj/decl.php", std::u16string(Declarations));
        for (const auto name : {u"f", u"g", u"h", u"stop", u"quit", u"soft"})
            php::controlflow::analysis::RoutineAnalysisHooks::EnsureRoutineAnalysed(
                php::controlflow::analysis::testing::RoutineNamed(*declarations, name), project_->Tables());
        if (!more.empty())
            project_->Add(u"/proj/more.php", std::u16string(more));
        std::u16string code(snippet);
        const auto at = code.find(u"$0");
        EXPECT_NE(at, std::u16string::npos) << Utf16ToUtf8(snippet);
        code.erase(at, 2);
        std::u16string tree = code;
        if (fill)
            tree.insert(at, u"0");
        file_ = project_->Add(u"/proj/main.php", tree);
        tokens_ = std::make_unique<php::codesense::parser::TokensBuffer>(
            std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), php::syntax::LanguageFeatures::PhpLevel84);
        const auto offset = static_cast<int32_t>(at);
        return NodeUtils::ResolveSignature(file_.get(), *tokens_, offset, offset);
    }

    static std::vector<std::string> Labels(const std::optional<SignatureHelp>& help) {
        std::vector<std::string> labels;
        if (help && help->Signatures)
            for (const auto& signature : *help->Signatures)
                labels.push_back(Utf16ToUtf8(signature.Label.value_or(u"<none>")));
        return labels;
    }

    std::shared_ptr<php::controlflow::analysis::testing::FlowProject> project_;
    std::shared_ptr<const php::nodes::GlobalCodeNode> file_;
    std::unique_ptr<php::codesense::parser::TokensBuffer> tokens_;
};

TEST_F(NodeUtilsSignatureTest, ActiveParameterCountsOnlyTheCallsOwnCommas) {
    struct Row {
        std::u16string_view snippet;
        std::string label;
        int32_t active;
    };
    const Row rows[] = {
        {u"<?php g($0);", "g($x, $y): mixed", 0},
        {u"<?php g(1, $0);", "g($x, $y): mixed", 1},
        // The innermost call the caret is in answers.
        {u"<?php f(1, g(2, $0));", "g($x, $y): mixed", 1},
        {u"<?php f(1, g(2, 3), $0);", "f(int $a, string $b, $c = null): mixed", 2},
        // Commas of a nested array, closure, string or comment separate nothing here.
        {u"<?php h([1, 2], function ($a, $b) { return [$a, $b]; }, $0);", "h(string $a, string $b, string $c): mixed",
         2},
        {u"<?php h(\"a, b\", /* x, y */ $0);", "h(string $a, string $b, string $c): mixed", 1},
        {u"<?php h(['k' => [1, 2]], $0);", "h(string $a, string $b, string $c): mixed", 1},
        {u"<?php g(1,\n    2,\n    $0\n);", "g($x, $y): mixed", 2},
    };
    for (const Row& row : rows) {
        const auto help = Help(row.snippet);
        ASSERT_TRUE(help) << Utf16ToUtf8(row.snippet);
        EXPECT_EQ(Labels(help), std::vector<std::string>{row.label}) << Utf16ToUtf8(row.snippet);
        EXPECT_EQ(help->ActiveParameter, row.active) << Utf16ToUtf8(row.snippet);
        EXPECT_FALSE(help->ActiveSignature) << Utf16ToUtf8(row.snippet);
    }
}

TEST_F(NodeUtilsSignatureTest, NamedArgumentSelectsItsParameterAndTheSignature) {
    struct Row {
        std::u16string_view snippet;
        int32_t active;
        std::optional<int32_t> signature;
    };
    const Row rows[] = {
        {u"<?php f(1, c: $0);", 2, 0},
        {u"<?php f(c: 1, a: $0);", 0, 0},
        // Reserved words name arguments too.
        {u"<?php pick(array: [], default: $0);", 0, 0},
        {u"<?php pick(1, 2, array: $0);", 1, 0},
        // The name of an earlier argument no longer counts after a comma.
        {u"<?php f(c: 1, $0);", 1, std::nullopt},
        // A name the function does not have leaves the position.
        {u"<?php f(1, zz: $0);", 1, std::nullopt},
        // A ternary's ":" is no name.
        {u"<?php f(1, $x ? X : $0);", 1, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto help = Help(row.snippet, {}, true);
        ASSERT_TRUE(help) << Utf16ToUtf8(row.snippet);
        EXPECT_EQ(help->ActiveParameter, row.active) << Utf16ToUtf8(row.snippet);
        EXPECT_EQ(help->ActiveSignature, row.signature) << Utf16ToUtf8(row.snippet);
    }
}

TEST_F(NodeUtilsSignatureTest, WhatTheCallInvokes) {
    struct Row {
        std::u16string_view snippet;
        std::vector<std::string> labels;
    };
    const Row rows[] = {
        // The receiver's type comes from the caret's routine, analysed for it.
        {u"<?php function t() { $a = new B; $a->m($0); }", {"m(int $p): mixed"}},
        // An inherited constructor.
        {u"<?php new B($0);", {"__construct(int $size, string $name = '')"}},
        {u"<?php class E extends A { function __construct() { parent::__construct($0); } }",
         {"__construct(int $size, string $name = '')"}},
        {u"<?php \\g($0);", {"g($x, $y): mixed"}},
        // A closure's types live in the table of the variable's type.
        {u"<?php $f = function (int $q): int { return $q; };\n$f($0);", {"Closure(int $q): int"}},
        {u"<?php $f = function ($q) { return 1; };\n$f($0);", {"Closure($q): int"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Labels(Help(row.snippet)), row.labels) << Utf16ToUtf8(row.snippet);
}

TEST_F(NodeUtilsSignatureTest, ParametersCarryTheirDocumentation) {
    const auto help = Help(u"<?php f($0);");
    ASSERT_TRUE(help && help->Signatures && help->Signatures->size() == 1);
    const auto& signature = help->Signatures->front();
    EXPECT_EQ(Utf16ToUtf8(signature.Documentation.value_or(u"<none>")), "Adds things.");
    ASSERT_TRUE(signature.Parameters && signature.Parameters->size() == 3);
    const auto& first = signature.Parameters->front();
    EXPECT_EQ(Utf16ToUtf8(first.Label.value_or(u"")), "int $a");
    ASSERT_TRUE(first.Documentation);
    EXPECT_EQ(Utf16ToUtf8(first.Documentation->Kind.value_or(u"")), "markdown");
    EXPECT_EQ(Utf16ToUtf8(first.Documentation->Value.value_or(u"")), "__`$a`__: The first.");
    EXPECT_EQ(Utf16ToUtf8((*signature.Parameters)[2].Documentation->Value.value_or(u"")), "__`$c`__: ");
}

TEST_F(NodeUtilsSignatureTest, ReturnParts) {
    struct Row {
        std::u16string_view snippet;
        std::string label;
    };
    const Row rows[] = {
        // Nothing declared and nothing returned: the caller gets anything.
        {u"<?php g($0);", "g($x, $y): mixed"},
        {u"<?php typed($0);", "typed(): int|null"},
        {u"<?php stop($0);", "stop(): never"},
        // Ends the program without saying so.
        {u"<?php quit($0);", "quit(): never"},
        // Says so in its doc block alone.
        {u"<?php soft($0);", "soft(): never"},
        {u"<?php (new A)->me($0);", "me(): static"},
        // An override may still return: only the doc block says never.
        {u"<?php (new A)->fail($0);", "fail(): never"},
        {u"<?php (new A)->m($0);", "m(int $p): mixed"},
        {u"<?php new A($0);", "__construct(int $size, string $name = '')"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Labels(Help(row.snippet)), std::vector<std::string>{row.label}) << Utf16ToUtf8(row.snippet);
}

TEST_F(NodeUtilsSignatureTest, VariadicNotLastGivesTheShorterSignatureFirst) {
    const auto help = Help(u"<?php v(1, $0);", u"<?php function v(int ...$items, string $tail) {}");
    EXPECT_EQ(Labels(help), (std::vector<std::string>{"v(string $tail): mixed", "v(int $items, string $tail): mixed"}));
    const auto last = Help(u"<?php w($0);", u"<?php function w(string $head, int ...$items) {}");
    EXPECT_EQ(Labels(last), std::vector<std::string>{"w(string $head, int ...$items): mixed"});
}

TEST_F(NodeUtilsSignatureTest, EqualSignaturesShowOnce) {
    struct Row {
        std::u16string_view snippet;
        std::u16string_view more;
        std::vector<std::string> labels;
    };
    const Row rows[] = {
        // One method reached through two types.
        {u"<?php function t(A|B $x) { $x->m($0); }", {}, {"m(int $p): mixed"}},
        // A polyfill declared again where it may be missing.
        // Two invokable types whose `__invoke` reads alike, and two that differ.
        {u"<?php function t(C|D $x) { $x($0); }",
         u"<?php class C { function __invoke(int $p) {} } class D { function __invoke(int $p) {} }",
         {"__invoke(int $p): mixed"}},
        {u"<?php function t(C|D $x) { $x($0); }",
         u"<?php class C { function __invoke(int $p) {} } class D { function __invoke(string $p) {} }",
         {"__invoke(int $p): mixed", "__invoke(string $p): mixed"}},
        // A class declared again where it may be missing.
        {u"<?php if (!class_exists('Twin')) { class Twin { function __construct(int $a) {} } }\nnew Twin($0);",
         u"<?php class Twin { function __construct(int $a) {} }",
         {"__construct(int $a)"}},
    };
    for (const Row& row : rows) {
        auto labels = Labels(Help(row.snippet, row.more));
        std::sort(labels.begin(), labels.end());
        auto expected = row.labels;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(labels, expected) << Utf16ToUtf8(row.snippet);
    }
}

TEST_F(NodeUtilsSignatureTest, NoCallNoHelp) {
    const std::u16string_view snippets[] = {
        u"<?php $x = 1;$0",
        u"<?php g(1);$0",
        u"<?php unknown($0);",
        u"$0<?php g(1);",
        // Parentheses that call nothing.
        u"<?php if ($x$0) {}",
        u"<?php $a = array(1, $0);",
        u"<?php $a = (1 + $0 2);",
    };
    for (const auto snippet : snippets)
        EXPECT_FALSE(Help(snippet)) << Utf16ToUtf8(snippet);
}

} // namespace
} // namespace quorvale::languageserver::utils
