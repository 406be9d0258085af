// A class header and a closure header stay on one line.
#pragma once

#include "formatter/WrapperComposer.h"

namespace quorvale::php::formatter {

class HeadersCompactingComposer final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    bool inHeader_ = false;
};

} // namespace quorvale::php::formatter
