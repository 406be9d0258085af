// A call-site context that binds template parameters through a second context
// when the first does not.
#pragma once

#include "types/nodes/TypeContextInterfaces.h"

#include <memory>

namespace quorvale::php::nodes::typeref {

class CallSiteContextWithFallback final : public ICallSiteContext2 {
public:
    /// Null contexts fail with argument-null errors naming "primary" or "fallback".
    CallSiteContextWithFallback(std::shared_ptr<const ICallSiteContext> primary,
                                std::shared_ptr<const ICallSiteContext> fallback);

    /// The primary's.
    TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    /// The primary's binding, else the fallback's.
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;
    /// True only when both have empty bindings.
    bool IsEmptyBinding() const override;
    /// The primary's name when it gives one, else the fallback's.
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override;

    const std::shared_ptr<const ICallSiteContext>& Primary() const noexcept { return primary_; }
    const std::shared_ptr<const ICallSiteContext>& Fallback() const noexcept { return fallback_; }

private:
    std::shared_ptr<const ICallSiteContext> primary_;
    std::shared_ptr<const ICallSiteContext> fallback_;
};

} // namespace quorvale::php::nodes::typeref
