// The printer of a whole-document run: concatenates every text it receives.
#pragma once

#include "formatter/IFormattingComposer.h"

#include <string>

namespace quorvale::php::formatter {

class PrintingComposer : public IFormattingComposer {
public:
    /// `expectedSize` reserves the output once (the input's length is a good guess).
    explicit PrintingComposer(std::size_t expectedSize = 0) { builder_.reserve(expectedSize); }
    void ConsumeToken(syntax::Tokens, std::u16string_view text, syntax::Span) override { builder_.append(text); }
    std::u16string GetSourceCode() override { return builder_; }
    syntax::Span SourceCodeSpan() override { return syntax::Span::Invalid(); }
    /// The text without a copy; valid until the next token.
    std::u16string_view Text() const noexcept { return builder_; }

protected:
    std::u16string builder_;
};

} // namespace quorvale::php::formatter
