/*
 * Settles the two spans of a piece at construction, so that a piece without content still has a
 * point from which offsets can be counted.
 */
#include "nodes/projection/ProjectionArtifact.h"

#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::languageserver::projection {

using php::syntax::Span;

namespace {

Span ContentOrEmpty(Span contentSpan, Span outerSpan) {
    if (contentSpan.IsValid())
        return contentSpan;
    // A piece at 10 of length 4 without content gets the empty span at 14: its opening delimiter
    // is then 10 to 14 and its closing one is empty.
    int32_t start = outerSpan.Start() + outerSpan.Length();
    if (start < 0)
        throw ArgumentOutOfRangeException("start");
    return Span(start, 0);
}

Span Covering(Span contentSpan, Span outerSpan) {
    if (!contentSpan.IsValid())
        return outerSpan;
    // Taking the minimum and maximum keeps the content inside the whole piece even when it sticks
    // out of the outer span.
    return Span::FromBounds(std::min(contentSpan.Start(), outerSpan.Start()),
                            std::max(contentSpan.End(), outerSpan.End()));
}

} // namespace

ProjectionArtifact::ProjectionArtifact(int32_t kind, int32_t projectedStart, php::syntax::Span contentSpan,
                                       php::syntax::Span outerSpan)
    : Kind(kind), Span(Covering(contentSpan, outerSpan)), ContentSpan(ContentOrEmpty(contentSpan, outerSpan)),
      ProjectedStart(projectedStart) {}

} // namespace quorvale::languageserver::projection
