#include "parser/LexerTokenProvider.h"

#include "syntax/FatalErrors.h"
#include "syntax/Strings.h"

#include <variant>

namespace quorvale::php::syntax {

LexerTokenProvider::LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors,
                                       ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock>* docBlockFactory,
                                       ast::NodeArena* strings, int32_t positionShift, LexicalStates initialState)
    : errors_(errors), docBlockFactory_(docBlockFactory), strings_(strings),
      lexer_(
          source, {}, errors, features,
          [this](Span span, text::SharedString text) -> LexerDocBlock {
              if (docBlockFactory_) {
                  // The factory owns the block; the lexer's handle does not.
                  currentDocBlock_ = docBlockFactory_->CreateDocBlock(span, text.View());
                  return LexerDocBlock(LexerDocBlock(), currentDocBlock_);
              }
              docBlocks_.push_back(std::make_shared<PHPDocBlock>(span, text.View()));
              currentDocBlock_ = docBlocks_.back().get();
              return docBlocks_.back();
          },
          positionShift, initialState) {}

const std::u16string* LexerTokenProvider::Intern(std::u16string_view text) const {
    if (strings_)
        return strings_->New<std::u16string>(text);
    return &ownStrings_.emplace_back(text);
}

SemanticValueType LexerTokenProvider::TokenValue() const {
    const LexerTokenValue& value = lexer_.TokenValue();
    SemanticValueType cell;
    cell.SetLong(value.Scalar);
    std::visit(
        [&](const auto& reference) {
            using R = std::decay_t<decltype(reference)>;
            if constexpr (std::is_same_v<R, text::SharedString>) {
                const std::u16string* first = Intern(reference.View());
                if (!value.Object2.IsEmpty())
                    cell.SetStrings(first, Intern(value.Object2.View()));
                else
                    cell.SetObject(first);
            } else if constexpr (std::is_same_v<R, std::shared_ptr<const HereDocTokenValue>>) {
                keptValues_.push_back(reference);
                cell.SetObject(reference.get());
            } else if constexpr (std::is_same_v<R, std::shared_ptr<const ast::IStringLiteralValue>>) {
                keptValues_.push_back(reference);
                cell.SetObject(reference.get());
                cell.SetLong(StringLiteralValueKind);
            }
        },
        value.Object);
    return cell;
}

std::u16string LexerTokenProvider::QuotedTokenText(std::u16string_view text) {
    if (text.size() <= MaxQuotedTokenLength)
        return std::u16string(text);
    std::size_t length = MaxQuotedTokenLength;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length; // keep a surrogate pair whole
    std::u16string quoted(text.substr(0, length));
    quoted += u"...";
    return quoted;
}

void LexerTokenProvider::ReportError(const std::vector<std::string>* expected) {
    ReportErrorAt(expected, lexer_.TokenPosition(), lexer_.TokenTextView());
}

void LexerTokenProvider::ReportErrorAt(const std::vector<std::string>*, Span position, std::u16string_view text) {
    if (!errors_)
        return;
    std::u16string quoted = QuotedTokenText(text);
    std::u16string_view argument = quoted;
    std::u16string message = Strings::Format(Strings::unexpected_token(), std::span(&argument, 1));
    errors_->Error(position, FatalErrors::syntax_error, {std::u16string_view(message)});
}

} // namespace quorvale::php::syntax
