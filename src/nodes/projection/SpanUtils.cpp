#include "nodes/projection/SpanUtils.h"

#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

using php::syntax::ILineBreaks;
using php::syntax::Span;
using php::syntax::TextUtils;

int32_t SpanUtils::GetPos(int32_t line, int32_t character, const ILineBreaks& lines) {
    if (line > lines.Count())
        return lines.TextLength();
    if (line < 0)
        return 0;
    Span span = TextUtils::GetLineSpan(lines, line);
    if (character <= 0)
        return span.Start();
    return span.Start() + std::min(character, span.Length());
}

protocol::Position SpanUtils::ToPosition(int32_t offset, const ILineBreaks& lines) {
    if (offset < 0)
        return protocol::Position(-1, 0);
    if (offset >= lines.TextLength()) {
        int32_t last = lines.Count();
        return protocol::Position(last, TextUtils::GetLineSpan(lines, last).Length());
    }
    int32_t line = 0;
    int32_t column = 0;
    TextUtils::GetLineColumnFromPosition(lines, offset, line, column);
    return protocol::Position(line, column);
}

protocol::Range SpanUtils::ToRange(Span span, const ILineBreaks& lines) {
    if (!span.IsValid())
        return protocol::Range();
    return protocol::Range(ToPosition(span.Start(), lines), ToPosition(span.End(), lines));
}

Span SpanUtils::ToSpan(const protocol::Range& range, const ILineBreaks& lines) {
    int32_t start = GetPos(range.Start, lines);
    int32_t end = range.Start == range.End ? start : GetPos(range.End, lines);
    return Span(start, end - start);
}

} // namespace quorvale::languageserver::utils
