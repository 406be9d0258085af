// A call-site context whose calling type or template bindings come from other
// contexts.
#pragma once

#include "types/nodes/TypeContextInterfaces.h"

#include <memory>

namespace quorvale::php::nodes::typeref {

/// Answers the calling type from the calling-type context and the bindings
/// from the binding context, each when set, else from the underlying context.
class CallSiteContextWith final : public ICallSiteContext2 {
public:
    /// A null `underlying` fails with an argument-null error naming "underlying".
    CallSiteContextWith(std::shared_ptr<const ICallSiteContext> underlying,
                        std::shared_ptr<const ICallSiteContext> callingType,
                        std::shared_ptr<const ICallSiteContext> binding);

    TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;
    /// False when the binding side is not an `ICallSiteContext2`.
    bool IsEmptyBinding() const override;
    /// None when the calling-type side is not an `ICallSiteContext2`.
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override;
    /// The underlying context's.
    std::size_t GetHashCode() const noexcept override { return underlying_->GetHashCode(); }

    const std::shared_ptr<const ICallSiteContext>& Underlying() const noexcept { return underlying_; }

private:
    const ICallSiteContext& CallingTypeSide() const noexcept { return callingType_ ? *callingType_ : *underlying_; }
    const ICallSiteContext& BindingSide() const noexcept { return binding_ ? *binding_ : *underlying_; }

    std::shared_ptr<const ICallSiteContext> underlying_;
    std::shared_ptr<const ICallSiteContext> callingType_;
    std::shared_ptr<const ICallSiteContext> binding_;
};

} // namespace quorvale::php::nodes::typeref
