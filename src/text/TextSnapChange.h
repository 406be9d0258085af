// One edit of a snapshot's text: the replaced range of the old text and the
// text that replaces it.
#pragma once

#include "text/Span.h"

#include <string>

namespace quorvale::text::snapshot {

class TextSnapChange {
public:
    /// A span of negative length fails with an out-of-range error naming "span".
    TextSnapChange(php::syntax::Span span, std::u16string newText);

    /// Never absent: an absent text is the empty text.
    const std::u16string& NewText() const noexcept { return newText_; }
    /// The replaced range, in the coordinates of the old text.
    php::syntax::Span Span() const noexcept { return span_; }

    friend bool operator==(const TextSnapChange&, const TextSnapChange&) = default;

private:
    std::u16string newText_;
    php::syntax::Span span_;
};

} // namespace quorvale::text::snapshot
