/*
 * Rewrites block and doc comments so that their continuation lines fit the column where the
 * comment now starts. A first pass finds out whether each continuation line begins with a star; a
 * second one replaces line breaks and leading blanks while building the text in rebuilt_. Other
 * tokens, line comments among them, pass through unchanged.
 */
#include "formatter/CommentComposer.h"

#include "nodes/StringExtension.h"
#include "parser/CodeSourceUnit.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::php::formatter {

using Lines = ::php::kestrune::language::nodes::StringExtension::SplitLinesEnumerator;
using syntax::Tokens;

// Counts from the last line break before the span: with TabSize() at 4, a tab and two spaces
// before the comment give 6. If the source text cannot be used, the column comes from the
// line-break table, and without that table it is 0.
int32_t CommentComposer::SourceColumn(syntax::Span span) const {
    const syntax::CodeSourceUnit* unit = Context() ? Context()->SourceUnit() : nullptr;
    // Held for the scan: a closed document's unit may drop its text meanwhile.
    const std::shared_ptr<const std::u16string> code = unit ? unit->CodeText() : nullptr;
    std::u16string_view source = code ? std::u16string_view(*code) : unit ? std::u16string_view() : sourceText_;
    if (!source.empty() && span.IsValid() && static_cast<std::size_t>(span.Start()) <= source.size()) {
        std::size_t lineStart =
            source.find_last_of(u"\r\n", span.Start() == 0 ? std::u16string_view::npos : std::size_t(span.Start()) - 1);
        lineStart = lineStart == std::u16string_view::npos || span.Start() == 0 ? 0 : lineStart + 1;
        int64_t column = 0;
        for (std::size_t i = lineStart; i < static_cast<std::size_t>(span.Start()); ++i)
            column += source[i] == u'\t' ? TabSize() : 1;
        return static_cast<int32_t>(std::min<int64_t>(column, INT32_MAX));
    }
    const syntax::ILineBreaks* lines = Context() ? Context()->LineBreaks() : nullptr;
    if (!lines || !span.IsValid())
        return 0;
    int32_t line = 0, column = 0;
    syntax::TextUtils::GetLineColumnFromPosition(*lines, span.Start(), line, column);
    return column;
}

void CommentComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    if ((token != Tokens::T_COMMENT && token != Tokens::T_DOC_COMMENT) || text.substr(0, 2) != u"/*") {
        IndentCountingComposer::ConsumeToken(token, text, span);
        return;
    }
    auto trimmed = [](std::u16string_view line) {
        std::size_t first = line.find_first_not_of(u" \t");
        return first == std::u16string_view::npos ? std::u16string_view() : line.substr(first);
    };
    bool starMode = true;
    int32_t count = 0;
    for (Lines lines(text); lines.MoveNext();)
        if (count++ > 0 && (trimmed(lines.Current()).empty() || trimmed(lines.Current()).front() != u'*')) {
            starMode = false;
            break;
        }
    int32_t start = Column();
    // A comment moving from column 8 to column 4 has a shift of -4: a line indented by 10 columns
    // lands on 6, and one indented by 2 stops at 0.
    int64_t shift = int64_t(start) - SourceColumn(span);
    rebuilt_.clear();
    count = 0;
    for (Lines lines(text); lines.MoveNext(); ++count) {
        std::u16string_view line = lines.Current();
        if (count > 0) {
            rebuilt_.append(WhiteSpace()->NewLinesString(1));
            // Blank lines get their break but no indentation.
            if (trimmed(line).empty())
                continue;
            int64_t columns = starMode ? int64_t(start) + 1 : std::max<int64_t>(0, shift + LeadingWidth(line));
            rebuilt_.append(
                WhiteSpace()->GetIndentationString(0, static_cast<int32_t>(std::min<int64_t>(columns, INT32_MAX))));
        }
        rebuilt_.append(trimmed(line));
    }
    // rebuilt_ is cleared for the next comment, so the text handed on must be a stored copy.
    IndentCountingComposer::ConsumeToken(token, texts_->Store(rebuilt_), span);
}

} // namespace quorvale::php::formatter
