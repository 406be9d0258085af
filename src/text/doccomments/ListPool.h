// The shared pool of growable lists of one element type.
#pragma once

#include "text/ListObjectPool.h"
#include "text/ObjectPool.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <memory>
#include <vector>

namespace quorvale::php::doccomments {

/// The same pool as the syntax model's `ListObjectPool` of `T`: one pool of
/// lists per element type serves the whole process.
template <class T>
class ListPool {
public:
    using List = std::vector<T>;

    static syntax::ObjectPool<List>& Pool() { return syntax::ListObjectPool<T>::Pool(); }

    static std::unique_ptr<List> Allocate() { return Pool().Allocate(); }

    /// Gives the list back; an empty pointer is ignored.
    static void Free(std::unique_ptr<List> list) { Pool().Free(std::move(list)); }

    [[nodiscard]] static ObjectPoolsExtensions::ObjectPoolScope<List> Scoped(List*& list) {
        return ObjectPoolsExtensions::Scoped(Pool(), list);
    }

    /// The elements, moved into an exact-size array, after which the list goes
    /// back; a missing list gives an empty array and nothing goes back.
    static std::vector<T> GetArrayAndFree(std::unique_ptr<List> list) {
        return syntax::ListObjectPool<T>::GetArrayAndFree(std::move(list));
    }
};

} // namespace quorvale::php::doccomments
