// The shared builder pools of the doc-comment layer and above.
#pragma once

#include "text/ObjectPool.h"
#include "text/ObjectPools.h"

#include <string>

namespace quorvale::php::doccomments {

class ObjectPools {
public:
    /// String builders: an empty builder with room for 16 characters; a
    /// returned one has length 0 and keeps its room up to `MaxRetainedBytes`.
    /// A pool of its own, apart from the text layer's.
    static syntax::ObjectPool<std::u16string>& StringBuilderPool() {
        static syntax::ImmortalPool<std::u16string> pool(&text::ObjectPools::NewStringBuilder,
                                                         syntax::PoolSizeForProcessors(),
                                                         &text::ObjectPools::ResetStringBuilder);
        return pool.Get();
    }
};

} // namespace quorvale::php::doccomments
