/*
 * Looks up the line spans and adds the clamped character offsets to their starts.
 */
#include "text/PositionExtensions.h"

#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::text {

using php::syntax::Span;
using php::syntax::TextUtils;

Span PositionExtensions::GetSpan(const php::syntax::ILineBreaks& lineBreaks, int32_t startLine, int32_t startCharacter,
                                 int32_t endLine, int32_t endCharacter) {
    Span first = TextUtils::GetLineSpan(lineBreaks, startLine);
    Span last = startLine == endLine ? first : TextUtils::GetLineSpan(lineBreaks, endLine);
    // In a line that starts at 10 with length 6, character 9 gives offset 16 and a negative
    // character gives 10.
    int32_t start = first.Start() + std::clamp(startCharacter, 0, first.Length());
    int32_t end = last.Start() + std::clamp(endCharacter, 0, last.Length());
    return Span::FromBounds(start, end);
}

} // namespace quorvale::text
