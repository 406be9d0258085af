// How a routine ends, computed once and cached by the routine node.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::nodes {

enum class NoReturnFlags : uint8_t {
    None = 0,
    /// The other bits have been computed.
    Initialized = 1,
    /// The doc block carries a throws tag.
    Throws = 2,
    /// Analysis saw the routine end the program.
    ExitsProgram = 4,
    /// Never returns, and no override can change that.
    NeverReturnsHard = 8,
    /// The doc block says it never returns, but an override may return.
    NeverReturnsSoft = 16,
    NeverReturnsMask = 28,
    Mask = 31,
};
QV_ENUM_FLAGS(NoReturnFlags)

} // namespace quorvale::php::nodes
