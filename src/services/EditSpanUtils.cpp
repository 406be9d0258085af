/*
 * Works on ranges and text edits around formatting: it converts and clamps spans, drops edits that
 * would touch PHP code, tags or chosen ranges, finds regions that comments exclude from
 * formatting, and applies edits to a snapshot. The filters return new lists in the order of the
 * input and leave the edits unchanged. Line and character positions become offsets through the
 * line breaks passed in, so these must belong to the same text as the edits. Range overlap is
 * found by binary search, which depends on sorted input.
 */
#include "services/EditSpanUtils.h"

#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "services/ProtocolSpanUtils.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>
#include <limits>
#include <string>

namespace quorvale::languageserver::utils {

using php::languageserver::protocol::custom::PhpArtifactLanguage;
using php::languageserver::protocol::custom::PhpArtifactLocationKind;
using php::syntax::Tokens;
using protocol::Position;

namespace {

// Used for both line and character to form a position that no real one exceeds.
constexpr int32_t Farthest = std::numeric_limits<int32_t>::max();

bool Before(Position a, Position b) noexcept {
    return a.Line != b.Line ? a.Line < b.Line : a.Character < b.Character;
}
bool AtOrBefore(Position a, Position b) noexcept {
    return !Before(b, a);
}

// Whether some range of the sorted list overlaps [start, end): a binary
// search that goes right while the probe ends at or before the start.
template <class RangeOf>
bool Overlaps(std::size_t count, RangeOf rangeOf, const protocol::Range& edit) {
    // Needs ranges sorted by position that don't overlap one another. Touching isn't overlapping:
    // against a range from character 3 to 8, an insertion at 3 or at 8 is free, while one at 5
    // hits it.
    std::size_t lo = 0;
    std::size_t hi = count;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        protocol::Range range = rangeOf(mid);
        if (AtOrBefore(range.End, edit.Start))
            lo = mid + 1;
        else if (Before(range.Start, edit.End))
            return true;
        else
            hi = mid;
    }
    return false;
}

bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view word) {
    if (word.size() > text.size())
        return false;
    // Folds the letters A to Z alone; other characters must match exactly.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == lower(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

} // namespace

// Cuts a span down to the part inside the text; one with negative length is returned unchanged, so
// an invalid span stays recognizable. In a text of length 10, start 8 with length 5 becomes length
// 2, start -3 with length 5 becomes start 0 with length 2, and start 12 becomes an empty span at
// 10.
EditSpanUtils::Span EditSpanUtils::SanitizeSpan(Span span, const php::syntax::ILineBreaks& lines) noexcept {
    if (span.Length() < 0)
        return span;
    int32_t length = lines.TextLength();
    // Summed in 64 bits, because start plus length can exceed the 32-bit range before it is
    // clamped.
    int64_t end = static_cast<int64_t>(span.Start()) + span.Length();
    int32_t start = std::max(0, std::min(span.Start(), length));
    int32_t clampedEnd = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(end, length)));
    return Span(start, std::max(0, clampedEnd - start));
}

// A span with negative length comes back as the invalid span instead of being shifted, so it can't
// turn into something that looks like a position.
EditSpanUtils::Span EditSpanUtils::OffsetSpan(Span span, int32_t delta) noexcept {
    if (span.Length() < 0)
        return Span::Invalid();
    return Span(span.Start() + delta, span.Length());
}

std::vector<protocol::Range> EditSpanUtils::CodeSpanToRangeArray(std::span<const Span> spans,
                                                                 const php::syntax::ILineBreaks& lines) {
    std::vector<Range> ranges;
    ranges.reserve(spans.size());
    for (Span span : spans)
        ranges.push_back(ProtocolSpanUtils::ToRange(span, lines));
    return ranges;
}

protocol::Range EditSpanUtils::ShrinkRange(const Range& range, int32_t n) noexcept {
    return Range(Position(range.Start.Line, range.Start.Character + n),
                 Position(range.End.Line, range.End.Character - n));
}

protocol::Range EditSpanUtils::ExtendRightSideToInfinity(const Range& range) noexcept {
    return Range(range.Start, Position(Farthest, Farthest));
}

std::vector<protocol::TextEdit> EditSpanUtils::IgnoreEditsInPhpCode(std::span<const TextEdit> edits,
                                                                    std::span<const PhpArtifact> artifacts) {
    // Ranges are worked out when the search probes them, so the artifacts must already be in
    // document order.
    auto rangeOf = [&](std::size_t i) {
        const PhpArtifact& artifact = artifacts[i];
        Range range = artifact.range();
        if (artifact.language() == PhpArtifactLanguage::PHP) {
            // Leaves room for edits that reach one character into either end of a PHP piece. For a
            // piece from character 10 to 30 the protected part is 11 to 29, so an insertion at 11
            // is kept and one at 12 is dropped.
            range = ShrinkRange(range, 1);
            // A piece without a closing separator has PHP up to the end of the document, so
            // everything after its start is protected.
            if (artifact.rightSeparatorLength() == 0)
                range = ExtendRightSideToInfinity(range);
        }
        return range;
    };
    std::vector<TextEdit> kept;
    for (const TextEdit& edit : edits)
        if (!Overlaps(artifacts.size(), rangeOf, edit.Range))
            kept.push_back(edit);
    return kept;
}

// Ranges are taken as given, with no shrinking; they must be sorted. An insertion exactly on a
// range's border is kept.
std::vector<protocol::TextEdit> EditSpanUtils::IgnoreEditsRanges(std::span<const TextEdit> edits,
                                                                 std::span<const Range> ranges) {
    std::vector<TextEdit> kept;
    for (const TextEdit& edit : edits)
        if (!Overlaps(
                ranges.size(), [&](std::size_t i) { return ranges[i]; }, edit.Range))
            kept.push_back(edit);
    return kept;
}

// Keeps line feeds from being inserted between a leading piece and a doctype that follows it
// directly. The first HTML artifact with a doctype right behind it decides the result; if there is
// none, all edits are returned.
std::vector<protocol::TextEdit> EditSpanUtils::FilterUnwantedEdits(std::span<const TextEdit> edits,
                                                                   std::span<const PhpArtifact> artifacts,
                                                                   std::u16string_view text,
                                                                   const php::syntax::ILineBreaks& lines) {
    static constexpr std::u16string_view Doctype = u"<!DOCTYPE";
    for (const PhpArtifact& artifact : artifacts) {
        if (artifact.locationKind != PhpArtifactLocationKind::HTML)
            continue;
        int32_t end = ProtocolSpanUtils::GetPos(artifact.range().End, lines);
        // More text than the nine characters of the doctype word must remain, which also keeps the
        // substr below within the text.
        if (static_cast<int32_t>(text.size()) - end <= static_cast<int32_t>(Doctype.size()))
            continue;
        if (!::quorvale::text::EqualsIgnoreAsciiCase(text.substr(static_cast<std::size_t>(end), Doctype.size()),
                                                     Doctype))
            continue;
        std::vector<TextEdit> kept;
        for (const TextEdit& edit : edits) {
            bool lineFeed = edit.NewText && edit.NewText->find(u'\n') != std::u16string::npos;
            // Only an edit starting exactly at the artifact's end and containing a line feed is
            // dropped; spaces or other text there are kept.
            if (!(lineFeed && edit.Range.Start == artifact.range().End))
                kept.push_back(edit);
        }
        return kept;
    }
    return std::vector<TextEdit>(edits.begin(), edits.end());
}

std::vector<protocol::TextEdit> EditSpanUtils::FilterEditsInPhpTags(std::span<const TextEdit> edits,
                                                                    std::span<const PhpArtifact> artifacts,
                                                                    const php::syntax::ILineBreaks& lines) {
    std::vector<TextEdit> kept;
    for (const TextEdit& edit : edits) {
        // Edits that just delete can't put text into a tag, so they pass without a position check.
        if (!edit.NewText || edit.NewText->empty()) {
            kept.push_back(edit);
            continue;
        }
        int32_t p = ProtocolSpanUtils::GetPos(edit.Range.Start, lines);
        bool inTag = false;
        for (const PhpArtifact& artifact : artifacts) {
            if (artifact.language() != PhpArtifactLanguage::PHP)
                continue;
            int32_t s = artifact.outerSpan().Start();
            int32_t e = s + artifact.outerSpan().Length();
            // The opening tag counts strictly inside, the closing one includes its first position.
            // For a piece from 10 to 30 with separators of 5 and 2, insertions at 11 to 14 and at
            // 28 and 29 are dropped, while 10, 15 and 30 are kept, being before the piece, right
            // after the opening tag and behind the closing one.
            if ((s < p && p < s + artifact.leftSeparatorLength()) ||
                (e - artifact.rightSeparatorLength() <= p && p < e)) {
                inTag = true;
                break;
            }
        }
        if (!inTag)
            kept.push_back(edit);
    }
    return kept;
}

std::vector<EditSpanUtils::Span> EditSpanUtils::GetFormatIgnoreSpans(php::codesense::parser::TokensBuffer& tokens) {
    std::vector<Span> spans;
    if (!tokens.Snapshot())
        return spans;
    std::u16string text = TextSnapExtensions::GetText(*tokens.Snapshot());
    // The end of the "off" comment that is waiting for its "on", or -1 when formatting is enabled.
    // An "on" without an "off" before it is ignored.
    int32_t open = -1;
    for (const auto& token : tokens.AllTokens()) {
        if (token.Token != Tokens::T_COMMENT || token.Span.Length() <= 0)
            continue;
        std::u16string_view comment = std::u16string_view(text).substr(static_cast<std::size_t>(token.Span.Start()),
                                                                       static_cast<std::size_t>(token.Span.Length()));
        if (ContainsIgnoreCase(comment, u"@php-format off")) {
            open = token.Span.End();
        } else if (open >= 0 && ContainsIgnoreCase(comment, u"@php-format on")) {
            spans.push_back(Span::FromBounds(open, std::max(open, token.Span.Start())));
            open = -1;
        }
    }
    // An "off" that is never closed excludes the rest of the text.
    if (open >= 0)
        spans.push_back(Span::FromBounds(open, std::max(open, static_cast<int32_t>(text.size()))));
    return spans;
}

// Builds the next snapshot from edits given in any order, all expressed in positions of the
// current text. Where edits collide, the one that sorts first wins and the other is dropped
// without an error.
std::shared_ptr<text::snapshot::ITextSnap> EditSpanUtils::WithEdits(text::snapshot::ITextSnap& text,
                                                                    std::span<const TextEdit> edits) {
    std::vector<text::snapshot::TextSnapChange> changes;
    changes.reserve(edits.size());
    for (const TextEdit& edit : edits) {
        for (int32_t line : {edit.Range.Start.Line, edit.Range.End.Line})
            if (line < 0 || line > text.Count())
                throw ArgumentException("edits", "line " + std::to_string(line) +
                                                     " is outside of linebreaks ranges [0," +
                                                     std::to_string(text.Count()) + "]");
        Span span = SanitizeSpan(ProtocolSpanUtils::ToSpan(edit.Range, text), text);
        // An edit without new text becomes a deletion.
        changes.emplace_back(span, edit.NewText.value_or(std::u16string()));
    }
    // At the same start the shorter change goes first, so an insertion at 5 and a replacement of 5
    // to 8 both apply; the other way round, the replacement would move the limit to 8 and drop the
    // insertion. The stable sort keeps several insertions at one place in the order given.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return a.Span().Start() != b.Span().Start() ? a.Span().Start() < b.Span().Start()
                                                    : a.Span().Length() < b.Span().Length();
    });
    std::vector<text::snapshot::TextSnapChange> applied;
    int32_t reached = 0;
    for (auto& change : changes) {
        // Two insertions at one place both apply; anything that starts inside
        // an earlier change does not.
        if (change.Span().Start() < reached)
            continue;
        reached = change.Span().End();
        applied.push_back(std::move(change));
    }
    return text.CreateNext(applied, -1);
}

std::vector<protocol::TextEdit> EditSpanUtils::ToTextEdits(std::span<const text::snapshot::TextSnapChange> changes,
                                                           const std::shared_ptr<text::snapshot::ITextSnap>& from,
                                                           const std::shared_ptr<text::snapshot::ITextSnap>& to) {
    // Without a target snapshot the changes are expressed against the one they came from.
    const std::shared_ptr<text::snapshot::ITextSnap>& target = to ? to : from;
    std::vector<TextEdit> edits;
    edits.reserve(changes.size());
    for (const auto& change : changes) {
        Span span = projection::TrackingExtensions::TrackSpan(change.Span(), from, target);
        // A negative length after tracking means the span has no usable place in the target, so
        // its change is left out and the result may be shorter than the input.
        if (span.Length() < 0)
            continue;
        // The span has already been carried over, so its lines must be resolved in the target
        // snapshot and not in the original.
        edits.emplace_back(ProtocolSpanUtils::ToRange(span, *target), change.NewText());
    }
    return edits;
}

} // namespace quorvale::languageserver::utils
