// The PHP versions in which a built-in declaration exists, and the version
// from which it is deprecated.
#pragma once

#include "library/manual/model/CompatibilityInfo.h"
#include "library/manual/model/VersionRange.h"

#include <optional>
#include <string>

namespace quorvale::php::library {

class LibraryNodeCompatibility {
public:
    using VersionPrefix = manual::model::VersionPrefix;
    using VersionRange = manual::model::VersionRange;

    LibraryNodeCompatibility(VersionRange range, VersionPrefix deprecatedFrom) noexcept
        : range_(range), deprecatedFrom_(deprecatedFrom) {}

    /// The one instance that stands for no restriction.
    static const LibraryNodeCompatibility& Empty() noexcept;

    const VersionRange& Range() const noexcept { return range_; }
    const VersionPrefix& DeprecatedFrom() const noexcept { return deprecatedFrom_; }

    /// The compatibility of `info`, the parts it lacks taken from `fallback`;
    /// `fallback` itself for an info without a value; none when nothing is
    /// restricted.
    static std::optional<LibraryNodeCompatibility> TryCreate(const manual::model::CompatibilityInfo* info,
                                                             const LibraryNodeCompatibility* fallback);
    static std::optional<LibraryNodeCompatibility> TryCreate(VersionRange range, VersionPrefix deprecatedFrom);

    /// "major.minor" of a prefix (a missing minor is 0); empty for an
    /// unspecified prefix.
    static std::u16string ToVersionText(const VersionPrefix& prefix);

private:
    VersionRange range_;
    VersionPrefix deprecatedFrom_;
};

struct LibraryNodeCompatibilityExtensions {
    /// Deprecated from a version at or below (major, minor).
    static bool IsDeprecatedInVersion(const LibraryNodeCompatibility* compatibility, int32_t major, int32_t minor);
};

} // namespace quorvale::php::library
