// The base of statements and declarations.
#pragma once

#include "syntax/ast/LangElement.h"

namespace quorvale::php::syntax::ast {

class Statement : public LangElementEntireSpan {
public:
    using LangElementEntireSpan::LangElementEntireSpan;

    using LangElement::AsStatement;
    Statement* AsStatement() noexcept final { return this; }
};

} // namespace quorvale::php::syntax::ast
