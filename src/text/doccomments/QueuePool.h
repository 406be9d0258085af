// The shared pool of first-in first-out queues of one element type.
#pragma once

#include "text/ObjectPool.h"

#include <deque>
#include <memory>

namespace quorvale::php::doccomments {

/// Used through `Pool`, usually with `ObjectPoolsExtensions::Scoped`. A queue
/// is a deque used with `push_back`, `front` and `pop_front`.
template <class T>
class QueuePool {
public:
    using Queue = std::deque<T>;

    /// Created on first use; a returned queue is cleared. A deque gives its
    /// blocks back as it empties, so a queue that once grew pins no storage.
    static syntax::ObjectPool<Queue>& Pool() {
        static syntax::ImmortalPool<Queue> pool([] { return std::make_unique<Queue>(); },
                                                syntax::PoolSizeForProcessors(), [](Queue& queue) { queue.clear(); });
        return pool.Get();
    }
};

} // namespace quorvale::php::doccomments
