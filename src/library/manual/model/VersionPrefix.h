// A PHP version prefix of a version text: a major and an optional minor version.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::manual::model {

struct VersionPrefix {
    /// -1 when unspecified.
    std::int32_t Major = -1;
    /// -1 when unspecified.
    std::int32_t Minor = -1;

    /// Leading digits, then "." and digits; anything after is ignored. Empty text, text that
    /// starts with "*" or does not start with a digit (an extension's own version) names no version.
    static VersionPrefix Parse(std::u16string_view text);

    /// This prefix minus the version (majors first, then minors); a side
    /// that names no major (or, for equal majors, no minor) compares equal.
    std::int32_t CompareTo(std::int32_t major, std::int32_t minor) const;

    bool IsUnspecified() const { return Major < 0; }

    friend bool operator==(const VersionPrefix&, const VersionPrefix&) = default;
};

} // namespace quorvale::php::manual::model
