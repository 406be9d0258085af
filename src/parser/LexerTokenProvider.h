// The lexer as a token provider of the parser, with the doc blocks it made.
#pragma once

#include "parser/ITokenProvider.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/SemanticValueType.h"
#include "syntax/lexer/Lexer.h"
#include "text/Span.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// Owns its lexer so that every doc block the lexer makes is a `PHPDocBlock`
/// and stays alive for the whole parse (the lexer itself keeps only the last).
class LexerTokenProvider final : public ITokenProvider<SemanticValueType, Span> {
public:
    /// `source` must outlive the provider.
    LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors = nullptr);

    int32_t GetNextToken() override { return static_cast<int32_t>(lexer_.GetNextToken()); }
    /// The value cell of the current token. Token values are not converted
    /// into cells here; the cell stays empty.
    SemanticValueType TokenValue() const override { return {}; }
    Span TokenPosition() const override { return lexer_.TokenPosition(); }
    std::u16string_view TokenTextMemory() const override { return lexer_.TokenTextView(); }
    PHPDocBlock* CurrentDocBlock() const override { return docBlocks_.empty() ? nullptr : docBlocks_.back().get(); }
    /// Reports the syntax error ("unexpected token '...'") at the current token.
    void ReportError(const std::vector<std::string>*) override { lexer_.ReportError(); }
    /// The same report at the given token, through the lexer's error sink.
    void ReportErrorAt(const std::vector<std::string>* expected, Span position, std::u16string_view text) override;

    Lexer& GetLexer() noexcept { return lexer_; }

private:
    IErrorSink<Span>* errors_;
    std::vector<std::shared_ptr<PHPDocBlock>> docBlocks_;
    Lexer lexer_;
};

} // namespace quorvale::php::syntax
