#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class TextDocumentSyncKind : int32_t {
    None = 0,
    Full = 1,
    Incremental = 2,
};

} // namespace quorvale::languageserver::protocol
