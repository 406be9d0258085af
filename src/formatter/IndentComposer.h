// The indentation of every line: PHP by block level, inline HTML by the level
// of the PHP blocks around it, heredoc bodies shifted with their code.
#pragma once

#include "blade/SimpleHtmlScaner.h"
#include "formatter/IndentCountingComposer.h"
#include "formatter/helpers/JsBacktickProcessor.h"
#include "formatter/helpers/RunTextBuffer.h"
#include "formatter/settings/IFormatSettings.h"

#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::syntax::ast {
class IfStmt;
}

namespace quorvale::php::formatter {

/// Replaces the white space at the start of each line with the level the
/// tree context calls for and keeps the source's line breaks; white space
/// inside a line is left to the spacing composers.
class IndentComposer final : public IndentCountingComposer {
public:
    /// A null `settings` is an argument error naming "settings".
    IndentComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                   settings::IFormatSettings* settings, int32_t tabSize, syntax::Span selection,
                   codesense::parser::TokensBuffer* tokens, std::u16string_view sourceText,
                   helpers::RunTextBuffer* texts);

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// The level a token's line gets: the block depth, less chained ifs and
    /// braced case bodies, plus one for a comment in a body and for braces
    /// with IndentBraces.
    int32_t CountIndentLevel(syntax::Tokens token, syntax::Span span) const;

private:
    void UpdateIfChain(syntax::Tokens token);
    void IndentLine(syntax::Tokens token, syntax::Span span);
    void FlushPending();
    void ConsumeOpenTag(syntax::Tokens token, std::u16string_view text, syntax::Span span);
    void ConsumeInlineHtml(std::u16string_view text, syntax::Span span);
    /// `levelWidth`: the columns of the HTML level.
    std::u16string_view IndentHTML(std::u16string_view text, int32_t levelWidth, bool firstStartsLine);
    /// Runs the HTML scanner over [start, end) of `text`, and the JavaScript
    /// scanner over what lies in a script element.
    void AdvanceScanners(std::u16string_view text, std::size_t start, std::size_t end);
    bool CanIndentInHTML() const noexcept;
    void StartHeredoc(syntax::Span span);
    std::u16string_view IndentHeredoc(std::u16string_view text, bool startsALine);
    bool InHeredoc() const;
    bool InSelection(syntax::Span span) const noexcept;
    /// The output stands at the start of a line.
    bool AfterLineBreak() const noexcept;
    bool IsLineBreakNext(syntax::Span span) const noexcept;
    std::u16string_view Indentation(int32_t level);
    /// The indentation string of so many columns, made once each.
    std::u16string_view Columns(int32_t columns);

    settings::IFormatSettings* settings_;
    codesense::parser::TokensBuffer* tokens_;
    std::u16string_view sourceText_;
    helpers::RunTextBuffer* texts_;
    syntax::Span selection_;
    bool indentHtml_;
    bool indentHeredoc_;
    bool indentBraces_;

    /// The line breaks held since the last other token, spaces and tabs removed.
    std::u16string pending_;
    std::vector<const syntax::ast::IfStmt*> ifChain_;
    blade::SimpleHtmlScaner html_;
    helpers::JsBacktickProcessor js_;
    /// Nesting of pre and textarea elements, whose lines keep their white space.
    int32_t preformatted_ = 0;
    bool lastHtmlLineBlank_ = false;
    bool lastHtmlLineStarts_ = false;
    /// The columns of white space a blank last HTML line holds at its start.
    int32_t lastHtmlLineWidth_ = 0;
    int32_t htmlLevel_ = 0;
    bool baseTaken_ = false;
    int32_t baseLevel_ = 0;
    int32_t heredocClosingIndent_ = 0;
    int32_t heredocShift_ = 0;
    std::u16string_view heredocPrefix_;
    std::vector<std::u16string_view> heredocs_;
    struct HtmlLine {
        std::size_t Start = 0, End = 0, Next = 0;
        int32_t Width = 0;
        bool Free = false, StartsLine = false, Blank = false;
    };
    std::vector<HtmlLine> lines_;
    std::u16string built_;
    std::vector<std::u16string_view> levels_;
    std::vector<std::u16string_view> columns_;
};

} // namespace quorvale::php::formatter
