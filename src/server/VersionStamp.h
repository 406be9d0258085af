// When a document's text was taken and its version: texts are ordered by the
// time, then by the version. The time comes from the monotonic clock, so a
// wall clock stepped back never makes a newer edit look older.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>

namespace quorvale::php::languageserver {

struct VersionStamp {
    using Clock = std::chrono::steady_clock;

    Clock::time_point Time{};
    int32_t Version = 0;

    static VersionStamp Now(int32_t version) { return VersionStamp{Clock::now(), version}; }

    /// Negative, zero or positive: by time, then this version minus the other.
    int64_t CompareTo(const VersionStamp& other) const noexcept {
        if (Time != other.Time)
            return Time < other.Time ? -1 : 1;
        return static_cast<int64_t>(Version) - other.Version;
    }
    friend bool operator==(const VersionStamp&, const VersionStamp&) = default;
    friend auto operator<=>(const VersionStamp& a, const VersionStamp& b) noexcept { return a.CompareTo(b) <=> 0; }
    std::size_t Hash() const noexcept {
        auto ticks = static_cast<uint64_t>(Time.time_since_epoch().count());
        return static_cast<std::size_t>(static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32) ^
                                        static_cast<uint32_t>(Version));
    }
};

} // namespace quorvale::php::languageserver
