#include "types/nodes/PositionRange.h"

#include "text/Exceptions.h"

namespace quorvale::php::nodes {

PositionRange::PositionRange(syntax::ShortPosition start, int32_t length)
    : StartLine(start.Line), StartColumn(start.Column), EndLine(start.Line), EndColumn(start.Column + length) {
    if (length < 0)
        throw ArgumentOutOfRangeException("length");
}

} // namespace quorvale::php::nodes
