#include "library/nodes/LibraryNodeCompatibility.h"

#include "text/Version.h"

namespace quorvale::php::library {

const LibraryNodeCompatibility& LibraryNodeCompatibility::Empty() noexcept {
    static const LibraryNodeCompatibility instance(VersionRange{}, VersionPrefix{});
    return instance;
}

std::optional<LibraryNodeCompatibility>
LibraryNodeCompatibility::TryCreate(const manual::model::CompatibilityInfo* info,
                                    const LibraryNodeCompatibility* fallback) {
    if (!info || !info->HasValue())
        return fallback ? std::optional<LibraryNodeCompatibility>(*fallback) : std::nullopt;
    VersionRange range = info->AvailableVersionRange ? VersionRange::Parse(*info->AvailableVersionRange)
                         : fallback                  ? fallback->range_
                                                     : VersionRange{};
    VersionPrefix deprecated = info->DeprecatedFrom ? VersionPrefix::Parse(*info->DeprecatedFrom)
                               : fallback           ? fallback->deprecatedFrom_
                                                    : VersionPrefix{};
    return TryCreate(range, deprecated);
}

std::optional<LibraryNodeCompatibility> LibraryNodeCompatibility::TryCreate(VersionRange range,
                                                                            VersionPrefix deprecatedFrom) {
    if (range.IsAny() && deprecatedFrom.Major < 0)
        return std::nullopt;
    return LibraryNodeCompatibility(range, deprecatedFrom);
}

std::u16string LibraryNodeCompatibility::ToVersionText(const VersionPrefix& prefix) {
    if (prefix.Major < 0)
        return {};
    text::Version version;
    version.Major = prefix.Major;
    version.Minor = prefix.Minor < 0 ? 0 : prefix.Minor;
    return version.ToString();
}

bool LibraryNodeCompatibilityExtensions::IsDeprecatedInVersion(const LibraryNodeCompatibility* compatibility,
                                                               int32_t major, int32_t minor) {
    if (!compatibility || compatibility->DeprecatedFrom().Major < 0)
        return false;
    return compatibility->DeprecatedFrom().CompareTo(major, minor) <= 0;
}

} // namespace quorvale::php::library
