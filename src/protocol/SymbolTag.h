// Extra rendering hints of a symbol.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class SymbolTag : int32_t {
    Deprecated = 1,
};

} // namespace quorvale::languageserver::protocol
