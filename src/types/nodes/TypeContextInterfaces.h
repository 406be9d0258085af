// How a declaration hands self, parent and template arguments to the type
// model, and how a call site answers its calling type and bindings.
//
// Tables (`TypeRefContext`) are used by one thread at a time, so every query
// takes the table by reference and may add references to it.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "types/TypeRefMask.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quorvale::php::syntax::ast {
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::nodes::typeref {

using controlflow::typeref::TypeRefContext;

class ICallSiteContext;
class ICallSiteContext2;

/// A declaration (or code outside any) as the type model sees it.
class ITypeContext {
public:
    virtual ~ITypeContext() = default;
    /// The mask of `self` in `table`.
    virtual TypeRefMask GetSelfTypeRef(TypeRefContext& table) const = 0;
    /// The mask of `parent` in `table`; void when there is none (callers add
    /// their own flags to it).
    virtual TypeRefMask GetParentTypeRef(TypeRefContext& table) const = 0;
    /// The mask of the template parameter `templateName`; `callSite` is the
    /// call being analysed, or null.
    virtual bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                    const ICallSiteContext* callSite, TypeRefMask& mask) const = 0;
};

/// The call through which a member is reached: the type it is called on and
/// the bindings of the callee's template parameters.
class ICallSiteContext {
public:
    virtual ~ICallSiteContext() = default;
    /// The mask of the type on which the member is called.
    virtual TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const = 0;
    virtual bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table,
                                     TypeRefMask& mask) const = 0;

    /// The richer form of this context, or null.
    virtual const ICallSiteContext2* AsCallSiteContext2() const { return nullptr; }

    /// Wrappers hash like the context they wrap; by default the identity.
    virtual std::size_t GetHashCode() const noexcept { return std::hash<const void*>()(this); }
};

class ICallSiteContext2 : public ICallSiteContext {
public:
    /// No template parameter has been bound.
    virtual bool IsEmptyBinding() const = 0;
    /// The calling type's name, or none.
    virtual std::optional<syntax::QualifiedName> GetCallingTypeName() const = 0;

    const ICallSiteContext2* AsCallSiteContext2() const override { return this; }
};

/// Turns a type written in the syntax tree into a mask of the table.
class ITypeRefContext {
public:
    virtual ~ITypeRefContext() = default;
    virtual TypeRefMask GetTypeMask(const syntax::ast::TypeRef& typeRef) = 0;
};

} // namespace quorvale::php::nodes::typeref
