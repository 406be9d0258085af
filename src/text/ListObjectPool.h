// The process-wide pool of growable lists of one element type.
#pragma once

#include "text/ObjectPool.h"

#include <iterator>
#include <memory>
#include <vector>

namespace quorvale::php::syntax {

template <class T>
class ListObjectPool {
public:
    using List = std::vector<T>;

    /// Created on first use; a returned list is emptied and keeps its storage
    /// up to `MaxRetainedBytes`.
    static ObjectPool<List>& Pool() {
        static ImmortalPool<List> pool([] { return std::make_unique<List>(); }, PoolSizeForProcessors(),
                                       [](List& list) { ClearForReuse(list); });
        return pool.Get();
    }

    /// An empty list.
    static std::unique_ptr<List> Allocate() { return Pool().Allocate(); }

    /// Gives the list back; an empty pointer is ignored.
    static void Free(std::unique_ptr<List> list) { Pool().Free(std::move(list)); }

    /// The list's elements, moved into an exact-size array, after which the
    /// list goes back to the pool. An empty or missing list gives an empty
    /// array that owns no storage.
    static std::vector<T> GetArrayAndFree(std::unique_ptr<List> list) {
        if (!list)
            return {};
        std::vector<T> result(std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()));
        Free(std::move(list));
        return result;
    }
};

} // namespace quorvale::php::syntax
