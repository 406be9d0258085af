// The key of one entry of an array shape or an object shape.
#pragma once

#include "text/Hash.h"
#include "text/SharedString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace quorvale::php::nodes::typeref {

/// Keys are case-sensitive: "id" and "ID" are two entries.
class TypeRefElementKey {
public:
    TypeRefElementKey() noexcept = default;
    explicit TypeRefElementKey(text::SharedString key) noexcept : key_(std::move(key)) {}
    explicit TypeRefElementKey(std::u16string_view key) : key_(text::SharedString::Make(key)) {}

    const text::SharedString& Key() const noexcept { return key_; }
    std::u16string_view View() const noexcept { return key_.View(); }

    /// A missing key hashes like the empty one.
    int32_t GetHashCode() const noexcept { return syntax::Hash::GetFNVHashCode(key_.View()); }
    friend bool operator==(const TypeRefElementKey& a, const TypeRefElementKey& b) noexcept { return a.key_ == b.key_; }

private:
    text::SharedString key_;
};

} // namespace quorvale::php::nodes::typeref

template <>
struct std::hash<quorvale::php::nodes::typeref::TypeRefElementKey> {
    std::size_t operator()(const quorvale::php::nodes::typeref::TypeRefElementKey& key) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(key.GetHashCode()));
    }
};
