// Editor positions (line and character) turned into text offsets.
#pragma once

#include "text/ILineBreaks.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::text {

class PositionExtensions {
public:
    /// The span from (startLine, startCharacter) to (endLine, endCharacter).
    /// Each character is clamped to its line, line break included, so a
    /// character past the line's end means the start of the next line. A line
    /// outside the table fails as `TextUtils::GetLineSpan` does; an end before
    /// the start fails when the span is built (naming "length").
    static php::syntax::Span GetSpan(const php::syntax::ILineBreaks& lineBreaks, int32_t startLine,
                                     int32_t startCharacter, int32_t endLine, int32_t endCharacter);
};

} // namespace quorvale::text
