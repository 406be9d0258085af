// Signed 32-bit integers written as decimal text in command arguments and
// position texts: surrounding white space and a leading sign are allowed.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::languageserver::protocol {

enum class Int32TextResult { Ok, NotANumber, Overflow };

Int32TextResult ParseInt32Text(std::u16string_view text, int32_t& value) noexcept;

} // namespace quorvale::languageserver::protocol
