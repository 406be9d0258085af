// Marks the Blade constructs of a template: echo and comment delimiters,
// directives with their arguments, bound attributes of component tags and PHP
// open/close tags. HTML and plain text yield no token. The HTML between the
// constructs goes through the HTML scanner, so Blade syntax inside an HTML
// comment is ignored and bound attributes are seen only in component tags.
#pragma once

#include "blade/BladeArgumentScanner.h"
#include "blade/BladeToken.h"
#include "blade/SimpleHtmlScaner.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

namespace quorvale::php::blade {

/// Threading: the operations are static; every enumeration has its own state,
/// so one sequence may be enumerated by several threads at once.
class BladeLexer {
public:
    /// One pass over a template, handing out tokens on demand.
    class Enumerator {
    public:
        explicit Enumerator(std::u16string_view text);
        /// Advances to the next token; false at the end of the text.
        bool MoveNext();
        const BladeToken& Current() const noexcept { return current_; }

    private:
        HtmlScanState HtmlStateAt(int32_t position);
        void AdvanceHtmlTo(int32_t position) noexcept;
        bool Produce(BladeTokenType type, int32_t start, int32_t length);
        bool FindCommentClose();

        std::u16string_view text_;
        int32_t position_ = 0;
        BladeTokenType expected_ = BladeTokenType::EOL;
        int32_t phpStart_ = -1;
        SimpleHtmlScaner html_;
        int32_t htmlProgress_ = 0;
        syntax::Span currentTag_ = syntax::Span::Invalid();
        bool commentSearch_ = false;
        // No "--}}" at or after this position (a failed search is never repeated).
        int32_t noCommentCloseFrom_ = -1;
        BladeArgumentScanner arguments_;
        BladeToken current_;
    };

    /// The lazy token sequence of one text (which must outlive it); each
    /// `begin()` or `GetEnumerator()` starts an independent pass.
    class TokenSequence {
    public:
        class iterator {
        public:
            using value_type = BladeToken;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            explicit iterator(std::u16string_view text);
            const BladeToken& operator*() const noexcept { return enumerator_->Current(); }
            const BladeToken* operator->() const noexcept { return &enumerator_->Current(); }
            iterator& operator++();
            void operator++(int) { ++*this; }
            friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return !it.enumerator_; }

        private:
            std::shared_ptr<Enumerator> enumerator_;
        };

        explicit TokenSequence(std::u16string_view text) : text_(text) {}
        Enumerator GetEnumerator() const { return Enumerator(text_); }
        iterator begin() const { return iterator(text_); }
        std::default_sentinel_t end() const noexcept { return {}; }
        std::u16string_view Text() const noexcept { return text_; }

    private:
        std::u16string_view text_;
    };

    /// The tokens of `text`, produced while they are enumerated.
    static TokenSequence Tokenize(std::u16string_view text) { return TokenSequence(text); }

    /// Matches `literal` at `position` unless `expected` is neither `EOL` nor
    /// `type`; on success the token covers the literal and the position moves.
    static bool TryConsume(std::u16string_view text, std::u16string_view literal, int32_t& position,
                           BladeTokenType type, BladeToken& token, BladeTokenType expected);
    /// A directive ("@" and letters, an optional argument, then a boundary).
    static bool TryConsumeTag(std::u16string_view text, int32_t& position, syntax::Span& tagSpan,
                              syntax::Span& argumentSpan, BladeArgumentScanner* scanner = nullptr);
    /// A balanced argument from `open` through its `close` at depth 0.
    static bool TryConsumeTagArgument(std::u16string_view text, int32_t& position, char16_t open, char16_t close,
                                      syntax::Span& argumentSpan, BladeArgumentScanner* scanner = nullptr);
    /// A bound attribute (":name", optionally "=" and a quoted value).
    static bool TryConsumeAttribute(std::u16string_view text, int32_t& position, syntax::Span& nameSpan,
                                    syntax::Span& valueSpan, BladeArgumentScanner* scanner = nullptr);
    /// "x-..." or "livewire:..." (at least nine characters), exact case.
    static bool IsComponentTagName(std::u16string_view name) noexcept;
};

} // namespace quorvale::php::blade
