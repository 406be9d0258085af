// Argument checks shared by the node constructors.
#pragma once

#include "text/Exceptions.h"

namespace quorvale::php::syntax::ast {

/// `value`, or an argument-null error naming `paramName` when it is null.
template <class T>
T* NotNull(T* value, const char* paramName) {
    if (!value)
        throw ArgumentNullException(paramName);
    return value;
}

} // namespace quorvale::php::syntax::ast
