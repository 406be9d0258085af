// Lending a pooled item for the length of a block, and giving collections and
// builders back while taking their contents.
#pragma once

#include "text/ObjectPool.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvale::php::doccomments {

template <class T>
class ListPool;
template <class T>
class HashSetPool;

struct ObjectPoolsExtensions {
    /// Owns a lent item until the scope ends, then gives it back to its pool,
    /// also when the block is left by an exception.
    template <class T>
    class ObjectPoolScope {
    public:
        ObjectPoolScope(std::unique_ptr<T> item, syntax::ObjectPool<T>& pool) noexcept
            : item_(std::move(item)), pool_(&pool) {}
        ObjectPoolScope(ObjectPoolScope&& other) noexcept : item_(std::move(other.item_)), pool_(other.pool_) {}
        ObjectPoolScope& operator=(ObjectPoolScope&& other) noexcept {
            if (this != &other) {
                Dispose();
                item_ = std::move(other.item_);
                pool_ = other.pool_;
            }
            return *this;
        }
        ObjectPoolScope(const ObjectPoolScope&) = delete;
        ObjectPoolScope& operator=(const ObjectPoolScope&) = delete;
        ~ObjectPoolScope() { Dispose(); }

        /// Gives the item back and clears the scope's item; later calls do nothing.
        void Dispose() {
            if (item_)
                pool_->Free(std::move(item_));
            item_.reset();
        }

        /// The lent item; null once the scope was disposed.
        T* Get() const noexcept { return item_.get(); }
        T* operator->() const noexcept { return item_.get(); }
        T& operator*() const noexcept { return *item_; }

    private:
        std::unique_ptr<T> item_;
        syntax::ObjectPool<T>* pool_;
    };

    /// Takes an item from `pool`, sets `item` to it and returns the scope that
    /// gives it back.
    template <class T>
    [[nodiscard]] static ObjectPoolScope<T> Scoped(syntax::ObjectPool<T>& pool, T*& item) {
        ObjectPoolScope<T> scope(pool.Allocate(), pool);
        item = scope.Get();
        return scope;
    }

    /// The builder's text, after which the builder goes to `ObjectPools`'
    /// `StringBuilderPool`; a missing builder gives the empty text.
    static std::u16string GetStringAndFree(std::unique_ptr<std::u16string> builder);

    /// As `ListPool<T>::GetArrayAndFree`.
    template <class T>
    static std::vector<T> GetArrayAndFree(std::unique_ptr<std::vector<T>> list) {
        return ListPool<T>::GetArrayAndFree(std::move(list));
    }

    /// The set's elements in its enumeration order, after which the set goes
    /// to `HashSetPool<T>`; a missing set gives an empty array.
    template <class T>
    static std::vector<T> GetArrayAndFree(std::unique_ptr<std::unordered_set<T>> set) {
        if (!set)
            return {};
        std::vector<T> result(set->begin(), set->end());
        HashSetPool<T>::Free(std::move(set));
        return result;
    }
};

} // namespace quorvale::php::doccomments

// The pools the give-back functions above return into.
#include "text/doccomments/HashSetPool.h"
#include "text/doccomments/ListPool.h"
#include "text/doccomments/ObjectPools.h"
