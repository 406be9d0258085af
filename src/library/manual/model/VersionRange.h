// A range of PHP versions of a version text ("7.4-*", "5-7.4", "8.1").
#pragma once

#include "library/manual/model/VersionPrefix.h"

#include <string_view>

namespace quorvale::php::manual::model {

struct VersionRange {
    VersionPrefix From;
    VersionPrefix To;

    /// Split at the first "-"; without "-" both bounds are the prefix of the whole text.
    static VersionRange Parse(std::u16string_view text);

    /// True when neither bound names a version.
    bool IsAny() const { return From.Major < 0 && To.Major < 0; }

    friend bool operator==(const VersionRange&, const VersionRange&) = default;
};

} // namespace quorvale::php::manual::model
