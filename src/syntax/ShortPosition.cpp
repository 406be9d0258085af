/*
 * Renders a position as ASCII text widened to UTF-16, so 3 and 7 give "(3,7)".
 */
#include "syntax/ShortPosition.h"

#include "text/Utf.h"

namespace quorvale::php::syntax {

std::u16string ShortPosition::ToString() const {
    if (Line == -1)
        return {};
    return text::AsciiToUtf16("(" + std::to_string(Line) + "," + std::to_string(Column) + ")");
}

} // namespace quorvale::php::syntax
