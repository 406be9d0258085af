// What an inlay hint shows.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class InlayHintKind : int32_t {
    Type = 1,
    Parameter = 2,
};

} // namespace quorvale::languageserver::protocol
