// The answer of "textDocument/hover": its contents always in the array form.
#pragma once

#include "protocol/MarkedString.h"
#include "protocol/Range.h"
#include "support/IJsonSerializable.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvale::languageserver::protocol {

struct Hover final : jsonrpc::IJsonSerializable {
    /// A plain string, a marked string, or nothing (written as null).
    using Content = std::variant<std::monostate, std::u16string, MarkedString>;

    std::optional<protocol::Range> Range;
    std::optional<std::vector<Content>> Contents;

    Hover() = default;
    Hover(const Hover&) = default;
    Hover(Hover&&) noexcept = default;
    Hover& operator=(const Hover&) = default;
    Hover& operator=(Hover&&) noexcept = default;
    ~Hover() = default;

    /// {"range": the range or null[,"contents":[...]]}.
    void Serialize(jsonrpc::JsonWriter& writer) const override;

    /// The server never reads a hover; its range is all a table can hold.
    static constexpr auto JsonMembers() { return std::tuple{jsonrpc::Member("range", &Hover::Range)}; }
};

} // namespace quorvale::languageserver::protocol
