// The key of a class node's member cache.
#pragma once

#include "syntax/Name.h"
#include "text/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {

/// A member name, an integer (-1 for every lookup of the class graph) and a
/// kind. Constants (kind 1) and kind 2 compare their names ordinally, as PHP
/// does for class constants; every other kind (the method kinds) ignores case.
struct CacheKey {
    std::u16string Name;
    int32_t Index = -1;
    uint8_t Kind = 0;
};

/// A key to look up without copying the name; the hash is computed once by
/// the caller (a `Name` carries its own).
struct CacheKeyView {
    std::u16string_view Name;
    int32_t Index = -1;
    uint8_t Kind = 0;
    std::size_t Hash = 0;

    static constexpr bool IsOrdinal(uint8_t kind) noexcept { return kind == 1 || kind == 2; }

    static std::size_t HashOf(std::u16string_view name, int32_t index, uint8_t kind) noexcept {
        if (IsOrdinal(kind))
            return std::hash<std::u16string_view>()(name);
        return HashOfCaseless(syntax::Name::HashIgnoringCase(name), index, kind);
    }
    static std::size_t HashOfCaseless(int32_t caselessHash, int32_t index, uint8_t kind) noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>((kind + index) ^ caselessHash));
    }
};

struct CacheKeyHash {
    using is_transparent = void;
    std::size_t operator()(const CacheKey& key) const noexcept {
        return CacheKeyView::HashOf(key.Name, key.Index, key.Kind);
    }
    std::size_t operator()(const CacheKeyView& key) const noexcept { return key.Hash; }
};

struct CacheKeyEqual {
    using is_transparent = void;
    static bool Same(std::u16string_view a, int32_t ai, uint8_t ak, std::u16string_view b, int32_t bi,
                     uint8_t bk) noexcept {
        if (ai != bi || ak != bk)
            return false;
        return CacheKeyView::IsOrdinal(ak) ? a == b : text::EqualsIgnoreCase(a, b);
    }
    bool operator()(const CacheKey& a, const CacheKey& b) const noexcept {
        return Same(a.Name, a.Index, a.Kind, b.Name, b.Index, b.Kind);
    }
    bool operator()(const CacheKeyView& a, const CacheKey& b) const noexcept {
        return Same(a.Name, a.Index, a.Kind, b.Name, b.Index, b.Kind);
    }
    bool operator()(const CacheKey& a, const CacheKeyView& b) const noexcept {
        return Same(a.Name, a.Index, a.Kind, b.Name, b.Index, b.Kind);
    }
};

} // namespace quorvale::php::controlflow
