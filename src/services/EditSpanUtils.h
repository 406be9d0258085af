// Span arithmetic and the edit filters of range formatting: which of the
// editor's own edits of a mixed document survive, which regions formatting
// leaves alone, and how edits become text changes and back.
#pragma once

#include "protocol/Range.h"
#include "protocol/TextEdit.h"
#include "protocol/custom/PhpArtifact.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ILineBreaks.h"
#include "text/ITextSnap.h"
#include "text/Span.h"
#include "text/TextSnapChange.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::languageserver::utils {

class EditSpanUtils {
public:
    EditSpanUtils() = delete;

    using Span = php::syntax::Span;
    using Range = protocol::Range;
    using TextEdit = protocol::TextEdit;
    using PhpArtifact = php::languageserver::protocol::custom::PhpArtifact;

    /// Clamped to the text; an invalid span stays invalid.
    static Span SanitizeSpan(Span span, const php::syntax::ILineBreaks& lines) noexcept;
    /// Moved by `delta`; an invalid span stays invalid.
    static Span OffsetSpan(Span span, int32_t delta) noexcept;
    static std::vector<Range> CodeSpanToRangeArray(std::span<const Span> spans, const php::syntax::ILineBreaks& lines);
    /// Both ends moved inwards by `n` characters.
    static Range ShrinkRange(const Range& range, int32_t n) noexcept;
    /// The start kept, the end at the farthest position.
    static Range ExtendRightSideToInfinity(const Range& range) noexcept;

    /// The editor's edits that overlap no artifact (a PHP region loses one
    /// character at both ends, and one without a closing tag reaches to the
    /// end of the document).
    static std::vector<TextEdit> IgnoreEditsInPhpCode(std::span<const TextEdit> edits,
                                                      std::span<const PhpArtifact> artifacts);
    /// The edits that overlap none of the (sorted) ranges.
    static std::vector<TextEdit> IgnoreEditsRanges(std::span<const TextEdit> edits, std::span<const Range> ranges);
    /// Without the line breaks the editor inserts right before a "<!DOCTYPE"
    /// that follows the first HTML artifact.
    static std::vector<TextEdit> FilterUnwantedEdits(std::span<const TextEdit> edits,
                                                     std::span<const PhpArtifact> artifacts, std::u16string_view text,
                                                     const php::syntax::ILineBreaks& lines);
    /// Without insertions inside a PHP opening or closing tag.
    static std::vector<TextEdit> FilterEditsInPhpTags(std::span<const TextEdit> edits,
                                                      std::span<const PhpArtifact> artifacts,
                                                      const php::syntax::ILineBreaks& lines);

    /// The regions between a "@php-format off" comment and the next
    /// "@php-format on" comment (or the end of the text).
    static std::vector<Span> GetFormatIgnoreSpans(php::codesense::parser::TokensBuffer& tokens);

    /// The next version of `text` with the edits applied. An edit line outside
    /// the text fails ("line N is outside of linebreaks ranges [0,M]").
    /// Edits are applied in text order; one overlapping an earlier one is
    /// dropped, since a text change cannot apply both.
    static std::shared_ptr<text::snapshot::ITextSnap> WithEdits(text::snapshot::ITextSnap& text,
                                                                std::span<const TextEdit> edits);
    /// Changes computed on `from` as edits of `to` (`from` itself when null).
    static std::vector<TextEdit> ToTextEdits(std::span<const text::snapshot::TextSnapChange> changes,
                                             const std::shared_ptr<text::snapshot::ITextSnap>& from,
                                             const std::shared_ptr<text::snapshot::ITextSnap>& to = nullptr);
};

} // namespace quorvale::languageserver::utils
