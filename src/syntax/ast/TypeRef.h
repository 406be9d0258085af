// The base of type references.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/ast/LangElement.h"

#include <optional>
#include <string>

namespace quorvale::php::syntax::ast {

class TypeRef : public LangElement {
public:
    TypeRef() = default;

    /// The one class or type name the reference denotes, or none.
    virtual std::optional<syntax::QualifiedName> QualifiedName() const = 0;
    virtual std::u16string ToString() const = 0;
};

} // namespace quorvale::php::syntax::ast
