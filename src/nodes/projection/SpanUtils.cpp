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

text::LinePosition SpanUtils::ToLinePosition(int32_t offset, const ILineBreaks& lines) {
    if (offset < 0)
        return text::LinePosition(-1, 0);
    if (offset >= lines.TextLength()) {
        int32_t last = lines.Count();
        return text::LinePosition(last, TextUtils::GetLineSpan(lines, last).Length());
    }
    int32_t line = 0;
    int32_t column = 0;
    TextUtils::GetLineColumnFromPosition(lines, offset, line, column);
    return text::LinePosition(line, column);
}

text::LineRange SpanUtils::ToLineRange(Span span, const ILineBreaks& lines) {
    if (!span.IsValid())
        return text::LineRange();
    return text::LineRange(ToLinePosition(span.Start(), lines), ToLinePosition(span.End(), lines));
}

Span SpanUtils::ToSpan(const text::LineRange& range, const ILineBreaks& lines) {
    int32_t start = GetPos(range.Start, lines);
    int32_t end = range.Start == range.End ? start : GetPos(range.End, lines);
    return Span(start, end - start);
}

} // namespace quorvale::languageserver::utils
