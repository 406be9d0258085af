// A span taken on one snapshot.
#pragma once

#include "text/ITextSnap.h"
#include "text/Span.h"

#include <memory>

namespace quorvale::text::tracking {

class TextSnapSpan {
public:
    /// A missing snapshot fails with an argument-null error naming "snapshot";
    /// a negative start with an out-of-range error naming "span{Start}", a
    /// negative length naming "span{Length}", and a span ending beyond the
    /// text of a plain or read-only snapshot naming "span{End}".
    TextSnapSpan(std::shared_ptr<const snapshot::ITextSnap> snapshot, php::syntax::Span span);

    const std::shared_ptr<const snapshot::ITextSnap>& Snapshot() const noexcept { return snapshot_; }
    php::syntax::Span Span() const noexcept { return span_; }

private:
    std::shared_ptr<const snapshot::ITextSnap> snapshot_;
    php::syntax::Span span_;
};

} // namespace quorvale::text::tracking
