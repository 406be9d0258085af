// Joins a run of adjacent tokens of one code into a single token.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/helpers/RunTextBuffer.h"

#include <string>

namespace quorvale::php::formatter {

class TokenCompactingComposer final : public WrapperComposer {
public:
    TokenCompactingComposer(syntax::Tokens code, visitor::TreeContext* context, IFormattingComposer* inner,
                            IWhiteSpaceService* whiteSpace, helpers::RunTextBuffer* texts)
        : WrapperComposer(context, inner, whiteSpace), code_(code), texts_(texts) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    syntax::Tokens code_;
    helpers::RunTextBuffer* texts_;
    /// The run so far: a view while it is one token (or adjacent source
    /// texts), copied into the run's buffer only when pieces do not touch.
    std::u16string_view text_;
    syntax::Span span_ = syntax::Span::Invalid();
};

} // namespace quorvale::php::formatter
