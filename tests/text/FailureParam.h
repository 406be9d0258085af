// The parameter named by the argument error that `action` raises.
#pragma once

#include "text/Exceptions.h"

#include <functional>
#include <string>

namespace quorvale::testing {

/// "<no failure>" when the action returns normally; other errors pass through.
inline std::string FailureParam(const std::function<void()>& action) {
    try {
        action();
    } catch (const ArgumentException& e) {
        return e.ParamName();
    }
    return "<no failure>";
}

} // namespace quorvale::testing
