// In a multi-line arrow function the "=>" starts a new line, followed by one space.
#pragma once

#include "formatter/WrapperComposer.h"

namespace quorvale::php::formatter {

class ArrowCompacting final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    bool arrowMoved_ = false;
    std::u16string_view heldText_;
    syntax::Span heldSpan_ = syntax::Span::Invalid();
};

} // namespace quorvale::php::formatter
