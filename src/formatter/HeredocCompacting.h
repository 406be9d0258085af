// "$a =" and a heredoc on the next line join on one line.
#pragma once

#include "formatter/WrapperComposer.h"

namespace quorvale::php::formatter {

class HeredocCompacting final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    bool insideHeredoc_ = false;
};

} // namespace quorvale::php::formatter
