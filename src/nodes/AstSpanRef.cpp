/*
 * Turns a span of a source unit into line and column values while the unit is at hand, so the
 * getters only read stored results. The start is taken from the unit first and replaced by the
 * mapped start where there is one, while the range comes either from the projection or from the
 * unit's line breaks.
 */
#include "nodes/AstSpanRef.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SourceUnitMapping.h"

namespace quorvale::php::nodes {

namespace {

PositionRange ToPositionRange(const SourceUnitMapping::Range& range) {
    return PositionRange(range.Start.Line, range.Start.Character, range.End.Line, range.End.Character);
}

bool HasProjectionMapping(const syntax::SourceUnit& unit) {
    const auto* projection = dynamic_cast<const languageserver::projection::ITextProjection*>(&unit);
    return projection && projection->ProjectionMapping() != nullptr;
}

} // namespace

AstSpanRef::AstSpanRef(const syntax::SourceUnit& unit, syntax::Span span)
    : fileName_(text::SharedString::Make(unit.FilePath())), span_(span) {
    int32_t line = 0;
    int32_t column = 0;
    if (SourceUnitMapping::TryGetPosition(span, &unit, line, column))
        position_ = {line, column};
    positionInFile_ = position_;
    if (!span.IsValid())
        return;
    // A unit with a mapping does not fall back to its own line breaks: when the span does not map,
    // the range stays all zero.
    if (HasProjectionMapping(unit)) {
        SourceUnitMapping::Position start;
        if (SourceUnitMapping::TryMapToSource(&unit, span.Start(), start))
            positionInFile_ = {start.Line, start.Character};
        SourceUnitMapping::Range range;
        if (SourceUnitMapping::TryMapToSource(&unit, span, range))
            rangeInFile_ = ToPositionRange(range);
    } else if (const auto* semantic = dynamic_cast<const SemanticSourceUnit*>(&unit)) {
        rangeInFile_ = ToPositionRange(SourceUnitMapping::GetRangeFromSpan(semantic->LineBreaks(), span));
    }
}

} // namespace quorvale::php::nodes
