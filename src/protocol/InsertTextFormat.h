// Whether an inserted text is plain or a snippet with placeholders.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class InsertTextFormat : int32_t {
    Undefined = 0,
    PlainText = 1,
    Snippet = 2,
    Default = PlainText,
};

} // namespace quorvale::languageserver::protocol
