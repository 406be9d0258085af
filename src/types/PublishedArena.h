// Objects made in a syntax tree's arena after the tree was shared (facts that
// readers cache on its nodes). The arena is not safe for concurrent
// allocation, so every such late allocation takes one process-wide lock.
#pragma once

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/LangElement.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow {

class PublishedArena {
public:
    PublishedArena() = delete;

    static std::mutex& Lock() noexcept {
        static std::mutex lock;
        return lock;
    }

    /// The arena of the element's unit, or null when the unit keeps none.
    static syntax::ast::NodeArena* ArenaOf(const syntax::ast::LangElement& element) {
        const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(element.ContainingSourceUnit());
        return unit ? &const_cast<syntax::CodeSourceUnit*>(unit)->Arena() : nullptr;
    }

    /// The element's T, made and put into its bag under the element's lock
    /// when missing: in the tree's arena, or kept for the process when the
    /// element's unit has none.
    template <class T>
    static T& GetOrAddProperty(syntax::ast::LangElement& element) {
        auto lock = element.Lock();
        if (auto* existing = element.GetProperty<T>())
            return *existing;
        T* property = nullptr;
        if (syntax::ast::NodeArena* arena = ArenaOf(element)) {
            property = New<T>(*arena);
        } else {
            static std::vector<std::unique_ptr<T>> orphans;
            std::lock_guard guard(Lock());
            property = orphans.emplace_back(std::make_unique<T>()).get();
        }
        element.SetProperty(property);
        return *property;
    }

    /// A T made in `arena` under the lock; the arena owns it.
    template <class T, class... Args>
    static T* New(syntax::ast::NodeArena& arena, Args&&... args) {
        std::lock_guard guard(Lock());
        return arena.New<T>(std::forward<Args>(args)...);
    }
};

} // namespace quorvale::php::controlflow
