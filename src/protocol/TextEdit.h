// A replacement of a range of a document by a new text.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct TextEdit {
    protocol::Range Range;
    std::optional<std::u16string> NewText;

    TextEdit() = default;
    TextEdit(protocol::Range range, std::optional<std::u16string> newText)
        : Range(range), NewText(std::move(newText)) {}

    /// The same new text (exact) and equal ranges.
    friend bool operator==(const TextEdit& a, const TextEdit& b) noexcept {
        return a.NewText == b.NewText && a.Range == b.Range;
    }
    std::size_t Hash() const noexcept;

    /// Equality of possibly missing edits: two missing edits are equal.
    static bool Equals(const TextEdit* a, const TextEdit* b) noexcept;
    /// 0 for a missing edit.
    static std::size_t GetHashCode(const TextEdit* edit) noexcept { return edit ? edit->Hash() : 0; }

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("range", &TextEdit::Range), jsonrpc::Member("newText", &TextEdit::NewText)};
    }
};

} // namespace quorvale::languageserver::protocol
