// Walks the entries of one type in a doc block's entry list.
#pragma once

#include "syntax/IDocEntry.h"

namespace quorvale::php::syntax {

template <class T>
class DocBlockEntriesEnumerator {
public:
    explicit DocBlockEntriesEnumerator(const php::ast::docblock::IDocEntry* first) noexcept : next_(first) {}
    /// Moves to the next entry that is a T; false when none is left.
    bool MoveNext() noexcept {
        for (; next_; next_ = next_->Next()) {
            if (auto* found = dynamic_cast<const T*>(next_)) {
                current_ = found;
                next_ = next_->Next();
                return true;
            }
        }
        current_ = nullptr;
        return false;
    }
    const T* Current() const noexcept { return current_; }

private:
    const php::ast::docblock::IDocEntry* next_;
    const T* current_ = nullptr;
};

struct DocBlockExtensions {
    /// Parses the block when needed; the first entry that is a T, or null.
    template <class T>
    static const T* GetElementOfType(const php::ast::docblock::IDocBlock* block) {
        if (!block)
            return nullptr;
        DocBlockEntriesEnumerator<T> entries(block->GetEntries());
        return entries.MoveNext() ? entries.Current() : nullptr;
    }
};

} // namespace quorvale::php::syntax
