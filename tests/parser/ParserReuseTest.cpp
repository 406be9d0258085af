// Units parsed one after another, or one inside another, on one thread: each gets the tree, names and diagnostics a
// parser of its own would give, whatever the parses before it left behind.
#include "ParserTestSupport.h"
#include "TreeDump.h"
#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;

constexpr LanguageFeatures Level = LanguageFeatures::PhpLevel82;

/// What a parse gave: the tree (or "NO TREE"), the file's namespace and aliases, and the diagnostics.
std::string Describe(ast::LangElement* root, const NamingContext& naming, const RecordingSink& sink,
                     std::u16string_view text) {
    std::string out = root ? testing::DumpTree(root, text) : "NO TREE\n";
    if (naming.CurrentNamespace())
        out += "namespace " + text::Utf16ToUtf8(naming.CurrentNamespace()->ToString()) + "\n";
    if (naming.Aliases())
        out += "aliases " + std::to_string(naming.Aliases()->size()) + "\n";
    for (const testing::ErrorRecord& error : sink.Errors)
        out += "error " + std::to_string(error.Id) + " at " + std::to_string(error.Position.Start()) + "\n";
    return out;
}

/// The same text through a parser made for it alone.
std::string DescribeWithFreshParser(const std::u16string& text) {
    CodeSourceUnit unit(text, u"test.php", Level);
    BasicNodesFactory factory(&unit);
    RecordingSink sink;
    LexerTokenProvider provider(text, Level, &sink, &factory, &unit.Arena());
    Parser parser;
    ast::LangElement* root = parser.Parse(&provider, &factory, Level, &sink, &unit.Arena());
    // The factory hands the root's context to the unit; the parser keeps the rest.
    auto contexts = parser.TakeNamingContexts();
    return Describe(root, unit.Naming(), sink, text);
}

std::string DescribeUnit(const CodeSourceUnit& unit, const RecordingSink& sink) {
    return Describe(unit.Ast(), unit.Naming(), sink, unit.Code());
}

TEST(ParserReuseTest, EachUnitOnAThreadParsesAsWithAParserOfItsOwn) {
    // A namespaced file with aliases; one that stops with a namespace, a use,
    // a switch, an if chain and a match still open; a global file that uses
    // the first file's alias name; and the first again.
    const std::u16string texts[] = {
        u"<?php namespace N; use X\\Y as Z; class C extends Z { function f($a) { return [$a, Z::K]; } }",
        u"<?php namespace M { use P\\Q; switch ($x) { case 1: if ($a): f(); elseif ($b): $m = match ($c) { 1 =>",
        u"<?php $v = new Z; if ($a): g(); endif; $w = fn($p) => $p?->q;",
        u"<?php namespace N; use X\\Y as Z; class C extends Z { function f($a) { return [$a, Z::K]; } }",
    };
    for (int round = 0; round < 2; ++round) {
        for (const std::u16string& text : texts) {
            RecordingSink sink;
            auto unit = CodeSourceUnit::ParseCode(text, u"test.php", nullptr, &sink, Level);
            EXPECT_EQ(DescribeUnit(*unit, sink), DescribeWithFreshParser(text)) << text::Utf16ToUtf8(text);
        }
    }
}

/// Parses another text whenever it makes the integer literal 42, as a
/// factory that needs a second tree in the middle of a parse would.
class NestingFactory final : public BasicNodesFactory {
public:
    NestingFactory(CodeSourceUnit* unit, std::u16string inner) : BasicNodesFactory(unit), inner_(std::move(inner)) {}

    using BasicNodesFactory::Literal;
    ast::LangElement* Literal(Span span, int64_t value, std::u16string_view sourceText) override {
        if (value == 42) {
            RecordingSink sink;
            auto unit = CodeSourceUnit::ParseCode(inner_, u"inner.php", nullptr, &sink, Level);
            InnerDescriptions.push_back(DescribeUnit(*unit, sink));
        }
        return BasicNodesFactory::Literal(span, value, sourceText);
    }

    std::vector<std::string> InnerDescriptions;

private:
    std::u16string inner_;
};

TEST(ParserReuseTest, AParseInsideAnotherGetsItsOwnParser) {
    const std::u16string outer = u"<?php namespace O; use A\\B; $a = [1, 42, 3]; function f(B $b) { return 42 + $b; }";
    const std::u16string inner = u"<?php namespace I { use C\\D, E\\F; while ($x) { $y = new D; } }";
    CodeSourceUnit unit(outer, u"outer.php", Level);
    NestingFactory factory(&unit, inner);
    RecordingSink sink;
    unit.Parse(&factory, &sink);
    EXPECT_EQ(DescribeUnit(unit, sink), DescribeWithFreshParser(outer));
    ASSERT_EQ(factory.InnerDescriptions.size(), 2u);
    for (const std::string& description : factory.InnerDescriptions)
        EXPECT_EQ(description, DescribeWithFreshParser(inner));
}

} // namespace
} // namespace quorvale::php::syntax
