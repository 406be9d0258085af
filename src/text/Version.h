// A version number: major.minor[.build[.revision]], absent parts -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::text {

struct Version {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = -1;
    int32_t Revision = -1;

    /// Two to four dot-separated non-negative 32-bit numbers, nothing else
    /// (blanks around the whole text allowed).
    static std::optional<Version> TryParse(std::u16string_view text);
    /// "8.4.0": only the parts that are present.
    std::u16string ToString() const;

    friend bool operator==(const Version&, const Version&) = default;
};

} // namespace quorvale::text
