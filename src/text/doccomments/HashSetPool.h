// The shared pool of hash sets of one element type.
#pragma once

#include "text/ObjectPool.h"

#include <memory>
#include <unordered_set>

namespace quorvale::php::doccomments {

template <class T>
class HashSetPool {
public:
    using Set = std::unordered_set<T>;

    /// Created on first use. A returned set is cleared; its bucket table stays
    /// unless it has grown past `MaxRetainedBytes`.
    static syntax::ObjectPool<Set>& Pool() {
        static syntax::ImmortalPool<Set> pool([] { return std::make_unique<Set>(); }, syntax::PoolSizeForProcessors(),
                                              [](Set& set) {
                                                  if (set.bucket_count() * sizeof(void*) > syntax::MaxRetainedBytes)
                                                      Set().swap(set);
                                                  else
                                                      set.clear();
                                              });
        return pool.Get();
    }

    static std::unique_ptr<Set> Allocate() { return Pool().Allocate(); }

    /// Gives the set back; an empty pointer is ignored.
    static void Free(std::unique_ptr<Set> set) { Pool().Free(std::move(set)); }
};

} // namespace quorvale::php::doccomments
