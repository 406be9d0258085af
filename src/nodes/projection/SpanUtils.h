// Conversions between text offsets and line positions over a line table.
// Nothing here fails on out-of-range input: offsets and lines are clamped.
#pragma once

#include "text/ILineBreaks.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::languageserver::utils {

class SpanUtils {
public:
    SpanUtils() = delete;

    /// The offset of (line, character): a line past the last gives the text's
    /// length, a negative line 0; the character is clamped to the line's
    /// visible end, before its line break ("\r\n" is one break).
    static int32_t GetPos(int32_t line, int32_t character, const php::syntax::ILineBreaks& lines);
    static int32_t GetPos(text::LinePosition position, const php::syntax::ILineBreaks& lines) {
        return GetPos(position.Line, position.Character, lines);
    }

    /// Line and character of an offset; an offset at or past the end gives the
    /// end of the last line, a negative one the invalid position (-1, 0).
    static text::LinePosition ToLinePosition(int32_t offset, const php::syntax::ILineBreaks& lines);

    /// The line range of a span; the empty range for an invalid span.
    static text::LineRange ToLineRange(php::syntax::Span span, const php::syntax::ILineBreaks& lines);

    /// The span of a line range (an empty range gives an empty span at its
    /// start); a range ending before its start fails naming "length".
    static php::syntax::Span ToSpan(const text::LineRange& range, const php::syntax::ILineBreaks& lines);
};

} // namespace quorvale::languageserver::utils
