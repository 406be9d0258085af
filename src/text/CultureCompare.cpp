#include "text/CultureCompare.h"

#include "text/Unicode.h"

#include <unicode/ucol.h>

#include <algorithm>

namespace quorvale::text {

namespace {

/// One collator for the process: ICU's comparison on a const collator is
/// safe from any thread, and the collator is never closed.
const UCollator* RootCollator() noexcept {
    static const UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open("", &status);
        if (U_FAILURE(status) || !opened)
            return static_cast<UCollator*>(nullptr);
        // Secondary strength: base letters and accents count, case does not.
        ucol_setStrength(opened, UCOL_SECONDARY);
        return opened;
    }();
    return collator;
}

int32_t CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    const std::size_t count = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t x = ToUpperSimple(a[i]);
        const char16_t y = ToUpperSimple(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int32_t CompareInvariantIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    const UCollator* collator = RootCollator();
    if (!collator)
        return CompareOrdinalIgnoreCase(a, b);
    const UCollationResult result =
        ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                     reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace quorvale::text
