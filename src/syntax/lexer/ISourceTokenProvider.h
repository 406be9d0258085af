// Read access to the tokens of a document.
#pragma once

#include "syntax/lexer/ISourceToken.h"

#include <memory>
#include <string>

namespace quorvale::php::syntax {

class ISourceTokenProvider {
public:
    virtual ~ISourceTokenProvider() = default;

    /// The first token with code `token` among the tokens of `span`, else `defaultToken`.
    virtual std::shared_ptr<const ISourceToken> GetTokenAt(Span span, Tokens token,
                                                           std::shared_ptr<const ISourceToken> defaultToken) = 0;
    /// The text of the token's span; `defaultText` for no token, an invalid
    /// span or a span beyond the text.
    virtual std::u16string GetTokenText(const ISourceToken* token, std::u16string defaultText) = 0;
};

} // namespace quorvale::php::syntax
