// The process-wide pool of growable in-memory byte buffers.
#pragma once

#include "text/ObjectPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvale::text {

class MemoryStreamPool {
public:
    using Stream = std::vector<std::uint8_t>;

    /// Created on first use; a new stream has no storage, a returned one is
    /// emptied and keeps its storage up to `MaxRetainedBytes`.
    static php::syntax::ObjectPool<Stream>& Pool() {
        static php::syntax::ImmortalPool<Stream> pool([] { return std::make_unique<Stream>(); },
                                                      php::syntax::PoolSizeForProcessors(),
                                                      [](Stream& stream) { php::syntax::ClearForReuse(stream); });
        return pool.Get();
    }

    /// A copy of the stream's whole contents, after which the stream goes back
    /// to the pool. A missing stream gives an empty array.
    static std::vector<std::uint8_t> GetArrayAndFree(std::unique_ptr<Stream> stream) {
        if (!stream)
            return {};
        std::vector<std::uint8_t> result(stream->begin(), stream->end());
        Pool().Free(std::move(stream));
        return result;
    }
};

} // namespace quorvale::text
