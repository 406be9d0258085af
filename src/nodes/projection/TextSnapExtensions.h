// Small text queries over snapshots.
#pragma once

#include "text/ILineBreaks.h"
#include "text/ITextSnap.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorvale::languageserver::utils {

class TextSnapExtensions {
public:
    TextSnapExtensions() = delete;

    /// The whole text of a plain or read-only snapshot (inflated); "" for others.
    static std::u16string GetText(const text::snapshot::ITextSnap& snapshot);

    /// The first min(column, line length) characters of the line with every
    /// character but a tab made a space; "" when column <= 0 or line < 0.
    static std::u16string GetLineIndentationString(const text::snapshot::ITextSnap& snapshot, int32_t line,
                                                   int32_t column);
    /// The leading blanks of the line; empty when the line is outside the text.
    static php::syntax::Span GetLineIndentationSpan(const text::snapshot::ITextSnap& snapshot, int32_t line);

    /// A copy of a line table that keeps no text alive.
    static std::shared_ptr<const php::syntax::ILineBreaks> CopyLineBreaks(const php::syntax::ILineBreaks& lines);

    /// (0, text length); the invalid span without a text.
    static php::syntax::Span Span(const php::syntax::ILineBreaks* lineBreaks);
};

} // namespace quorvale::languageserver::utils
