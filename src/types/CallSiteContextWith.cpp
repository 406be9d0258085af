/*
 * Combines call-site contexts by wrapping them. One wrapper takes the calling type from one
 * context and the template bindings from another; the second asks a primary context for a binding
 * and turns to a fallback when that fails. The two factory functions at the end return the given
 * context unchanged when a wrapper would add nothing. Emptiness and the calling type's name come
 * through `ICallSiteContext2`, which a context may not offer, so each use tests for null.
 */
#include "types/CallSiteContextWith.h"

#include "types/CallSiteContextExtensions.h"
#include "types/CallSiteContextWithFallback.h"

#include "text/Exceptions.h"

namespace quorvale::php::nodes::typeref {

CallSiteContextWith::CallSiteContextWith(std::shared_ptr<const ICallSiteContext> underlying,
                                         std::shared_ptr<const ICallSiteContext> callingType,
                                         std::shared_ptr<const ICallSiteContext> binding)
    : underlying_(std::move(underlying)), callingType_(std::move(callingType)), binding_(std::move(binding)) {
    // Just the underlying context is required; `With` passes the other two on even when they are
    // null.
    if (!underlying_)
        throw ArgumentNullException("underlying");
}

TypeRefMask CallSiteContextWith::GetCallingTypeRef(TypeRefContext& table,
                                                   std::span<const TypeRefMask> typeArguments) const {
    return CallingTypeSide().GetCallingTypeRef(table, typeArguments);
}

bool CallSiteContextWith::TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table,
                                              TypeRefMask& mask) const {
    return BindingSide().TryBindTemplateType(templateName, table, mask);
}

// A binding side without the second interface cannot report that it is empty, so it counts as not
// empty.
bool CallSiteContextWith::IsEmptyBinding() const {
    const ICallSiteContext2* side = BindingSide().AsCallSiteContext2();
    return side && side->IsEmptyBinding();
}

std::optional<syntax::QualifiedName> CallSiteContextWith::GetCallingTypeName() const {
    const ICallSiteContext2* side = CallingTypeSide().AsCallSiteContext2();
    return side ? side->GetCallingTypeName() : std::nullopt;
}

CallSiteContextWithFallback::CallSiteContextWithFallback(std::shared_ptr<const ICallSiteContext> primary,
                                                         std::shared_ptr<const ICallSiteContext> fallback)
    : primary_(std::move(primary)), fallback_(std::move(fallback)) {
    // Both contexts are required, because the methods below use them without a null test.
    if (!primary_)
        throw ArgumentNullException("primary");
    if (!fallback_)
        throw ArgumentNullException("fallback");
}

TypeRefMask CallSiteContextWithFallback::GetCallingTypeRef(TypeRefContext& table,
                                                           std::span<const TypeRefMask> typeArguments) const {
    // The fallback has no say in the calling type's mask, though it may supply the name in
    // `GetCallingTypeName`.
    return primary_->GetCallingTypeRef(table, typeArguments);
}

bool CallSiteContextWithFallback::TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table,
                                                      TypeRefMask& mask) const {
    // The fallback is asked just when the primary fails, so a parameter bound by both gets the
    // primary's type.
    return primary_->TryBindTemplateType(templateName, table, mask) ||
           fallback_->TryBindTemplateType(templateName, table, mask);
}

// True just when both sides can report emptiness and both do. A single side without the second
// interface makes the answer false, which keeps `WithBindingFallback` from dropping this context
// when it is passed as a fallback.
bool CallSiteContextWithFallback::IsEmptyBinding() const {
    const ICallSiteContext2* primary = primary_->AsCallSiteContext2();
    const ICallSiteContext2* fallback = fallback_->AsCallSiteContext2();
    return primary && fallback && primary->IsEmptyBinding() && fallback->IsEmptyBinding();
}

std::optional<syntax::QualifiedName> CallSiteContextWithFallback::GetCallingTypeName() const {
    // A primary that offers the interface but has no name also falls through to the fallback.
    if (const ICallSiteContext2* primary = primary_->AsCallSiteContext2())
        if (std::optional<syntax::QualifiedName> name = primary->GetCallingTypeName())
            return name;
    const ICallSiteContext2* fallback = fallback_->AsCallSiteContext2();
    return fallback ? fallback->GetCallingTypeName() : std::nullopt;
}

std::shared_ptr<const ICallSiteContext>
CallSiteContextExtensions::With(const std::shared_ptr<const ICallSiteContext>& context,
                                const std::shared_ptr<const ICallSiteContext>& callingType,
                                const std::shared_ptr<const ICallSiteContext>& binding) {
    // Contexts are compared by pointer. For a context c, passing null and c returns c itself,
    // while passing another context t as the calling type creates a wrapper. A null `context`
    // comes back as null if nothing differs, and otherwise fails in the wrapper's constructor.
    bool callingTypeSame = !callingType || callingType == context;
    bool bindingSame = !binding || binding == context;
    if (callingTypeSame && bindingSame)
        return context;
    return std::make_shared<const CallSiteContextWith>(context, callingType, binding);
}

std::shared_ptr<const ICallSiteContext>
CallSiteContextExtensions::WithBindingFallback(const std::shared_ptr<const ICallSiteContext>& context,
                                               const std::shared_ptr<const ICallSiteContext>& fallback) {
    if (!fallback || fallback == context)
        return context;
    // A fallback that cannot report emptiness is wrapped, since it might still bind something.
    if (const ICallSiteContext2* fallback2 = fallback->AsCallSiteContext2(); fallback2 && fallback2->IsEmptyBinding())
        return context;
    return std::make_shared<const CallSiteContextWithFallback>(context, fallback);
}

} // namespace quorvale::php::nodes::typeref
