// Span operations used by tree walks.
#pragma once

#include "text/Exceptions.h"
#include "text/Span.h"

namespace quorvale::php::syntax {

struct SpanExtensions {
    /// The last `length` characters of `span`; invalid for an invalid span; a
    /// length beyond the span is an argument-out-of-range error naming "length".
    static Span SliceEnd(Span span, int32_t length) {
        if (!span.IsValid())
            return Span::Invalid();
        if (length > span.Length() || length < 0)
            throw ArgumentOutOfRangeException("length");
        return Span(span.End() - length, length);
    }
};

} // namespace quorvale::php::syntax
