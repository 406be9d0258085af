/*
 * Re-indents the content of Blade directive blocks and returns the outcome as one new snapshot
 * version. WithIndentedBladeBlocks takes the block ranges from CollectBlocks, later-starting ones
 * first, and a per-line mask from LinesToKeep, then passes both to a single IndentedLines object
 * that gathers the changes. The mask combines a PHP lexer pass over each PHP block with an HTML
 * scan of the whole text. Ranges and mask are both indexed by the line numbers of the snapshot
 * passed in, so they must come from that same snapshot.
 */
#include "formatter/blade/BladeFormatter.h"

#include "blade/BladeBlockParser.h"
#include "blade/SimpleHtmlScaner.h"
#include "formatter/helpers/SnapshotExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "syntax/lexer/Lexer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::formatter::blade {

using php::blade::HtmlScanState;
using php::blade::HtmlTokenCategory;
using syntax::Tokens;

namespace {

// Marks the lines that start strictly inside [start, end).
void MarkLines(std::vector<bool>& keep, const syntax::ILineBreaks& lines, int32_t start, int32_t end) {
    int32_t line = 0;
    if (!lines.TryGetLineAtPosition(start, line))
        return;
    for (int32_t j = line + 1; j <= lines.Count(); ++j) {
        int32_t lineStart = lines.EndOfLineBreak(j - 1);
        if (lineStart >= end)
            break;
        if (lineStart > start)
            keep[static_cast<std::size_t>(j)] = true;
    }
}

// The string constructs of one piece of PHP copied verbatim into the
// projection: their values change when a continuation line moves.
void MarkStrings(std::vector<bool>& keep, const syntax::ILineBreaks& lines, std::u16string_view code, int32_t base) {
    // Starting in the scripting state makes the lexer read the piece as PHP without needing an
    // opening tag in it. Its offsets are relative to the piece, so `base` is added before any line
    // is looked up.
    syntax::Lexer lexer(code, {}, nullptr, syntax::LanguageFeatures::PhpLevel85, {}, 0,
                        syntax::LexicalStates::ST_IN_SCRIPTING);
    // Start of the outermost string construct, or -1 outside one. While it is set, constant
    // strings within an interpolation are passed over, since the enclosing range gets marked as a
    // whole.
    int32_t open = -1;
    for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END;) {
        syntax::Span span = lexer.TokenPosition();
        switch (token) {
        case Tokens::T_CONSTANT_ENCAPSED_STRING:
            if (open < 0)
                MarkLines(keep, lines, base + span.Start(), base + span.End());
            break;
        case Tokens::T_DOUBLE_QUOTES:
        case Tokens::T_BACKQUOTE:
            if (open < 0) {
                open = span.Start();
            } else {
                MarkLines(keep, lines, base + open, base + span.End());
                open = -1;
            }
            break;
        case Tokens::T_START_HEREDOC:
            if (open < 0)
                open = span.Start();
            break;
        case Tokens::T_END_HEREDOC:
            // The range runs through the closing label, so the label's line is kept as well. PHP
            // strips the label's indentation from the body lines, so moving the label alone would
            // change the value.
            if (open >= 0)
                MarkLines(keep, lines, base + open, base + span.End());
            open = -1;
            break;
        default:
            break;
        }
    }
    // A construct still open at the end is taken to reach the end of the piece.
    if (open >= 0)
        MarkLines(keep, lines, base + open, base + static_cast<int32_t>(code.size()));
}

// The content of pre and textarea elements shows its white space.
void MarkPreformatted(std::vector<bool>& keep, const syntax::ILineBreaks& lines, std::u16string_view text) {
    php::blade::SimpleHtmlScaner html;
    html.Reset(text, 0, static_cast<int32_t>(text.size()), 0);
    int32_t depth = 0;
    int32_t regionStart = -1;
    int32_t idle = 0;
    while (html.Position() < html.RangeEnd()) {
        HtmlScanState before = html.State();
        int32_t position = html.Position();
        php::blade::HtmlToken token = html.ParseHtml(false);
        // Opening and closing tags both yield a TagName token; only the state before the call
        // tells them apart.
        if (token.Category == HtmlTokenCategory::TagName &&
            (before == HtmlScanState::TagName || before == HtmlScanState::EndTagName)) {
            std::u16string_view name = text.substr(static_cast<std::size_t>(token.Span.Start()),
                                                   static_cast<std::size_t>(token.Span.Length()));
            if (text::EqualsIgnoreAsciiCase(name, u"pre") || text::EqualsIgnoreAsciiCase(name, u"textarea")) {
                if (before == HtmlScanState::TagName) {
                    // Only the outermost element opens a region. It begins right after the tag
                    // name, so continuation lines of the tag's attributes are kept too.
                    if (depth++ == 0)
                        regionStart = token.Span.End();
                } else if (depth > 0 && --depth == 0) {
                    // Ending at the closing tag's name keeps the line that begins with that tag,
                    // as white space before it is still content. In "<pre>\n  a\n</pre>" the range
                    // is [4, 12), which marks the lines starting at 6 and 10.
                    MarkLines(keep, lines, regionStart, token.Span.Start());
                }
            }
        }
        // A step may change only the state, so progress means a new position or a new state. Two
        // idle steps in a row end the scan, which would otherwise loop forever.
        if (html.Position() == position && html.State() == before) {
            if (++idle > 1)
                break;
        } else {
            idle = 0;
        }
    }
    // The extra 1 includes an empty last line: for "<pre>\n" that line starts at 6, which equals
    // the text size.
    if (depth > 0)
        MarkLines(keep, lines, regionStart, static_cast<int32_t>(text.size()) + 1);
}

} // namespace

std::u16string BladeFormatter::BladeFoldingResolver::GetText(const text::snapshot::ITextSnap& document) {
    return quorvale::languageserver::utils::TextSnapExtensions::GetText(document);
}

BladeFormatter::FoldingRange BladeFormatter::BladeFoldingResolver::CreateFoldingRange(Position start, Position end) {
    return FoldingRange{start, end};
}

Position BladeFormatter::BladeFoldingResolver::ToPosition(const text::snapshot::ITextSnap& document, int32_t offset) {
    int32_t line = 0;
    // An offset that belongs to no line yields a default Position. Otherwise the column is the
    // distance from the line's start: offset 13 on a line starting at 10 gives column 3.
    if (!document.TryGetLineAtPosition(offset, line))
        return Position{};
    int32_t start = line == 0 ? 0 : document.EndOfLineBreak(line - 1);
    return Position{line, offset - start};
}

int32_t BladeFormatter::Compare(Position a, Position b) noexcept {
    return a.Line != b.Line ? a.Line - b.Line : a.Character - b.Character;
}

std::vector<BladeFormatter::FoldingRange>
BladeFormatter::CollectBlocks(const text::snapshot::ITextSnap& snapshot,
                              std::span<const php::blade::keywords::BladeKeywordMeta> projectDirectives,
                              int32_t firstLine, int32_t lastLine) {
    std::vector<FoldingRange> ranges;
    BladeFoldingResolver resolver;
    resolver.CollectBladeFolding(ranges, snapshot, projectDirectives, true);
    // Swapping the arguments sorts by descending start, so a nested block precedes the one around
    // it.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const FoldingRange& a, const FoldingRange& b) { return Compare(b.Start, a.Start) < 0; });
    std::erase_if(ranges, [&](const FoldingRange& range) {
        return !((firstLine < 0 || range.End.Line >= firstLine) && (lastLine < 0 || range.Start.Line < lastLine));
    });
    return ranges;
}

std::vector<bool> BladeFormatter::LinesToKeep(std::u16string_view text, const syntax::ILineBreaks& lines) {
    // Lines are numbered from 0 to Count(), hence one entry more than Count().
    std::vector<bool> keep(static_cast<std::size_t>(lines.Count()) + 1, false);
    php::blade::BladeBlockParser parser(text);
    for (const php::blade::BladeBlock& block : parser.ResolveBlocks()) {
        if (block.Type != php::blade::BladeBlockType::PHP || block.ContentSpan.Length() <= 0)
            continue;
        MarkStrings(keep, lines,
                    text.substr(static_cast<std::size_t>(block.ContentSpan.Start()),
                                static_cast<std::size_t>(block.ContentSpan.Length())),
                    block.ContentSpan.Start());
    }
    MarkPreformatted(keep, lines, text);
    return keep;
}

std::shared_ptr<text::snapshot::ITextSnap> BladeFormatter::WithIndentedBladeBlocks(
    std::shared_ptr<text::snapshot::ITextSnap> snapshot, std::shared_ptr<settings::IFormatSettings> settings,
    std::span<const php::blade::keywords::BladeKeywordMeta> projectDirectives, int32_t firstLine, int32_t lastLine) {
    if (!snapshot)
        throw ArgumentNullException("ITextSnap");
    if (!settings)
        throw ArgumentNullException("IFormatSettings");
    std::vector<FoldingRange> ranges = CollectBlocks(*snapshot, projectDirectives, firstLine, lastLine);
    if (ranges.empty())
        return snapshot;
    std::u16string text = quorvale::languageserver::utils::TextSnapExtensions::GetText(*snapshot);
    std::vector<bool> keep = LinesToKeep(text, *snapshot);
    // Every block works on the same lines, so the blocks see each other's
    // result exactly as if each had made its own version.
    helpers::IndentedLines lines(*snapshot);
    // The mask is taken once, before any block moves, and is shared by all blocks.
    for (const FoldingRange& range : ranges)
        lines.IndentBlock(*settings, range.Start.Line, range.End.Line + 1, &keep);
    std::vector<text::snapshot::TextSnapChange> changes = lines.Changes();
    return snapshot->CreateNext(changes, -1);
}

} // namespace quorvale::php::formatter::blade
