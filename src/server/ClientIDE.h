// The editor named by the "ide" command-line option.
#pragma once

#include <cstdint>

namespace quorvale::php::languageserver {

enum class ClientIDE : int32_t {
    Unknown = 0,
    VSCode = 1,
    Zed = 2,
};

} // namespace quorvale::php::languageserver
