// Combining call-site contexts without wrapping when nothing changes.
#pragma once

#include "types/nodes/TypeContextInterfaces.h"

#include <memory>

namespace quorvale::php::nodes::typeref {

struct CallSiteContextExtensions {
    /// `context` itself when each of the two others is null or `context`;
    /// otherwise a `CallSiteContextWith`.
    static std::shared_ptr<const ICallSiteContext> With(const std::shared_ptr<const ICallSiteContext>& context,
                                                        const std::shared_ptr<const ICallSiteContext>& callingType,
                                                        const std::shared_ptr<const ICallSiteContext>& binding);
    /// `context` itself when the fallback is null, is `context`, or binds
    /// nothing; otherwise a `CallSiteContextWithFallback`.
    static std::shared_ptr<const ICallSiteContext>
    WithBindingFallback(const std::shared_ptr<const ICallSiteContext>& context,
                        const std::shared_ptr<const ICallSiteContext>& fallback);
};

} // namespace quorvale::php::nodes::typeref
