// A token handed to consumers that work with tokens as objects.
#pragma once

#include "syntax/TokenCategory.h"
#include "syntax/Tokens.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>

namespace quorvale::php::syntax {

class ISourceToken {
public:
    virtual ~ISourceToken() = default;
    virtual Tokens Token() const = 0;
    virtual syntax::Span Span() const = 0;
    /// The line the token was lexed on, when known.
    virtual std::optional<int32_t> Line() const = 0;
    virtual std::optional<TokenCategory> Category() const = 0;
};

} // namespace quorvale::php::syntax
