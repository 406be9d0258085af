// The words that end or continue an alternative-syntax block start their line.
#pragma once

#include "formatter/WrapperComposer.h"

namespace quorvale::php::formatter {

class ControlflowNewLineComposer final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    bool afterOpenTag_ = false;
};

} // namespace quorvale::php::formatter
