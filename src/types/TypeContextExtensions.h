// Type contexts that stand for no declaration, and questions about call sites.
#pragma once

#include "types/TypeRefContext.h"
#include "types/nodes/TypeContextInterfaces.h"

namespace quorvale::php::controlflow::typeref {

class TypeContextExtensions {
public:
    TypeContextExtensions() = delete;

    /// The shared type context of code outside any declaration: self is
    /// mixed, there is no parent and no template parameter.
    class EmptyGlobalTypeContext final : public nodes::typeref::ITypeContext {
    public:
        TypeRefMask GetSelfTypeRef(TypeRefContext&) const override { return TypeRefMask::Mixed(); }
        TypeRefMask GetParentTypeRef(TypeRefContext&) const override { return TypeRefMask(); }
        bool TryGetTypeArgument(TypeRefContext&, const syntax::Name&, const nodes::typeref::ICallSiteContext*,
                                TypeRefMask& mask) const override {
            mask = TypeRefMask();
            return false;
        }
    };

    static const EmptyGlobalTypeContext& EmptyGlobal() noexcept {
        static const EmptyGlobalTypeContext instance;
        return instance;
    }

    /// True for null; false for a context that cannot tell; otherwise
    /// whether it has bound no template parameter.
    static bool IsEmptyBinding(const nodes::typeref::ICallSiteContext* callSite) {
        if (!callSite)
            return true;
        const nodes::typeref::ICallSiteContext2* rich = callSite->AsCallSiteContext2();
        return rich && rich->IsEmptyBinding();
    }
};

} // namespace quorvale::php::controlflow::typeref
