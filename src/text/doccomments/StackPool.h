// The shared pool of stacks of one element type.
#pragma once

#include "text/ObjectPool.h"
#include "text/StackObjectPool.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <vector>

namespace quorvale::php::doccomments {

/// The same pool as the syntax model's `StackObjectPool` of `T`. A stack is a
/// vector used from its back (`push_back`, `back`, `pop_back`).
template <class T>
class StackPool {
public:
    using Stack = std::vector<T>;

    static syntax::ObjectPool<Stack>& Pool() { return syntax::StackObjectPool<T>::Pool(); }

    [[nodiscard]] static ObjectPoolsExtensions::ObjectPoolScope<Stack> Scoped(Stack*& stack) {
        return ObjectPoolsExtensions::Scoped(Pool(), stack);
    }
};

} // namespace quorvale::php::doccomments
