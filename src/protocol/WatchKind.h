// Which changes a file watcher reports (a bit set).
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class WatchKind : int32_t {
    Create = 1,
    Change = 2,
    Delete = 4,
    All = 7,
};

} // namespace quorvale::languageserver::protocol
