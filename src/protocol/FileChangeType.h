// What happened to a watched file.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class FileChangeType : int32_t {
    Created = 1,
    Changed = 2,
    Deleted = 3,
};

} // namespace quorvale::languageserver::protocol
