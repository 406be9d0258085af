// The text of a PHPDoc type as written, before any mask exists.
#pragma once

#include "text/SharedString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvale::php::nodes::typeref {

/// Compared ignoring case (simple, culture-free case mapping); a missing text
/// reads as "".
class TypeSpec {
public:
    TypeSpec() noexcept = default;
    explicit TypeSpec(text::SharedString text) noexcept : text_(std::move(text)) {}
    explicit TypeSpec(std::u16string_view text) : text_(text::SharedString::Make(text)) {}

    std::u16string_view Text() const noexcept { return text_.View(); }
    const text::SharedString& SharedText() const noexcept { return text_; }
    bool IsEmpty() const noexcept { return text_.IsEmpty(); }
    std::u16string ToString() const { return std::u16string(Text()); }

    int32_t GetHashCode() const noexcept;
    friend bool operator==(const TypeSpec& a, const TypeSpec& b) noexcept;

private:
    text::SharedString text_;
};

} // namespace quorvale::php::nodes::typeref

template <>
struct std::hash<quorvale::php::nodes::typeref::TypeSpec> {
    std::size_t operator()(const quorvale::php::nodes::typeref::TypeSpec& nameSpec) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(nameSpec.GetHashCode()));
    }
};
