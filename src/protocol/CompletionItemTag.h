// Extra rendering hints of a completion item.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class CompletionItemTag : int32_t {
    Deprecated = 1,
};

} // namespace quorvale::languageserver::protocol
