// Continuation indentation: the second and later lines of a statement, a
// declaration header or an attribute group get indentation on top of the
// line indentation.
#pragma once

#include "formatter/IndentCountingComposer.h"
#include "formatter/settings/IFormatSettings.h"

#include <vector>

namespace quorvale::php::formatter {

/// Keeps, per output line, the span of source positions its tokens cover, so
/// that a source position can be turned into the output line it went to.
class ExprIndentComposer : public IndentCountingComposer {
public:
    ExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                       int32_t tabSize)
        : IndentCountingComposer(context, inner, whiteSpace, tabSize) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// The output line of a source position: the last line whose tokens start
    /// at or before it; before every line, its line in the source.
    int32_t GetLineFromPosition(int64_t position) const;

protected:
    /// Called for the first token of an output line that lies inside a
    /// multi-line construct, after the line indentation was written.
    virtual void IndentExprLine(syntax::Tokens token, syntax::Span expression, syntax::Span tokenSpan) = 0;
    /// Passes white space without a span, when there is any.
    void PrintIndent(std::u16string_view indent);
    /// The block insides within the construct that the line indentation
    /// counted already: a match's arms, a trait use's adaptations and, when
    /// asked, a property's hooks.
    int32_t BlockInsidesWithin(syntax::Span construct, bool propertyHooks) const;
    /// Keep the output column of every token, for `OutputColumn`.
    void RecordColumns() noexcept { recordColumns_ = true; }
    /// The output column a token starting at `position` was written at (a tab
    /// as TabSize columns); -1 when none was recorded.
    int32_t OutputColumn(int32_t position) const;
    /// Whether output line `line` starts with ")", "]" or "}".
    bool LineStartsWithClose(int32_t line) const noexcept;

private:
    struct LineSpan {
        int64_t Start;
        int64_t End;
        bool StartsWithClose = false;
    };
    struct TokenColumn {
        int32_t Position;
        int32_t Column;
    };
    void Advance(std::u16string_view text) noexcept;
    void ExpandLines(int32_t line, int64_t position);
    /// The statement, header or attribute group around the token.
    bool FindConstruct(syntax::Span token, syntax::Span& construct) const;

    std::vector<LineSpan> lines_;
    bool recordColumns_ = false;
    int64_t column_ = 0;
    std::vector<TokenColumn> columns_;
};

/// Leave: a continuation line keeps the columns it stood right of its
/// construct's first character in the source.
class OriginalExprIndentComposer final : public ExprIndentComposer {
public:
    /// A null `settings` is an argument error naming "settings".
    OriginalExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                               IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings, int32_t tabSize,
                               std::u16string_view text);

protected:
    void IndentExprLine(syntax::Tokens token, syntax::Span expression, syntax::Span tokenSpan) override;

private:
    /// The width of the source line up to `position`, a tab as TabSize columns.
    int32_t SourceColumn(const syntax::ILineBreaks& lines, int32_t position, int32_t& line) const;

    std::u16string_view text_;
};

} // namespace quorvale::php::formatter
