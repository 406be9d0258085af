/*
 * Runs the Blade folding resolver over short templates held in plain strings and compares the
 * ranges it collects, order included. TextResolver supplies what the resolver needs from a
 * document: its text, a range type and the conversion from offsets to positions. Tests go through
 * Fold, which makes a new resolver for each call, and state their expectations with Lines.
 */
#include "formatter/blade/BladeFoldingResolver.h"

#include "text/LineBreaks.h"
#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using quorvale::php::blade::keywords::BladeKeywordMeta;
using quorvale::php::formatter::blade::BladeFoldingResolver;
using quorvale::php::formatter::blade::BladeFoldingTables;
using quorvale::php::formatter::blade::Position;

// Stands for the end of a line whatever its length, so the expected ranges need no column counts.
constexpr int32_t Max = std::numeric_limits<int32_t>::max();

struct Range {
    Position Start;
    Position End;
    // EXPECT_EQ compares whole vectors of ranges and needs this operator.
    friend bool operator==(const Range&, const Range&) = default;
};

// GoogleTest finds this operator through the namespace of Range and uses it to print the ranges of
// a failed comparison readably.
std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << "(" << r.Start.Line << "," << r.Start.Character << ")-(" << r.End.Line << "," << r.End.Character
               << ")";
}

// A resolver over a plain text.
class TextResolver final : public BladeFoldingResolver<std::u16string, Range> {
public:
    std::u16string GetText(const std::u16string& document) override { return document; }
    Range CreateFoldingRange(Position start, Position end) override { return Range{start, end}; }
    // The line table is built anew on each call, which is fine for texts of a few lines. Lines and
    // columns count from 0, as the expected ranges do.
    Position ToPosition(const std::u16string& document, int32_t offset) override {
        auto lines = quorvale::php::syntax::LineBreaks::Create(document);
        int32_t line = 0;
        int32_t column = 0;
        quorvale::php::syntax::TextUtils::GetLineColumnFromPosition(*lines, offset, line, column);
        return Position{line, column};
    }
};

std::vector<Range> Fold(const std::u16string& text, bool arguments = false,
                        const std::vector<BladeKeywordMeta>& directives = {}) {
    TextResolver resolver;
    std::vector<Range> result;
    resolver.CollectBladeFolding(result, text, directives, arguments);
    return result;
}

// A fold over whole lines, both ends included; `end` is the last line before the closing
// directive, not the line of the directive itself.
Range Lines(int32_t start, int32_t end) {
    return Range{Position{start, 0}, Position{end, Max}};
}

TEST(BladeFoldingResolverTest, Blocks) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<Range> ranges;
    } cases[] = {
        {"nested blocks, inner first",
         u"@foreach ($xs as $x)\n@if ($x)\nA\n@endif\n@endforeach\n",
         {Lines(1, 2), Lines(0, 3)}},
        {"an else branch is a block of its own", u"@if ($a)\nA\n@else\nB\n@endif\n", {Lines(0, 1), Lines(2, 3)}},
        {"elseif too", u"@if ($a)\nA\n@elseif ($b)\nB\n@endif\n", {Lines(0, 1), Lines(2, 3)}},
        {"the empty branch of forelse",
         u"@forelse ($xs as $x)\nA\n@empty\nB\n@endforelse\n",
         {Lines(0, 1), Lines(2, 3)}},
        {"a block over two lines ends on the first", u"@if ($x)\n@endif\n", {Lines(0, 0)}},
        {"a block on one line gives nothing", u"@if ($x) A @endif\n", {}},
        {"openers ignore case, closers do not", u"@IF ($x)\nA\n@ENDIF\n", {}},
        {"hasSection is closed by endif", u"@hasSection('x')\nA\n@endif\n", {Lines(0, 1)}},
        {"camel-case closers", u"@pushOnce('s')\nA\n@endPushOnce\n", {Lines(0, 1)}},
        {"an open block gives nothing", u"@section('a')\nA\n", {}},
        {"other directives change nothing", u"@if ($x)\n@include('a')\n@csrf\n@endif\n", {Lines(0, 2)}},
        {"directives inside HTML comments do not count", u"@if ($x)\n<!-- @endif -->\nA\n@endif\n", {Lines(0, 2)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fold(c.text), c.ranges) << c.name;
}

TEST(BladeFoldingResolverTest, ArgumentRangesWhenAsked) {
    std::u16string text = u"<div>\n</div>\n\n@include('view', [\n  'a' => 1,\n])\n";
    EXPECT_TRUE(Fold(text).empty());
    EXPECT_EQ(Fold(text, true), (std::vector<Range>{Range{Position{3, 8}, Position{4, Max}}}));
}

TEST(BladeFoldingResolverTest, ConditionalDirectivesOfTheProject) {
    // The last argument decides whether a directive opens a block: hasRole folds, while plain does
    // not, although its text has a matching @endPlain.
    std::vector<BladeKeywordMeta> directives{
        BladeKeywordMeta(u"hasRole", u"", u"", u"", true),
        BladeKeywordMeta(u"plain", u"", u"", u"", false),
    };
    EXPECT_EQ(Fold(u"@hasRole('admin')\nA\n@endHasRole\n", false, directives), (std::vector<Range>{Lines(0, 1)}));
    // The opener matches in capitals too, while the closer keeps its exact spelling.
    EXPECT_EQ(Fold(u"@HASROLE('admin')\nA\n@endHasRole\n", false, directives), (std::vector<Range>{Lines(0, 1)}));
    EXPECT_TRUE(Fold(u"@plain\nA\n@endPlain\n", false, directives).empty());
    // The same text without the directive list gives nothing, so the folds above come from the
    // list and not from a built-in name.
    EXPECT_TRUE(Fold(u"@hasRole('admin')\nA\n@endHasRole\n").empty());
    // The first letter after "end" becomes a capital and the inner capital of hasRole is kept. An
    // underscore is dropped and the word after it recased, so is_ADMIN ends in IsAdmin.
    EXPECT_EQ(BladeFoldingTables::ClosingNameOf(u"hasRole"), u"endHasRole");
    EXPECT_EQ(BladeFoldingTables::ClosingNameOf(u"admin"), u"endAdmin");
    EXPECT_EQ(BladeFoldingTables::ClosingNameOf(u"is_ADMIN"), u"endIsAdmin");
}

} // namespace
