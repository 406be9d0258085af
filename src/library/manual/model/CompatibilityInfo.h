// Availability and deprecation of a manual entry by PHP version.
#pragma once

#include <optional>
#include <string>

namespace quorvale::php::manual::model {

struct CompatibilityInfo {
    /// "a": the PHP versions in which the entry exists, as a version range.
    std::optional<std::u16string> AvailableVersionRange;
    /// "d": the version prefix from which the entry is deprecated.
    std::optional<std::u16string> DeprecatedFrom;
    /// "m": explanation of the deprecation or of the replacement to use.
    std::optional<std::u16string> Message;

    /// True when at least one of the three texts is present and not empty.
    bool HasValue() const {
        return (AvailableVersionRange && !AvailableVersionRange->empty()) ||
               (DeprecatedFrom && !DeprecatedFrom->empty()) || (Message && !Message->empty());
    }

    friend bool operator==(const CompatibilityInfo&, const CompatibilityInfo&) = default;
};

} // namespace quorvale::php::manual::model
