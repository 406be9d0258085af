// The kind of a use alias.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

enum class AliasKind : int32_t {
    Type = 0, // classes, interfaces, traits, enums and namespaces
    Function = 1,
    Constant = 2,
};

} // namespace quorvale::php::syntax
