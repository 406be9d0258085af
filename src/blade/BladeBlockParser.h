// Turns the Blade lexer's tokens into projection blocks: echoes, comments,
// directives, bound attributes and raw PHP regions, each with the template
// span it stands for and the span of its verbatim piece.
#pragma once

#include "blade/BladeBlock.h"
#include "blade/BladeLexer.h"
#include "blade/BladeToken.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::php::blade {

/// Threading: a parser and its enumerations belong to one thread.
class BladeBlockParser {
public:
    /// One pass over the tokens. The stack of open tokens (echo and comment
    /// openers, "@php" without argument) belongs to the pass: openers left
    /// unclosed never leak into the next enumeration.
    class Enumerator {
    public:
        explicit Enumerator(const BladeBlockParser& parser);
        bool MoveNext();
        const BladeBlock& Current() const noexcept { return current_; }

        /// Echo and comment delimiters: pushes openers, pops on a matching closer.
        bool ConsumeBlock(const BladeToken& token, BladeBlock& block);
        bool TryCloseBlock(BladeTokenType openType, BladeBlockType blockType, const BladeToken& close,
                           BladeBlock& block, std::u16string_view prefix, std::u16string_view suffix);
        /// The projection of a directive (name without "@").
        bool TranslateTag(std::u16string_view name, const BladeToken& token, BladeBlock& block);

    private:
        bool NextToken(BladeToken& token);
        void Queue(BladeBlock block) { pending_.push_back(std::move(block)); }

        const BladeBlockParser* parser_;
        std::optional<BladeLexer::Enumerator> lexer_;
        size_t tokenIndex_ = 0;
        std::vector<BladeToken> stack_;
        std::optional<syntax::Span> phpOpen_;
        std::vector<BladeBlock> pending_;
        size_t pendingIndex_ = 0;
        bool finished_ = false;
        BladeBlock current_;
    };

    /// The blocks as a lazy sequence; each `begin()` starts a new pass.
    class BlockSequence {
    public:
        class iterator {
        public:
            using value_type = BladeBlock;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            explicit iterator(const BladeBlockParser& parser);
            const BladeBlock& operator*() const noexcept { return enumerator_->Current(); }
            const BladeBlock* operator->() const noexcept { return &enumerator_->Current(); }
            iterator& operator++();
            void operator++(int) { ++*this; }
            friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return !it.enumerator_; }

        private:
            std::shared_ptr<Enumerator> enumerator_;
        };

        explicit BlockSequence(const BladeBlockParser& parser) : parser_(&parser) {}
        Enumerator GetEnumerator() const { return Enumerator(*parser_); }
        iterator begin() const { return iterator(*parser_); }
        std::default_sentinel_t end() const noexcept { return {}; }

    private:
        const BladeBlockParser* parser_;
    };

    /// Tokens come from `BladeLexer::Tokenize(source)`. The source must outlive
    /// the parser.
    explicit BladeBlockParser(std::u16string_view source) : source_(source) {}
    /// Reads the given tokens instead of lexing the source.
    BladeBlockParser(std::u16string_view source, std::vector<BladeToken> tokens)
        : source_(source), tokens_(std::move(tokens)) {}

    BlockSequence ResolveBlocks() const { return BlockSequence(*this); }

    /// A `PHP` block from the end of `open` to the start of `close`; without a
    /// prefix " echo " after "<?=" and a line feed otherwise, without a suffix
    /// a line feed.
    BladeBlock PhpBlock(syntax::Span open, syntax::Span close, std::optional<std::u16string_view> prefix = {},
                        std::optional<std::u16string_view> suffix = {}) const;
    /// True when the span is the 3 characters "<?=".
    bool IsOpenEchoTag(syntax::Span span) const noexcept;

    std::u16string_view Source() const noexcept { return source_; }
    std::u16string_view TextOf(syntax::Span span) const noexcept;

private:
    std::u16string_view source_;
    std::optional<std::vector<BladeToken>> tokens_;
};

} // namespace quorvale::php::blade
