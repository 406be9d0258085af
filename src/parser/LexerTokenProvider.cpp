#include "parser/LexerTokenProvider.h"

#include "syntax/FatalErrors.h"
#include "syntax/Strings.h"

namespace quorvale::php::syntax {

LexerTokenProvider::LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors)
    : errors_(errors),
      lexer_(source, {}, errors, features, [this](Span span, text::SharedString text) -> LexerDocBlock {
          docBlocks_.push_back(std::make_shared<PHPDocBlock>(span, text.View()));
          return docBlocks_.back();
      }) {}

void LexerTokenProvider::ReportErrorAt(const std::vector<std::string>*, Span position, std::u16string_view text) {
    if (!errors_)
        return;
    std::u16string message = Strings::Format(Strings::unexpected_token(), std::span(&text, 1));
    errors_->Error(position, FatalErrors::syntax_error, {std::u16string_view(message)});
}

} // namespace quorvale::php::syntax
