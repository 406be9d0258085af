// How the parts that build syntax trees ask for a string.
#pragma once

#include "text/SharedString.h"

#include <string_view>

namespace quorvale::php::syntax {

class IStringTable {
public:
    virtual ~IStringTable() = default;
    /// A string equal to `text`, shared with earlier equal requests where the
    /// implementation can.
    virtual text::SharedString GetOrAdd(std::u16string_view text) = 0;
};

} // namespace quorvale::php::syntax
