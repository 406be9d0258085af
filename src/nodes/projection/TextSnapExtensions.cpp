/*
 * Answers small questions about a snapshot's text and line table. The indentation queries take the
 * line's span from the snapshot, then read a fresh copy of the whole text from GetText, so a call
 * costs time in proportion to the text, not to the line.
 */
#include "nodes/projection/TextSnapExtensions.h"

#include "text/LineBreaks.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/StringExtensions.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"

#include <algorithm>
#include <vector>

namespace quorvale::languageserver::utils {

using php::syntax::TextUtils;
using text::snapshot::ITextSnap;
using text::snapshot::ReadOnlyTextSnap;
using text::snapshot::TextSnap;

std::u16string TextSnapExtensions::GetText(const ITextSnap& snapshot) {
    if (const auto* plain = dynamic_cast<const TextSnap*>(&snapshot))
        return plain->CopyText();
    if (const auto* readOnly = dynamic_cast<const ReadOnlyTextSnap*>(&snapshot))
        return readOnly->Text().ToString();
    return {};
}

std::u16string TextSnapExtensions::GetLineIndentationString(const ITextSnap& snapshot, int32_t line, int32_t column) {
    if (column <= 0 || line < 0 || line > snapshot.Count())
        return {};
    php::syntax::Span span = TextUtils::GetLineSpan(snapshot, line);
    std::u16string text = GetText(snapshot);
    auto count = std::min<int32_t>(column, span.Length());
    std::u16string result;
    result.reserve(static_cast<size_t>(count));
    // Keeping tabs lets the result line up with the original: a tab followed by "ab" with column 2
    // gives a tab and one space. The bound on the text's size matters for other snapshot kinds,
    // for which GetText returns an empty text and the result is empty too.
    for (int32_t i = 0; i < count && span.Start() + i < static_cast<int32_t>(text.size()); ++i)
        result += text[static_cast<size_t>(span.Start() + i)] == u'\t' ? u'\t' : u' ';
    return result;
}

php::syntax::Span TextSnapExtensions::GetLineIndentationSpan(const ITextSnap& snapshot, int32_t line) {
    if (line < 0 || line > snapshot.Count())
        return php::syntax::Span(0, 0);
    php::syntax::Span span = TextUtils::GetLineSpan(snapshot, line);
    std::u16string text = GetText(snapshot);
    std::u16string_view lineText = TextUtils::AsSpan(text, span);
    auto blanks = quorvale::text::StringExtensions::GetWhitespaceSpan(lineText);
    return php::syntax::Span(span.Start(), static_cast<int32_t>(blanks.size()));
}

std::shared_ptr<const php::syntax::ILineBreaks>
TextSnapExtensions::CopyLineBreaks(const php::syntax::ILineBreaks& lines) {
    // Only the end offsets and the text length are carried over, so the copy holds no reference to
    // the snapshot.
    std::vector<int32_t> ends(static_cast<size_t>(lines.Count()));
    for (int32_t i = 0; i < lines.Count(); ++i)
        ends[static_cast<size_t>(i)] = lines.EndOfLineBreak(i);
    return php::syntax::LineBreaks::Create(lines.TextLength(), ends);
}

php::syntax::Span TextSnapExtensions::Span(const php::syntax::ILineBreaks* lineBreaks) {
    if (lineBreaks == nullptr)
        return php::syntax::Span::Invalid();
    return php::syntax::Span(0, lineBreaks->TextLength());
}

} // namespace quorvale::languageserver::utils
