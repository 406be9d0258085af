// NewIndent: the continuation level of a line read from the document's tokens
// between its construct's start and the line's first token.
#pragma once

#include "formatter/ExpressionIndentComposer.h"
#include "formatter/PhpExpressionIndentAnalyzer.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::formatter {

class NewSingleExprIndentComposer final : public ExprIndentComposer {
public:
    /// Null `settings` or `tokens` are argument errors naming them.
    NewSingleExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings, int32_t tabSize,
                                codesense::parser::TokensBuffer* tokens, std::u16string_view text);

    /// Sees every level the analyser gives, with the line function it read
    /// with (the tests compare it with a plain reading).
    using Observer =
        std::function<void(const PhpExpressionIndentAnalyzer::LineOf&, int32_t start, int32_t position, int32_t level)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

protected:
    void IndentExprLine(syntax::Tokens token, syntax::Span expression, syntax::Span tokenSpan) override;

private:
    PhpExpressionIndentAnalyzer& AnalyzerFor(syntax::Span construct, int32_t position);

    codesense::parser::TokensBuffer* tokens_;
    std::u16string_view text_;
    struct Open {
        syntax::Span Construct;
        std::unique_ptr<PhpExpressionIndentAnalyzer> Analyzer;
    };
    /// The constructs read so far that may still have lines, outermost first.
    std::vector<Open> open_;
    PhpExpressionIndentAnalyzer::LineOf lineOf_;
    Observer observer_;
};

} // namespace quorvale::php::formatter
