// One entry of the process-wide cache of parsed patterns, and its key.
#pragma once

#include "pcre/RegexOptions.h"
#include "pcre/RegexTree.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ferntide::library::regularexpressions {

struct CachedCodeEntryKey {
    std::u16string Pattern;
    RegexOptions Options;

    bool operator==(const CachedCodeEntryKey& other) const {
        return Options == other.Options && Pattern == other.Pattern;
    }
};

struct CachedCodeEntryKeyHash {
    size_t operator()(const CachedCodeEntryKey& key) const noexcept {
        return std::hash<std::u16string>{}(key.Pattern) ^ (static_cast<size_t>(key.Options) * 0x9E3779B97F4A7C15ULL);
    }
};

struct CachedCodeEntry {
    explicit CachedCodeEntry(std::shared_ptr<const RegexTree> tree, std::uint32_t age)
        : Tree(std::move(tree)), Age(age) {}

    std::shared_ptr<const RegexTree> Tree;
    /// Written under the read lock by concurrent lookups, hence atomic.
    std::atomic<std::uint32_t> Age;
};

} // namespace ferntide::library::regularexpressions
