// One recorded token of a type expression: its kind and where it stands.
#pragma once

#include "phpdoc/TypeNameToken.h"
#include "text/Span.h"

namespace quorvale::php::doccomments {

struct TypeNameTokenRef {
    TypeNameToken Token = TypeNameToken::Eof;
    syntax::Span TokenSpan{};

    friend bool operator==(const TypeNameTokenRef&, const TypeNameTokenRef&) = default;
};

} // namespace quorvale::php::doccomments
