// Mapping offsets between a projection's source and its content. With no
// mapping every operation is the identity. Artifacts are tried in list order
// and the first match wins. Failures never throw.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "text/ITextSnap.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>

namespace quorvale::languageserver::projection {

class TextProjectionExtensions {
public:
    TextProjectionExtensions() = delete;

    /// A position in [content start, content end) of a piece (or at its end
    /// when inclusive) maps into the copy; otherwise -1 and false.
    static bool TryMapFromSource(const ITextProjection& projection, int32_t position, bool inclusive, int32_t& result);
    /// d = position - projected start: inclusive accepts 0 <= d <= length,
    /// otherwise only 0 < d < length; otherwise -1 and false.
    static bool TryMapToSource(const ITextProjection& projection, int32_t position, bool inclusive, int32_t& result);
    /// The mapped position when a piece contains it (ends included); else the
    /// projected edge of the nearest piece. False when there is no piece.
    static bool MapFromSourceToClosestContentPoint(const ITextProjection& projection, int32_t position,
                                                   int32_t& result);

    /// A span of the document's newest text in the content; the closest
    /// content points when it does not map; the invalid span when even they
    /// are reversed.
    static php::syntax::Span MapFromSourceDocument(const ITextProjection& projection, php::syntax::Span span);
    /// A content span as a range of the newest source text; the empty range
    /// when it does not map.
    static text::LineRange MapToSourceDocumentRange(const ITextProjection& projection, php::syntax::Span span,
                                                    bool inclusive);
    /// A content offset as a position of the newest source text; (0, 0) when
    /// it does not map.
    static text::LinePosition MapToSourceDocumentPosition(const ITextProjection& projection, int32_t position,
                                                          bool inclusive);

    /// True with the source snapshot when it is a plain or read-only snapshot.
    static bool HasSourceSnapshot(const ITextProjection& projection,
                                  std::shared_ptr<const text::snapshot::ITextSnap>& snapshot);
};

} // namespace quorvale::languageserver::projection
