// The process-wide switches of the composer references.
#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

namespace quorvale::php::nodes::project {

class ComposerReferencesSetup {
public:
    ComposerReferencesSetup() = delete;

    /// Whether the remote package-stub cache service is asked about packages
    /// missing from the local cache. On at start; the editor's setting turns
    /// it on and off, a forced composer refresh turns it off.
    static bool OnlineCacheEnabled() noexcept { return onlineCacheEnabled_.load(std::memory_order_acquire); }
    static void SetOnlineCacheEnabled(bool value) noexcept {
        onlineCacheEnabled_.store(value, std::memory_order_release);
    }

    // Timings of the background indexing of installed packages; settable so
    // that tests need not wait for minutes.
    using Duration = std::chrono::milliseconds;
    /// Quiet time after the last vendor-file change before background work
    /// starts or goes on (2 s).
    static Duration Cooldown() noexcept { return Duration(cooldown_.load(std::memory_order_acquire)); }
    static void SetCooldown(Duration value) noexcept { cooldown_.store(value.count(), std::memory_order_release); }
    /// Quiet time after the last file a package read before its stub is
    /// written (60 s).
    static Duration Settle() noexcept { return Duration(settle_.load(std::memory_order_acquire)); }
    static void SetSettle(Duration value) noexcept { settle_.store(value.count(), std::memory_order_release); }
    /// How often the cool-down is tested (100 ms).
    static Duration CooldownPoll() noexcept { return Duration(cooldownPoll_.load(std::memory_order_acquire)); }
    static void SetCooldownPoll(Duration value) noexcept {
        cooldownPoll_.store(value.count(), std::memory_order_release);
    }
    /// How often the settle condition is tested (5 s).
    static Duration SettlePoll() noexcept { return Duration(settlePoll_.load(std::memory_order_acquire)); }
    static void SetSettlePoll(Duration value) noexcept { settlePoll_.store(value.count(), std::memory_order_release); }
    /// Versions that are never cached, compared exactly.
    static bool IsNonCacheableVersion(std::u16string_view version) noexcept {
        for (std::u16string_view v : {u"dev", u"dev-development", u"dev-main", u"dev-master", u"main", u"master"})
            if (v == version)
                return true;
        return false;
    }

private:
    static inline std::atomic<bool> onlineCacheEnabled_{true};
    static inline std::atomic<Duration::rep> cooldown_{2000};
    static inline std::atomic<Duration::rep> settle_{60000};
    static inline std::atomic<Duration::rep> cooldownPoll_{100};
    static inline std::atomic<Duration::rep> settlePoll_{5000};
};

} // namespace quorvale::php::nodes::project
