// The receiving end of the token stream.
#pragma once

#include "syntax/Tokens.h"
#include "text/Span.h"

#include <string_view>

namespace quorvale::php::formatter::visitor {

/// Every text handed over lives for the whole run: canonical texts are
/// static, source texts view the document, made-up texts sit in the run's
/// buffer. A composer that keeps a text keeps the view.
class ITokenComposer {
public:
    virtual ~ITokenComposer() = default;
    virtual void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) = 0;
};

} // namespace quorvale::php::formatter::visitor
