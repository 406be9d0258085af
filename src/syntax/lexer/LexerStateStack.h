// The lexer's stack of lexical states, shared structurally with its snapshots.
#pragma once

#include "syntax/LexicalStates.h"

#include <cstdint>
#include <memory>

namespace quorvale::php::syntax {

/// An immutable linked list: push and pop are O(1) and a snapshot of the
/// whole stack is a pointer copy, so saving the lexer's state at every line
/// costs O(1) however deep the nesting. Long chains are released iteratively
/// (no recursion in destructors).
class LexerStateStack {
    struct Node {
        LexicalStates State;
        int32_t Depth;
        std::shared_ptr<const Node> Next;
    };

public:
    LexerStateStack() noexcept = default;
    LexerStateStack(const LexerStateStack&) noexcept = default;
    LexerStateStack(LexerStateStack&& other) noexcept : head_(std::move(other.head_)) {}
    LexerStateStack& operator=(const LexerStateStack& other) noexcept {
        auto old = std::move(head_);
        head_ = other.head_;
        Release(std::move(old));
        return *this;
    }
    LexerStateStack& operator=(LexerStateStack&& other) noexcept {
        auto old = std::move(head_);
        head_ = std::move(other.head_);
        Release(std::move(old));
        return *this;
    }
    ~LexerStateStack() { Release(std::move(head_)); }

    bool IsEmpty() const noexcept { return head_ == nullptr; }
    int32_t Count() const noexcept { return head_ ? head_->Depth : 0; }
    LexicalStates Top() const noexcept { return head_->State; }

    void Push(LexicalStates state) { head_ = std::make_shared<const Node>(Node{state, Count() + 1, head_}); }
    /// The top state, removed. The stack must not be empty.
    LexicalStates Pop() noexcept {
        LexicalStates state = head_->State;
        auto next = head_->Next;
        *this = LexerStateStack(std::move(next));
        return state;
    }

    /// True when both stacks are the same list (not merely equal contents).
    bool IsSameInstance(const LexerStateStack& other) const noexcept { return head_ == other.head_; }

    /// Calls `f(state)` from the top to the bottom.
    template <class F>
    void ForEach(F&& f) const {
        for (const Node* n = head_.get(); n; n = n->Next.get())
            f(n->State);
    }

private:
    explicit LexerStateStack(std::shared_ptr<const Node> head) noexcept : head_(std::move(head)) {}

    static void Release(std::shared_ptr<const Node> node) noexcept {
        while (node && node.use_count() == 1) {
            auto next = node->Next;
            node = std::move(next);
        }
    }

    std::shared_ptr<const Node> head_;
};

} // namespace quorvale::php::syntax
