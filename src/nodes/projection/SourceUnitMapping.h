// Positions of a parsed unit's text: line and column of an offset, and the
// offsets of PHP projected from another document (a Blade template) mapped
// back to that document.
#pragma once

#include "text/ILineBreaks.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::nodes {

class SourceUnitMapping {
public:
    SourceUnitMapping() = delete;
    using Position = text::LinePosition;
    using Range = text::LineRange;

    /// The line and column of the span's start in the unit's text; false
    /// with (0, 0) for a span of negative length or a unit without a line table.
    static bool TryGetPosition(syntax::Span span, const syntax::SourceUnit* unit, int32_t& line, int32_t& column);

    /// The offset of the unit's text as a position of the document it was
    /// projected from (the unit's own text when nothing is projected). The
    /// unit's own projection is used: its spans belong to the text it was
    /// parsed from, not to the document's newest one. False with (-1, -1)
    /// for an absent unit, a unit that is no projection, or an offset that
    /// lies in no copied piece.
    static bool TryMapToSource(const syntax::SourceUnit* unit, int32_t offset, Position& position);
    /// Both ends of the span mapped as above; false with the all-zero range
    /// when either fails.
    static bool TryMapToSource(const syntax::SourceUnit* unit, syntax::Span span, Range& range);

    /// (0, 0) for index 0, the line and column for a positive index, the
    /// invalid position (-1, -1) for a negative one.
    static Position GetPositionFromIndex(const syntax::ILineBreaks& lineBreaks, int32_t index);
    /// The positions of the span's start and end.
    static Range GetRangeFromSpan(const syntax::ILineBreaks& lineBreaks, syntax::Span span);
};

} // namespace quorvale::php::nodes
