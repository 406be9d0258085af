// Selection ranges: the chain of regions around a caret ("$0"), innermost
// first, in PHP files and in Blade templates.
#include "services/SelectionRangeProvider.h"

#include "../codesense/CaretFixture.h"
#include "../nodes/SemanticParseSupport.h"
#include "nodes/projection/TextProjection.h"
#include "services/BladeProjectionUtils.h"
#include "services/PhpArtifactsProvider.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/LineBreaks.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include "PlainTextProjection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::utils::PhpArtifactsProvider;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::languageserver::utils::SelectionRangeProvider;
using quorvale::languageserver::utils::SourceUnitView;
using quorvale::php::codesense::parser::testing::Caret;
using quorvale::php::nodes::testing::ParseSemantic;
using quorvale::text::snapshot::TextSnap;

using PlainText = quorvale::languageserver::testing::PlainTextProjection;

// Strict order, line first: (0, 9) comes before (1, 0), and a position is not before itself.
// Negating it therefore lets a caret on either edge of a range count as inside.
bool Before(Position a, Position b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

// The texts of the chain's ranges, innermost first; each range holds the
// position and lies strictly inside its parent.
std::vector<std::u16string> Chain(const std::shared_ptr<SelectionRangeProvider::SelectionRange>& chain,
                                  std::u16string_view text, const quorvale::php::syntax::ILineBreaks& lines,
                                  Position position) {
    // A null chain gives an empty vector, which is how a caret outside every region is compared.
    std::vector<std::u16string> texts;
    const Range* inner = nullptr;
    // Walks outward through the parents with raw pointers; the caller's shared pointer keeps the
    // whole chain alive meanwhile.
    for (const auto* at = chain.get(); at; at = at->Parent.get()) {
        const Range& range = at->Range;
        EXPECT_FALSE(Before(position, range.Start) || Before(range.End, position)) << range.ToString().size();
        if (inner) {
            // The parent must reach at least as far on both sides, and the next check rules out
            // equal ranges, so a repeated region in the chain fails.
            EXPECT_FALSE(Before(inner->Start, range.Start) || Before(range.End, inner->End));
            EXPECT_FALSE(*inner == range);
        }
        inner = &range;
        // The lines must belong to text, or the offsets cut out the wrong piece.
        const auto span = ProtocolSpanUtils::ToSpan(range, lines);
        texts.emplace_back(
            text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
    }
    return texts;
}

// Runs a plain PHP snippet through the whole path: the marker is taken out, the code is parsed,
// the artifacts are collected, and the chain at the caret is resolved and read back as texts.
std::vector<std::u16string> ChainAtCaret(std::u16string_view snippet) {
    Caret caret(snippet);
    const std::u16string code(caret.Code());
    auto parse = ParseSemantic(code);
    auto snapshot = std::make_shared<TextSnap>(nullptr, code, 0);
    quorvale::php::codesense::parser::TokensBuffer tokens(snapshot,
                                                          quorvale::php::syntax::LanguageFeatures::PhpLevel84);
    // Plain PHP has no projection, so that argument is null and the tokens are supplied. The
    // template test does the reverse.
    const auto artifacts = PhpArtifactsProvider::GetPhpArtifacts(code, *snapshot, nullptr, &tokens);
    // The unit's own line breaks serve as the mapping, since parsed text and editor text are the
    // same here.
    const PlainText identity(parse->Unit->SharedLineBreaks());
    const Position position = ProtocolSpanUtils::ToPosition(caret.Offset(), *snapshot);
    auto chain =
        SelectionRangeProvider::Resolve(SourceUnitView{parse->Unit.get(), &identity}, *snapshot, artifacts, position);
    return Chain(chain, code, *snapshot, position);
}

TEST(SelectionRangeProviderTest, ChainsGrowFromTheCaret) {
    struct Case {
        const char* name;
        // The marker is the two characters "$0", so "int $$0a" becomes "int $a" with the caret
        // between the dollar sign and the letter.
        std::u16string snippet;
        // The last text is the outermost statement or declaration; no range covers the whole file.
        // With the caret in a doc comment the bare function is missing, because each range has to
        // hold the caret.
        std::vector<std::u16string> chain;
    } cases[] = {
        {"a statement of a method, its body, the method, the class",
         u"<?php\nclass A {\n  function f($a) {\n    ret$0urn $a;\n  }\n}\n",
         {u"return $a;", u"{\n    return $a;\n  }", u"function f($a) {\n    return $a;\n  }",
          u"class A {\n  function f($a) {\n    return $a;\n  }\n}"}},
        {"a parameter, then the parameter list",
         u"<?php\nfunction g(int $$0a, $b) {}\n",
         {u"int $a", u"(int $a, $b)", u"function g(int $a, $b) {}"}},
        {"a documented function: its doc comment, then the comment with the function",
         u"<?php\n/** Do$0c */\nfunction h() {}\n",
         {u"/** Doc */", u"/** Doc */\nfunction h() {}"}},
        {"array items are no selection of their own; the array is",
         u"<?php\n$x = [1, 2$0];\n",
         {u"[1, 2]", u"$x = [1, 2];"}},
        {"match arms and the match",
         u"<?php\n$y = match ($k) { 1 => 'o$0ne', default => 'x' };\n",
         {u"1 => 'one'", u"match ($k) { 1 => 'one', default => 'x' }",
          u"$y = match ($k) { 1 => 'one', default => 'x' };"}},
        {"outside every PHP region there is none", u"<p>te$0xt</p>\n<?php echo 1;\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChainAtCaret(c.snippet), c.chain) << c.name;
}

// A template is parsed as its projection: the caret goes into the projected
// text and every range comes back to the template, around the caret.
TEST(SelectionRangeProviderTest, TemplatesMapThroughTheirProjection) {
    const std::u16string source = u"<div>\n  {{ $user->name }}\n  @php $total = $a + $b; @endphp\n</div>\n";
    auto snapshot = std::make_shared<TextSnap>(nullptr, source, 1);
    auto projection = quorvale::languageserver::utils::BladeProjectionUtils::CreateBladeProjection(snapshot);
    // The cast gives access to the projected text, which is what gets parsed below; the template
    // itself is not PHP.
    auto* content = dynamic_cast<TextSnap*>(projection->Content().get());
    ASSERT_NE(content, nullptr);
    auto parse = ParseSemantic(content->Text());
    ASSERT_NE(parse->Root(), nullptr);
    // The artifacts are collected from the template's text and snapshot, with the projection to
    // relate them to the parsed code.
    const auto artifacts = PhpArtifactsProvider::GetPhpArtifacts(source, *snapshot, projection.get(), nullptr);
    const SourceUnitView unit{parse->Unit.get(), projection.get()};

    // The caret is found in the template and not in the projected text. It falls on the first
    // operand, at 2:16.
    const int32_t caret = static_cast<int32_t>(source.find(u"$a + $b"));
    const Position position = ProtocolSpanUtils::ToPosition(caret, *snapshot);
    auto chain = SelectionRangeProvider::Resolve(unit, *snapshot, artifacts, position);
    ASSERT_NE(chain, nullptr);
    // Cuts the texts out of the template, so a range left in projected coordinates would show up
    // as a wrong text or a failed check.
    const auto texts = Chain(chain, source, *snapshot, position);
    ASSERT_FALSE(texts.empty());
    // The innermost region already takes in the whole assignment, so the sum alone is no step of
    // its own. Searching for the text leaves open what else the region includes, such as the
    // semicolon.
    EXPECT_NE(texts.front().find(u"$total = $a + $b"), std::u16string::npos)
        << quorvale::text::Utf16ToUtf8(texts.front());
    // The HTML between the pieces selects nothing.
    EXPECT_EQ(SelectionRangeProvider::Resolve(unit, *snapshot, artifacts, Position(0, 2)), nullptr);
}

} // namespace
