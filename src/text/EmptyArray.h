// The one shared empty array of an element type.
#pragma once

#include <vector>

namespace quorvale::php::syntax {

/// One instance per element type for the life of the process. Holders of a
/// `const std::vector<T>&` that stands for "none" refer to it, so the answer
/// "is this the shared empty array" is an address comparison. Never written.
template <class T>
struct EmptyArray {
    static const std::vector<T>& Instance() noexcept {
        static const std::vector<T> instance;
        return instance;
    }
};

} // namespace quorvale::php::syntax
