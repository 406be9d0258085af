#include "nodes/projection/SpanUtils.h"

#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

using php::syntax::ILineBreaks;
using php::syntax::Span;
using php::syntax::TextUtils;

namespace {

// The length of the break that ends `line` (not the last line). A "\r\n" is
// one break of two units; a table without its text cannot tell, and counts
// one unit.
int32_t BreakLength(const ILineBreaks& lines, Span line) {
    const int32_t end = line.End();
    if (line.Length() < 2)
        return 1;
    if (const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(&lines))
        return plain->At(end - 1) == u'\n' && plain->At(end - 2) == u'\r' ? 2 : 1;
    if (const auto* readOnly = dynamic_cast<const text::snapshot::ReadOnlyTextSnap*>(&lines)) {
        auto chars = readOnly->GetText(Span(end - 2, 2));
        std::u16string_view view = chars.View();
        return view.size() == 2 && view[1] == u'\n' && view[0] == u'\r' ? 2 : 1;
    }
    return 1;
}

} // namespace

int32_t SpanUtils::GetPos(int32_t line, int32_t character, const ILineBreaks& lines) {
    if (line > lines.Count())
        return lines.TextLength();
    if (line < 0)
        return 0;
    Span span = TextUtils::GetLineSpan(lines, line);
    if (character <= 0)
        return span.Start();
    // A character past the visible end stands for the end of the line, as
    // editors read it, not for the start of the next one.
    int32_t visible = line < lines.Count() ? span.Length() - BreakLength(lines, span) : span.Length();
    return span.Start() + std::min(character, visible);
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
