// Orders two compile-time values as PHP 8's loose comparison (`<=>`) does.
#pragma once

#include "types/nodes/ConstantValue.h"

#include <cstdint>

namespace quorvale::php::controlflow::analysis {

class PhpValueComparer {
public:
    PhpValueComparer() = delete;

    /// Negative, 0 or positive. Null and booleans compare as booleans with
    /// anything but a string (null with a string compares as ""); numbers
    /// compare numerically, also with numeric strings; other strings compare
    /// as text, a number then written as its decimal text.
    static int32_t Compare(const nodes::tables::ConstantValue& a, const nodes::tables::ConstantValue& b);
};

} // namespace quorvale::php::controlflow::analysis
