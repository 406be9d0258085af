// One edit of the current document text: the span replaced and its new text.
#pragma once

#include "text/Span.h"

#include <optional>
#include <string>

namespace quorvale::php::refactoring::codeactions {

struct TextReplacement {
    /// Absent means empty: an empty text deletes.
    std::optional<std::u16string> Text;
    /// An empty span inserts.
    syntax::Span Span = syntax::Span::Invalid();

    /// Nothing to apply: no text and the invalid span.
    static TextReplacement Invalid() { return {std::nullopt, syntax::Span::Invalid()}; }
    bool IsInvalid() const noexcept { return !Span.IsValid(); }

    friend bool operator==(const TextReplacement&, const TextReplacement&) = default;
};

} // namespace quorvale::php::refactoring::codeactions
