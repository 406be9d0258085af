// One piece of a template whose text is copied into the projected PHP.
#pragma once

#include "text/Span.h"

#include <cstdint>

namespace quorvale::languageserver::projection {

/// Source offset s inside `ContentSpan` corresponds to projected offset
/// `ProjectedStart` + (s - `ContentSpan.Start()`); the copy has the content's length.
struct ProjectionArtifact {
    /// An invalid content span becomes the empty span at the end of the outer
    /// span (a negative start fails naming "start") and `Span` is the outer
    /// span; otherwise `Span` is the smallest span covering both.
    ProjectionArtifact(int32_t kind, int32_t projectedStart, php::syntax::Span contentSpan,
                       php::syntax::Span outerSpan);

    /// Kind code written by the projection builder (the Blade projection writes 4).
    int32_t Kind;
    /// The whole piece in the source document, delimiters included.
    php::syntax::Span Span;
    /// The part of the source whose text is copied into the projection.
    php::syntax::Span ContentSpan;
    /// Start of that copy in the projected text.
    int32_t ProjectedStart;

    /// The opening delimiter: from the start of `Span` to the content.
    php::syntax::Span OpeningSpan() const { return php::syntax::Span::FromBounds(Span.Start(), ContentSpan.Start()); }
    /// The closing delimiter: from the end of the content to the end of `Span`.
    php::syntax::Span ClosingSpan() const { return php::syntax::Span::FromBounds(ContentSpan.End(), Span.End()); }

    friend bool operator==(const ProjectionArtifact&, const ProjectionArtifact&) = default;
};

} // namespace quorvale::languageserver::projection
