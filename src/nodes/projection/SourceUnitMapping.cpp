/*
 * Answers where an offset of a parsed unit lies, either in the unit's own text or in the document
 * that text was projected from. Which question a unit can answer depends on its dynamic type: the
 * first needs its line table, the second needs the unit itself to be a projection. Lookups in a
 * line table pass through one bounds check, so offsets outside the text become a failure result
 * instead of an exception.
 */
#include "nodes/projection/SourceUnitMapping.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "text/TextUtils.h"

namespace quorvale::php::nodes {

using languageserver::projection::ITextProjection;
using languageserver::projection::TextProjectionExtensions;

namespace {

/// False for an offset outside the text, which a span of another text may
/// hold; the line table itself would throw.
bool TryGetLineColumn(const syntax::ILineBreaks& lineBreaks, int32_t offset, int32_t& line, int32_t& column) {
    // The end of the text counts as a position: in a text of length 10, offset 10 passes and 11
    // does not.
    if (offset < 0 || offset > lineBreaks.TextLength())
        return false;
    syntax::TextUtils::GetLineColumnFromPosition(lineBreaks, offset, line, column);
    return true;
}

} // namespace

bool SourceUnitMapping::TryGetPosition(syntax::Span span, const syntax::SourceUnit* unit, int32_t& line,
                                       int32_t& column) {
    line = 0;
    column = 0;
    const auto* semantic = dynamic_cast<const SemanticSourceUnit*>(unit);
    // Only the start is looked up, so a span whose end lies past the text still succeeds. An
    // absent unit fails here as well, because casting a null pointer gives null.
    if (span.Length() < 0 || !semantic || !TryGetLineColumn(semantic->LineBreaks(), span.Start(), line, column)) {
        line = 0;
        column = 0;
        return false;
    }
    return true;
}

bool SourceUnitMapping::TryMapToSource(const syntax::SourceUnit* unit, int32_t offset, Position& position) {
    position = Position(-1, -1);
    const auto* projection = dynamic_cast<const ITextProjection*>(unit);
    if (!projection)
        return false;
    int32_t mapped = -1;
    // The exclusive form is used, so with artifacts present an offset exactly at either edge of a
    // copied piece does not map.
    if (!TextProjectionExtensions::TryMapToSource(*projection, offset, false, mapped))
        return false;
    const auto source = projection->SourceSnapshot();
    int32_t line = -1;
    int32_t column = -1;
    if (!source || !TryGetLineColumn(*source, mapped, line, column) || line < 0)
        return false;
    position = Position(line, column);
    return true;
}

bool SourceUnitMapping::TryMapToSource(const syntax::SourceUnit* unit, syntax::Span span, Range& range) {
    Position start;
    Position end;
    // The ends are mapped separately and may fall into different pieces; the range is written only
    // after both have succeeded.
    if (TryMapToSource(unit, span.Start(), start) && TryMapToSource(unit, span.End(), end)) {
        range = Range(start, end);
        return true;
    }
    range = Range();
    return false;
}

SourceUnitMapping::Position SourceUnitMapping::GetPositionFromIndex(const syntax::ILineBreaks& lineBreaks,
                                                                    int32_t index) {
    if (index < 0)
        return Position(-1, -1);
    if (index == 0)
        return Position(0, 0);
    int32_t line = 0;
    int32_t column = 0;
    // An index beyond the end of the text gives the same invalid position as a negative one.
    if (!TryGetLineColumn(lineBreaks, index, line, column))
        return Position(-1, -1);
    return Position(line, column);
}

SourceUnitMapping::Range SourceUnitMapping::GetRangeFromSpan(const syntax::ILineBreaks& lineBreaks, syntax::Span span) {
    // Each end is converted by itself, so one may be (-1, -1) while the other is a real position.
    return Range(GetPositionFromIndex(lineBreaks, span.Start()), GetPositionFromIndex(lineBreaks, span.End()));
}

} // namespace quorvale::php::nodes
