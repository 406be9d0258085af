// The text layer's pool of string builders (growable UTF-16 buffers).
#pragma once

#include "text/ObjectPool.h"

#include <memory>
#include <string>

namespace quorvale::text {

class ObjectPools {
public:
    /// Created on first use, with the factory and reset below.
    static php::syntax::ObjectPool<std::u16string>& StringBuilderPool() {
        static php::syntax::ImmortalPool<std::u16string> pool(&NewStringBuilder, php::syntax::PoolSizeForProcessors(),
                                                              &ResetStringBuilder);
        return pool.Get();
    }

    /// An empty builder with room for 16 characters. Other owners of a string
    /// builder pool make theirs with this factory and `ResetStringBuilder`.
    static std::unique_ptr<std::u16string> NewStringBuilder() {
        auto builder = std::make_unique<std::u16string>();
        builder->reserve(InitialCapacity);
        return builder;
    }

    /// Sets the length to 0 and keeps the room, unless the room has grown past
    /// `MaxRetainedBytes`: then it goes back to the initial 16 characters.
    static void ResetStringBuilder(std::u16string& builder) {
        if (builder.capacity() * sizeof(char16_t) > php::syntax::MaxRetainedBytes) {
            std::u16string fresh;
            fresh.reserve(InitialCapacity);
            builder.swap(fresh);
        } else {
            builder.clear();
        }
    }

    static constexpr std::size_t InitialCapacity = 16;
};

} // namespace quorvale::text
