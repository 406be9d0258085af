// A piece of hover text in a given language (the object form).
#pragma once

#include "support/JsonMember.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct MarkedString {
    std::optional<std::u16string> Language;
    std::optional<std::u16string> Value;
    /// Where the text came from; never sent.
    std::optional<std::u16string> Uri;

    /// The same language and value (exact texts); the uri does not count.
    friend bool operator==(const MarkedString& a, const MarkedString& b) noexcept {
        return a.Language == b.Language && a.Value == b.Value;
    }
    std::size_t Hash() const noexcept {
        auto of = [](const std::optional<std::u16string>& text) {
            return text ? std::hash<std::u16string>()(*text) : std::size_t(0);
        };
        return of(Language) ^ of(Value);
    }

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("language", &MarkedString::Language),
                          jsonrpc::Member("value", &MarkedString::Value)};
    }
};

} // namespace quorvale::languageserver::protocol
