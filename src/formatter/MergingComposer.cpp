#include "formatter/MergingComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "syntax/lexer/TokensBuffer.h"

namespace quorvale::php::formatter {

using helpers::SpanUtils;
using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

MergingComposer::MergingComposer(codesense::parser::TokensBuffer* tokens, std::u16string_view source,
                                 IFormattingComposer* inner)
    : tokens_(tokens), source_(source), inner_(inner) {
    if (tokens_)
        all_ = tokens_->AllTokens();
}

void MergingComposer::FeedGap(int64_t from, int64_t to) {
    if (!tokens_ || to <= from)
        return;
    // A gap may start before the cursor only after a token the visitor
    // placed out of order; then the cursor goes back by a search.
    if (cursor_ > 0 && cursor_ <= all_.size() && all_[cursor_ - 1].Span.Start() >= from)
        cursor_ = static_cast<std::size_t>(tokens_->FindTokenIndex(static_cast<int32_t>(from)));
    while (cursor_ < all_.size() && all_[cursor_].Span.Start() < from)
        ++cursor_;
    for (; cursor_ < all_.size() && all_[cursor_].Span.Start() < to; ++cursor_) {
        const auto& token = all_[cursor_];
        switch (token.Token) {
        case Tokens::T_WHITESPACE:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
        case Tokens::T_OPEN_TAG:
        case Tokens::T_CLOSE_TAG:
        // The tree keeps only the operand of "++" or "--" on a call ("f()--",
        // an error PHP reports when it compiles): the operator is handed
        // over from here, as written, or the text would lose it.
        case Tokens::T_INC:
        case Tokens::T_DEC:
            inner_->ConsumeToken(token.Token,
                                 source_.substr(static_cast<std::size_t>(token.Span.Start()),
                                                static_cast<std::size_t>(token.Span.Length())),
                                 token.Span);
            break;
        default:
            break;
        }
    }
}

bool MergingComposer::SourceHasSemicolon(Span span) {
    if (!tokens_)
        return true;
    for (auto index = static_cast<std::size_t>(tokens_->FindTokenIndex(span.Start())); index < all_.size(); ++index) {
        const auto& token = all_[index];
        if (token.Span.End() <= span.Start())
            continue;
        if (token.Category == TokenCategory::Comment || token.Category == TokenCategory::LineComment ||
            token.Category == TokenCategory::WhiteSpace)
            continue;
        return token.Token == Tokens::T_SEMI;
    }
    return false;
}

void MergingComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    if (span.IsValid()) {
        int64_t from = last_.IsValid() ? SpanUtils::End(last_) : 0;
        if (span.Start() >= from) {
            FeedGap(from, span.Start());
            last_ = span;
        }
        // A statement closed by "?>" has no ";" in the source.
        if (token == Tokens::T_SEMI && !SourceHasSemicolon(span))
            return;
    }
    inner_->ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
