// Formatted text for the editor: "markdown" or "plaintext".
#pragma once

#include "support/JsonMember.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::languageserver::protocol {

struct MarkupContent {
    std::optional<std::u16string> Kind;
    std::optional<std::u16string> Value;

    friend bool operator==(const MarkupContent& a, const MarkupContent& b) = default;
    /// Combines the kind and the value.
    std::size_t Hash() const noexcept {
        auto of = [](const std::optional<std::u16string>& text) {
            return text ? std::hash<std::u16string>()(*text) : std::size_t(0);
        };
        std::size_t kind = of(Kind);
        return kind ^ (of(Value) + 0x9e3779b9u + (kind << 6) + (kind >> 2));
    }

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("kind", &MarkupContent::Kind),
                          jsonrpc::Member("value", &MarkupContent::Value)};
    }
};

/// Reads markup content also from a bare string (plain text), as older
/// clients send it; other kinds of value read as no content.
struct MarkupContentConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, std::optional<MarkupContent>>;

    static bool Read(jsonrpc::JsonReader& reader, std::optional<MarkupContent>& value);
    static void Write(jsonrpc::JsonWriter& writer, const std::optional<MarkupContent>& value);
};

} // namespace quorvale::languageserver::protocol
