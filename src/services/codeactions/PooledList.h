// A list taken from the process-wide pool for one computation and given back
// on every way out.
#pragma once

#include "text/ListObjectPool.h"

#include <memory>
#include <vector>

namespace quorvale::languageserver::codeactions {

template <class T>
class PooledList {
public:
    using Pool = ::quorvale::php::syntax::ListObjectPool<T>;
    PooledList() : list_(Pool::Allocate()) {}
    ~PooledList() { Pool::Free(std::move(list_)); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    std::vector<T>& List() noexcept { return *list_; }

private:
    std::unique_ptr<std::vector<T>> list_;
};

} // namespace quorvale::languageserver::codeactions
