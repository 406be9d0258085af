/*
 * Steps through the tokens of a type expression and records each one when it is first read, so
 * that a parser can go back and read it again. MoveNext replays the record and asks the lexer only
 * at its end; Lookup and TryConsume build on it by putting the old index back. Replayed steps
 * count against the step limit just like new ones.
 */
#include "phpdoc/CompoundLexer.h"

#include "text/Exceptions.h"
#include "text/doccomments/ListPool.h"

namespace quorvale::php::doccomments {

CompoundLexer::CompoundLexer(std::u16string_view text, int64_t stepLimit)
    : tokens_(ListPool<TypeNameTokenRef>::Allocate()), lexer_(text), stepsLeft_(stepLimit) {}

bool CompoundLexer::MoveNext() {
    if (!tokens_)
        throw InvalidOperationException("Cannot access a disposed object. Object name: 'tokens'.");
    if (stepsLeft_ <= 0) {
        limitReached_ = true;
        return false;
    }
    --stepsLeft_;
    const auto count = static_cast<int32_t>(tokens_->size());
    ++state_;
    // With three tokens recorded, a step from 1 to 2 replays, and a step from 2 to 3 reads a new
    // one. If the lexer then has none, the state stays at 3, and the next call is clipped back to
    // 3 without asking the lexer again.
    if (state_ < count)
        return true;
    if (state_ > count) {
        state_ = count;
        return false;
    }
    if (!lexer_.MoveNext())
        return false;
    tokens_->push_back(TypeNameTokenRef{lexer_.Token(), lexer_.TokenSpan()});
    return true;
}

TypeNameTokenRef CompoundLexer::Current() const noexcept {
    return At(state_);
}

TypeNameTokenRef CompoundLexer::At(int32_t index) const noexcept {
    if (tokens_ && index >= 0 && index < static_cast<int32_t>(tokens_->size()))
        return (*tokens_)[static_cast<size_t>(index)];
    return {};
}

void CompoundLexer::SetState(int32_t value) {
    // The position after a failed step equals the count and is refused here. Lookup and TryConsume
    // therefore write `state_` directly, since they may have to restore that position.
    if (value < -1 || value >= (tokens_ ? static_cast<int32_t>(tokens_->size()) : 0))
        throw ArgumentOutOfRangeException("value");
    state_ = value;
}

TypeNameToken CompoundLexer::Lookup() {
    // The token read stays recorded, so the following MoveNext replays it, at the cost of a second
    // step. Eof is also the answer when the step limit stops the move.
    const int32_t saved = state_;
    const TypeNameToken kind = MoveNext() ? Current().Token : TypeNameToken::Eof;
    state_ = saved;
    return kind;
}

bool CompoundLexer::TryConsume(TypeNameToken kind, TypeNameTokenRef& token) {
    const int32_t saved = state_;
    if (MoveNext() && Current().Token == kind) {
        token = Current();
        return true;
    }
    state_ = saved;
    token = {};
    return false;
}

void CompoundLexer::Dispose() noexcept {
    ListPool<TypeNameTokenRef>::Free(std::move(tokens_));
    state_ = -1;
}

} // namespace quorvale::php::doccomments
