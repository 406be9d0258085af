// The outermost composer: feeds the source's own white space, comments and
// tags into the stream, between the tokens the visitor hands over, and the
// "++" and "--" that the tree leaves out beside a call.
#pragma once

#include "formatter/IFormattingComposer.h"
#include "syntax/lexer/TokenInfo.h"

#include <span>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::formatter {

class MergingComposer final : public IFormattingComposer {
public:
    /// Without a buffer the gaps are empty. `source` is the buffer's text.
    MergingComposer(codesense::parser::TokensBuffer* tokens, std::u16string_view source, IFormattingComposer* inner);

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;
    std::u16string GetSourceCode() override { return inner_->GetSourceCode(); }
    syntax::Span SourceCodeSpan() override { return inner_->SourceCodeSpan(); }

private:
    void FeedGap(int64_t from, int64_t to);
    bool SourceHasSemicolon(syntax::Span span);

    codesense::parser::TokensBuffer* tokens_;
    /// The whole buffer, lexed once; gaps come in source order, so a cursor
    /// walks it once per run.
    std::span<const codesense::parser::TokenInfo> all_;
    std::size_t cursor_ = 0;
    std::u16string_view source_;
    IFormattingComposer* inner_;
    syntax::Span last_ = syntax::Span::Invalid();
};

} // namespace quorvale::php::formatter
