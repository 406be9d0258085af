// Texts compared the way people sort them rather than by code unit: ICU's
// root collation, which stands for the invariant culture. Punctuation such
// as "_" sorts before digits and digits before letters.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::text {

/// Negative, zero or positive as `a` sorts before, with or after `b` in the
/// root collation, case ignored (accents still count). Falls back to an
/// ordinal comparison of upper-cased units when ICU has no collator.
int32_t CompareInvariantIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;

} // namespace quorvale::text
