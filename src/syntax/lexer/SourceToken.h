// The plain source-token record.
#pragma once

#include "syntax/lexer/ISourceToken.h"

namespace quorvale::php::syntax {

// Keeps its own copy of a token's fields, set once by the constructor and read through getters, so
// a record stays readable after the buffer it was taken from has changed.
class SourceToken final : public ISourceToken {
public:
    /// A negative line means "no line"; a category of -1 means "no category".
    SourceToken(Tokens token, syntax::Span span, int32_t line = -1, int32_t category = -1) noexcept
        : token_(token), span_(span), line_(line >= 0 ? std::optional<int32_t>(line) : std::nullopt),
          category_(category != -1 ? std::optional<TokenCategory>(static_cast<TokenCategory>(category))
                                   : std::nullopt) {}

    Tokens Token() const override { return token_; }
    syntax::Span Span() const override { return span_; }
    std::optional<int32_t> Line() const override { return line_; }
    std::optional<TokenCategory> Category() const override { return category_; }

private:
    Tokens token_;
    syntax::Span span_;
    std::optional<int32_t> line_;
    std::optional<TokenCategory> category_;
};

} // namespace quorvale::php::syntax
