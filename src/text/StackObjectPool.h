// The process-wide pool of stacks of one element type.
#pragma once

#include "text/ObjectPool.h"

#include <memory>
#include <vector>

namespace quorvale::php::syntax {

/// A stack is a vector used from its back (`push_back`, `back`, `pop_back`):
/// unlike `std::stack` it can be emptied without giving up its storage.
template <class T>
class StackObjectPool {
public:
    using Stack = std::vector<T>;

    static ObjectPool<Stack>& Pool() {
        static ImmortalPool<Stack> pool([] { return std::make_unique<Stack>(); }, PoolSizeForProcessors(),
                                        [](Stack& stack) { ClearForReuse(stack); });
        return pool.Get();
    }

    /// An empty stack.
    static std::unique_ptr<Stack> Allocate() { return Pool().Allocate(); }

    /// Gives the stack back; an empty pointer is ignored.
    static void Free(std::unique_ptr<Stack> stack) { Pool().Free(std::move(stack)); }
};

} // namespace quorvale::php::syntax
