// The tokenizer of one doc comment: it looks at the comment's text in place and
// describes what it finds as a kind and a span relative to the comment's "/".
// The reading position lives in a separate small value that callers copy to
// save a position and write back to backtrack.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace quorvale::php::doccomments {

enum class DocTokenKind : uint8_t {
    Text = 0,
    Tag = 1,
    Variable = 2,
    NewLine = 3,
    DocOpen = 4,
    DocClose = 5,
    DocPrefix = 6,
};

struct DocToken {
    DocTokenKind Kind = DocTokenKind::Text;
    syntax::Span Span{};
};

/// The last token read; the reading position is the end of its span.
struct DocTokenizerState {
    DocTokenKind Kind = DocTokenKind::Text;
    syntax::Span Span{};
    /// The next character begins a line of the comment, so a gutter may follow.
    bool AtLineStart = true;

    int32_t Position() const noexcept { return Span.End(); }
    static constexpr DocTokenizerState Initial() noexcept { return DocTokenizerState{}; }
    friend bool operator==(const DocTokenizerState&, const DocTokenizerState&) = default;
};

/// Every reading operation either advances the state and answers true, or
/// leaves the state exactly as it was and answers false. Nothing allocates.
class DocTokenizer {
public:
    using Predicate = std::function<bool(char16_t c, int32_t index)>;

    DocTokenizer() noexcept = default;
    explicit DocTokenizer(std::u16string_view text) noexcept : text_(text) {}

    std::u16string_view Text() const noexcept { return text_; }

    bool TryRead(DocTokenizerState& state) const;
    /// A run of blanks; keeps `AtLineStart`.
    bool TryReadWhitespace(DocTokenizerState& state) const;
    /// Blanks, then a run of characters up to white space or the closer.
    bool TryReadWord(DocTokenizerState& state) const;
    bool Consume(DocTokenizerState& state, const Predicate& predicate) const;
    bool TryConsume(DocTokenizerState& state, char16_t c) const;
    /// A balanced group from `open` to its matching `close`.
    bool TryConsumeEnclosed(DocTokenizerState& state, char16_t open, char16_t close) const;
    /// Blanks, then one type expression, measured by the type-expression parser.
    bool TryReadTypeNames(DocTokenizerState& state, DocToken& token) const;

    static bool IsTagNameChar(char16_t c) noexcept {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-';
    }
    static bool IsVarNameChar(char16_t c) noexcept {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    }

    // The recognisers behind `TryRead`; each answers the span found at `q`.
    bool TryConsumeDocClose(int32_t q, syntax::Span& span) const noexcept;
    bool TryConsumeDocPrefix(int32_t q, syntax::Span& span) const noexcept;
    bool TryConsumeTag(int32_t q, syntax::Span& span) const noexcept;
    bool TryConsumeVariable(int32_t q, syntax::Span& span) const noexcept;

private:
    int32_t Length() const noexcept { return static_cast<int32_t>(text_.size()); }
    int32_t SkipBlanks(int32_t q) const noexcept;
    bool IsClose(int32_t q) const noexcept;
    int32_t LineBreakAt(int32_t q) const noexcept;
    static void Commit(DocTokenizerState& state, DocTokenKind kind, int32_t start, int32_t length) noexcept {
        state.Kind = kind;
        state.Span = syntax::Span(start, length);
        state.AtLineStart = false;
    }

    std::u16string_view text_;
};

} // namespace quorvale::php::doccomments
