// The string hash of the interning tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {

class Hash {
public:
    /// FNV-1a over UTF-16 code units (each unit's whole 16-bit value is mixed
    /// in at once); the empty text hashes to the offset basis.
    static constexpr int32_t GetFNVHashCode(std::u16string_view text) noexcept {
        uint32_t hash = 2166136261u;
        for (char16_t c : text)
            hash = (hash ^ c) * 16777619u;
        return static_cast<int32_t>(hash);
    }
};

} // namespace quorvale::php::syntax
