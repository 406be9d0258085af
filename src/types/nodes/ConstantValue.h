// The compile-time value of a constant: null, an integer, a double, a boolean
// or a string.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorvale::php::nodes::tables {

/// `std::monostate` stands for PHP's null.
using ConstantValue = std::variant<std::monostate, int64_t, double, bool, std::u16string>;

} // namespace quorvale::php::nodes::tables
