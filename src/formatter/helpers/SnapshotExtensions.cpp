/*
 * Computes new leading white space for a block of lines and applies it to a snapshot as one batch
 * of changes. IndentedLines copies each line's start offset and white space out of the snapshot,
 * IndentBlock rewrites only those copies, and Changes compares them with the originals.
 * SnapshotExtensions::IndentBlock runs these three steps for a single block and creates the next
 * snapshot from the result.
 */
#include "formatter/helpers/SnapshotExtensions.h"

#include "formatter/settings/FormatSettingsExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>
#include <limits>

namespace quorvale::php::formatter::helpers {

using settings::FormatSettingsExtensions;

namespace {

bool IsBlankChar(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v' || c == u'\r' || c == u'\n';
}

} // namespace

IndentedLines::IndentedLines(const text::snapshot::ITextSnap& snapshot) {
    std::u16string text = quorvale::languageserver::utils::TextSnapExtensions::GetText(snapshot);
    int32_t count = snapshot.Count();
    lines_.reserve(static_cast<std::size_t>(count) + 1);
    // Count() line breaks make Count() + 1 lines: two breaks give three lines, the last running
    // from the final break to the end of the text, possibly empty.
    for (int32_t j = 0; j <= count; ++j) {
        Line line;
        line.Start = j == 0 ? 0 : snapshot.EndOfLineBreak(j - 1);
        int32_t end = j < count ? snapshot.EndOfLineBreak(j) : static_cast<int32_t>(text.size());
        int32_t ws = line.Start;
        while (ws < end && text::IsBlank(text[static_cast<std::size_t>(ws)]))
            ++ws;
        line.Original = text.substr(static_cast<std::size_t>(line.Start), static_cast<std::size_t>(ws - line.Start));
        line.Whitespace = line.Original;
        // An empty remainder stays blank, and the line break characters inside the range count as
        // blank too.
        line.Blank = true;
        for (int32_t i = ws; i < end && line.Blank; ++i)
            line.Blank = IsBlankChar(text[static_cast<std::size_t>(i)]);
        lines_.push_back(std::move(line));
    }
}

void IndentedLines::IndentBlock(settings::IFormatSettings& settings, int32_t startLine, int32_t endLine,
                                const std::vector<bool>* keep) {
    if (startLine < 0 || startLine >= endLine || startLine >= Count())
        return;
    // An end past the text is pulled back to the last line. If that makes it equal to startLine,
    // both loops below do nothing.
    endLine = std::min(endLine, Count() - 1);
    auto kept = [&](int32_t j) { return keep && static_cast<std::size_t>(j) < keep->size() && (*keep)[j]; };
    int32_t remainder = 0;
    int32_t base = FormatSettingsExtensions::CountIndent(settings, lines_[startLine].Whitespace, remainder);
    // Stays at the maximum when no inner line counts; the closing line is left out because it
    // takes the base level regardless.
    int32_t least = std::numeric_limits<int32_t>::max();
    for (int32_t j = startLine + 1; j < endLine; ++j)
        if (!lines_[j].Blank && !kept(j))
            least = std::min(least, FormatSettingsExtensions::CountIndent(settings, lines_[j].Whitespace, remainder));
    for (int32_t j = startLine + 1; j <= endLine; ++j) {
        Line& line = lines_[j];
        if (kept(j))
            continue;
        if (line.Blank) {
            // Blank lines lose their indentation, the closing line included if it is blank.
            line.Whitespace.clear();
            continue;
        }
        int32_t levels = FormatSettingsExtensions::CountIndent(settings, line.Whitespace, remainder);
        // Example: the opening line is at level 1 and the inner lines at 1 and 2, so least is 1.
        // They move to 1+1+0 = 2 and 1+1+1 = 3, and the closing line goes to 1.
        int32_t target = j == endLine ? base : base + 1 + std::max(levels - least, 0);
        std::u16string indentation = FormatSettingsExtensions::GetIndentationString(&settings, target);
        if (remainder >= 1)
            indentation += FormatSettingsExtensions::SpaceString(remainder);
        line.Whitespace = std::move(indentation);
    }
}

std::vector<text::snapshot::TextSnapChange> IndentedLines::Changes() const {
    std::vector<text::snapshot::TextSnapChange> changes;
    // Spans use the original offsets and lengths, in ascending order without overlap, so they fit
    // the snapshot the lines were read from. A line changed and then changed back yields nothing.
    for (const Line& line : lines_)
        if (line.Whitespace != line.Original)
            changes.emplace_back(syntax::Span(line.Start, static_cast<int32_t>(line.Original.size())), line.Whitespace);
    return changes;
}

std::shared_ptr<text::snapshot::ITextSnap>
SnapshotExtensions::IndentBlock(std::shared_ptr<text::snapshot::ITextSnap> snapshot,
                                std::shared_ptr<settings::IFormatSettings> settings, int32_t startLine, int32_t endLine,
                                const std::vector<bool>* keep) {
    // Both null checks come before the range test, so a missing argument fails even for an empty
    // block.
    if (!snapshot)
        throw ArgumentNullException("ITextSnap");
    if (!settings)
        throw ArgumentNullException("IFormatSettings");
    if (startLine < 0 || startLine >= endLine)
        return snapshot;
    IndentedLines lines(*snapshot);
    lines.IndentBlock(*settings, startLine, endLine, keep);
    std::vector<text::snapshot::TextSnapChange> changes = lines.Changes();
    return snapshot->CreateNext(changes, -1);
}

} // namespace quorvale::php::formatter::helpers
