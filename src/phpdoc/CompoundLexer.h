// The rewindable token cursor of one type-expression parse. Every token the
// lexer produced is recorded, so the position is a plain index: saving it is a
// read, backtracking is a write, and tokens already read are replayed.
#pragma once

#include "phpdoc/TypeNameLexer.h"
#include "phpdoc/TypeNameTokenRef.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::doccomments {

class CompoundLexer {
public:
    /// `stepLimit` bounds the number of steps (replayed or new) of the whole
    /// parse: the parser backtracks, and a bounded cursor keeps hostile input
    /// from costing more than a fixed multiple of its length.
    explicit CompoundLexer(std::u16string_view text, int64_t stepLimit = std::numeric_limits<int64_t>::max());

    /// Steps to the next token, replaying a recorded one or reading a new one.
    /// Fails with an invalid operation naming "tokens" after Dispose().
    bool MoveNext();
    /// The recorded token at State(); the empty token before the first one or
    /// after a failed step.
    TypeNameTokenRef Current() const noexcept;
    /// The recorded token at an index, or the empty token outside the record.
    TypeNameTokenRef At(int32_t index) const noexcept;

    int32_t State() const noexcept { return state_; }
    /// Only positions read earlier (-1 up to the count of recorded tokens, exclusive);
    /// anything else fails naming "value".
    void SetState(int32_t value);

    /// The kind of the next token, without moving.
    TypeNameToken Lookup();
    /// Moves over the next token only if it is of the given kind.
    bool TryConsume(TypeNameToken kind, TypeNameTokenRef& token);
    bool TryConsume(TypeNameToken kind) {
        TypeNameTokenRef ignored;
        return TryConsume(kind, ignored);
    }

    std::u16string_view GetTokenValue(syntax::Span span) const { return lexer_.GetTokenValue(span); }

    /// True once the step limit was reached: every later step fails.
    bool LimitReached() const noexcept { return limitReached_; }

    /// Ends the parse: the record goes back to its pool and later steps are misuse.
    void Dispose() noexcept;

private:
    // From the shared list pool; null once the parse has ended.
    std::unique_ptr<std::vector<TypeNameTokenRef>> tokens_;
    int32_t state_ = -1;
    TypeNameLexer lexer_;
    int64_t stepsLeft_;
    bool limitReached_ = false;
};

} // namespace quorvale::php::doccomments
