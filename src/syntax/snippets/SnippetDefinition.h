// Reads snippet text back into literal parts and placeholders.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::text::snippets {

struct SnippetPart {
    enum : int32_t { KindText = 0, KindTabStop = 1, KindNamed = 2 };
    /// The unescaped text of a text part; the number or name of a placeholder.
    std::u16string Text;
    /// The unescaped default of a placeholder, when it has one.
    std::optional<std::u16string> Default;
    int32_t Kind = KindText;
    php::syntax::Span Span;
};

class SnippetDefinition {
public:
    explicit SnippetDefinition(std::u16string text = {}) : text_(std::move(text)) {}
    const std::u16string& Text() const noexcept { return text_; }

    class Enumerator {
    public:
        explicit Enumerator(std::u16string_view text) noexcept : text_(text) {}
        bool MoveNext();
        const SnippetPart& Current() const noexcept { return current_; }

    private:
        bool TryReadPlaceholder(int32_t start);
        std::u16string_view text_;
        int32_t position_ = 0;
        SnippetPart current_;
    };

    Enumerator GetEnumerator() const noexcept { return Enumerator(text_); }
    std::vector<SnippetPart> Parts() const;
    /// The text parts, and the defaults of placeholders when `includeDefaults`.
    std::u16string GetPlainText(bool includeDefaults) const;

private:
    std::u16string text_;
};

} // namespace quorvale::text::snippets
