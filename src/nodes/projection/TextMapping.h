// Editor positions of a document mapped into its PHP text and back, through
// the document's projection (or the document itself).
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>

namespace quorvale::languageserver::projection {

/// Holds the projection by reference: it must outlive the mapping.
class TextMapping {
public:
    explicit TextMapping(const ITextProjection& projection) noexcept : projection_(&projection) {}

    const ITextProjection& Projection() const noexcept { return *projection_; }

    /// The projected offset of a position of the source's newest text, or -1;
    /// with `toLatest` the result is carried to the newest content text.
    int32_t MapFromSource(text::LinePosition position, bool toLatest, bool inclusive) const;
    /// The position in the newest source text of a content offset; (0, 0)
    /// when it does not map or lies beyond the source.
    text::LinePosition MapToSourcePosition(int32_t offset) const;
    /// The same, but none when the offset does not map: (0, 0) is a real
    /// position there. An offset at the very start of a copied piece maps.
    std::optional<text::LinePosition> TryMapToSourcePosition(int32_t offset) const;
    /// The range in the newest source text of a content span; the empty range
    /// when it does not map or ends beyond the source.
    text::LineRange MapToSourceRange(php::syntax::Span span, bool inclusive, bool loseInside = false) const;

private:
    const ITextProjection* projection_;
};

} // namespace quorvale::languageserver::projection
