#include "formatter/blade/BladeFormatter.h"
#include "formatter/helpers/SnapshotExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quorvale::languageserver::utils::TextSnapExtensions;
using quorvale::php::formatter::blade::BladeFormatter;
using quorvale::php::formatter::helpers::SnapshotExtensions;
using quorvale::php::formatter::settings::FormatSettingExtensions2;
using quorvale::php::formatter::settings::FormatSettings;
using quorvale::php::formatter::settings::IFormatSettings;
using quorvale::php::formatter::settings::KnownSettings;
using quorvale::text::snapshot::ITextSnap;
using quorvale::text::snapshot::TextSnap;

std::shared_ptr<IFormatSettings> Settings(int32_t tabSize = 4, bool spaces = true) {
    auto settings = std::make_shared<FormatSettings>();
    FormatSettingExtensions2::SetSettingValue(*settings, KnownSettings::TabSize, tabSize);
    FormatSettingExtensions2::SetSettingValue(*settings, KnownSettings::InsertSpaces, spaces);
    return settings;
}

std::shared_ptr<ITextSnap> Snap(std::u16string text) {
    return std::make_shared<TextSnap>(nullptr, std::move(text), 0);
}

std::string Indented(const std::u16string& text, int32_t first = -1, int32_t last = -1,
                     std::shared_ptr<IFormatSettings> settings = Settings()) {
    auto result = BladeFormatter::WithIndentedBladeBlocks(Snap(text), std::move(settings), {}, first, last);
    return quorvale::text::Utf16ToUtf8(TextSnapExtensions::GetText(*result));
}

// The same blocks re-indented one at a time, each making its own version.
std::string IndentedBlockByBlock(const std::u16string& text, std::shared_ptr<IFormatSettings> settings = Settings()) {
    std::shared_ptr<ITextSnap> snapshot = Snap(text);
    std::vector<bool> keep = BladeFormatter::LinesToKeep(text, *snapshot);
    for (const auto& range : BladeFormatter::CollectBlocks(*snapshot, {}, -1, -1))
        snapshot = SnapshotExtensions::IndentBlock(snapshot, settings, range.Start.Line, range.End.Line + 1, &keep);
    return quorvale::text::Utf16ToUtf8(TextSnapExtensions::GetText(*snapshot));
}

struct Case {
    const char16_t* Template;
    const char* Expected;
};

const Case Cases[] = {
    // Nested blocks at column 0: each level one step deeper.
    {u"@foreach ($xs as $x)\n@if ($x)\nA\n@endif\n@endforeach",
     "@foreach ($xs as $x)\n    @if ($x)\n        A\n    @endif\n@endforeach"},
    // An else branch is a block of its own, as is the empty branch of forelse.
    {u"@if ($a)\nx\n@else\ny\n@endif", "@if ($a)\n    x\n@else\n    y\n@endif"},
    {u"@forelse ($xs as $x)\nx\n@empty\ny\n@endforelse", "@forelse ($xs as $x)\n    x\n@empty\n    y\n@endforelse"},
    // A closing line on the next line takes the opening line's indentation.
    {u"    @if ($a)\n@endif", "    @if ($a)\n    @endif"},
    // Relative indentation stays, spaces beyond a level too.
    {u"@if ($a)\nA\n      B\n@endif", "@if ($a)\n    A\n          B\n@endif"},
    {u"@if ($a)\n        A\n            B\n@endif", "@if ($a)\n    A\n        B\n@endif"},
    // Blank lines lose their white space; a block of blank lines only keeps
    // the closing line's indentation.
    {u"@if ($a)\n   \nA\n@endif", "@if ($a)\n\n    A\n@endif"},
    {u"    @if ($a)\n  \n@endif", "    @if ($a)\n\n    @endif"},
    // "@hasSection" closes with "@endif"; "@ENDIF" closes nothing.
    {u"@hasSection('x')\nA\n@endif", "@hasSection('x')\n    A\n@endif"},
    {u"@IF ($a)\nA\n@ENDIF", "@IF ($a)\nA\n@ENDIF"},
    // Continuation lines of PHP strings keep their white space: their values
    // would change.
    {u"@if ($a)\n{{ 'one\n  two' }}\n@endif", "@if ($a)\n    {{ 'one\n  two' }}\n@endif"},
    {u"@if ($a)\n{{ \"x $b\n  y\" }}\n@endif", "@if ($a)\n    {{ \"x $b\n  y\" }}\n@endif"},
    {u"@if ($a)\n@php\n$s = <<<EOT\n  x\n  EOT;\n@endphp\n@endif",
     "@if ($a)\n    @php\n        $s = <<<EOT\n  x\n  EOT;\n    @endphp\n@endif"},
    {u"@if ($a)\n@php\n$s = <<<'EOT'\n x\nEOT;\n@endphp\n@endif",
     "@if ($a)\n    @php\n        $s = <<<'EOT'\n x\nEOT;\n    @endphp\n@endif"},
    // So do the lines of pre and textarea elements, their closing lines included.
    {u"@if ($a)\n<pre>\n  keep\n</pre>\nB\n@endif", "@if ($a)\n    <pre>\n  keep\n</pre>\n    B\n@endif"},
    {u"@if ($a)\n<TEXTAREA name=\"t\">\nkeep\n  </textarea>\n@endif",
     "@if ($a)\n    <TEXTAREA name=\"t\">\nkeep\n  </textarea>\n@endif"},
};

TEST(BladeIndentationTest, BlocksMoveOneLevelDeeperThanTheirDirectives) {
    for (const Case& c : Cases)
        EXPECT_EQ(Indented(c.Template), c.Expected) << quorvale::text::Utf16ToUtf8(c.Template);
}

TEST(BladeIndentationTest, OneVersionGivesWhatOneVersionPerBlockGives) {
    for (const Case& c : Cases)
        EXPECT_EQ(Indented(c.Template), IndentedBlockByBlock(c.Template)) << quorvale::text::Utf16ToUtf8(c.Template);
    std::u16string deep;
    for (int i = 0; i < 30; ++i)
        deep += u"@if ($a)\n" + std::u16string(static_cast<std::size_t>(i % 7), u' ') + u"x\n";
    for (int i = 0; i < 30; ++i)
        deep += u"   @endif\n";
    EXPECT_EQ(Indented(deep), IndentedBlockByBlock(deep));
    EXPECT_EQ(Indented(deep, -1, -1, Settings(2, false)), IndentedBlockByBlock(deep, Settings(2, false)));
}

TEST(BladeIndentationTest, TabsFollowTheSettings) {
    EXPECT_EQ(Indented(u"@if ($a)\n@if ($b)\nA\n@endif\n@endif", -1, -1, Settings(2, false)),
              "@if ($a)\n\t@if ($b)\n\t\tA\n\t@endif\n@endif");
}

TEST(BladeIndentationTest, OnlyBlocksTouchingTheFormattedLinesMove) {
    const std::u16string text = u"@if ($a)\nA\n@endif\n@if ($b)\nB\n@endif";
    // The first block closes on line 2; from line 3 on only the second moves.
    EXPECT_EQ(Indented(text, 3, 5), "@if ($a)\nA\n@endif\n@if ($b)\n    B\n@endif");
    // A block opening on the last formatted line is left alone.
    EXPECT_EQ(Indented(text, 0, 3), "@if ($a)\n    A\n@endif\n@if ($b)\nB\n@endif");
    // A formatted line inside the block moves it; its closing line alone does not.
    EXPECT_EQ(Indented(text, 1, 1), "@if ($a)\n    A\n@endif\n@if ($b)\nB\n@endif");
    EXPECT_EQ(Indented(text, 2, 2), "@if ($a)\nA\n@endif\n@if ($b)\nB\n@endif");
}

TEST(BladeIndentationTest, UntouchedTemplatesKeepTheirSnapshot) {
    auto snapshot = Snap(u"<div>\n{{ $a }}\n</div>\n@if ($a) x @endif");
    EXPECT_EQ(BladeFormatter::WithIndentedBladeBlocks(snapshot, Settings(), {}, -1, -1), snapshot);
    auto block = Snap(u"@if ($a)\n    A\n@endif");
    auto result = BladeFormatter::WithIndentedBladeBlocks(block, Settings(), {}, -1, -1);
    EXPECT_EQ(TextSnapExtensions::GetText(*result), u"@if ($a)\n    A\n@endif");
}

TEST(BladeIndentationTest, IndentBlockChecksItsArguments) {
    auto snapshot = Snap(u"@if ($a)\nA\n@endif");
    EXPECT_THROW(SnapshotExtensions::IndentBlock(nullptr, Settings(), 0, 2), quorvale::ArgumentNullException);
    EXPECT_THROW(SnapshotExtensions::IndentBlock(snapshot, nullptr, 0, 2), quorvale::ArgumentNullException);
    EXPECT_EQ(SnapshotExtensions::IndentBlock(snapshot, Settings(), 2, 2), snapshot);
    EXPECT_EQ(SnapshotExtensions::IndentBlock(snapshot, Settings(), -1, 2), snapshot);
    EXPECT_EQ(TextSnapExtensions::GetText(*SnapshotExtensions::IndentBlock(snapshot, Settings(), 0, 2)),
              u"@if ($a)\n    A\n@endif");
}

} // namespace
