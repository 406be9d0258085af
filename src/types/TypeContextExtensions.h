// Type contexts that stand for no declaration, and questions about call sites.
#pragma once

#include "text/SharedSlot.h"
#include "types/TypeAliasRef.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <atomic>
#include <memory>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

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

    /// The type context of a syntax element: the type declaration that
    /// contains it, and the aliases and templates visible there. Imported
    /// aliases resolve against the tables of the project the element's
    /// source unit belongs to (`ISourceUnitWithProject`); mixed without one.
    /// The element's tree must outlive the context.
    class TypeContext final : public nodes::typeref::ITypeContext {
    public:
        /// A null `context` fails with an argument-null error naming "context".
        explicit TypeContext(const syntax::ast::LangElement* context);

        const syntax::ast::TypeDecl* Declaration() const noexcept { return declaration_; }
        const syntax::ast::LangElement* Element() const noexcept { return element_; }
        TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
        TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
        bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    private:
        using Aliases = std::vector<std::shared_ptr<const nodes::typeref::TypeAliasRef>>;
        const Aliases& CollectTypeArgs() const;

        const syntax::ast::LangElement* element_;
        const syntax::ast::TypeDecl* declaration_;
        // Published once; a race computes the list twice and keeps the first.
        // The slot owns it; `ready_` points at it once published, so later
        // questions read it without taking the slot's lock.
        mutable text::SharedSlot<Aliases> aliases_{nullptr};
        mutable std::atomic<const Aliases*> ready_{nullptr};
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
