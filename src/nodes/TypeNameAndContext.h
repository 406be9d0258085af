// A type name found for a method that documents none itself: taken from the
// same method of a parent class, an implemented interface or a used trait,
// the way a documentation comment inherits, with what is needed to resolve
// it later.
#pragma once

#include "text/SharedString.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::nodes {

struct TypeNameAndContext {
    /// The declaration the type was found in, for self, static and template
    /// names; valid while `Owner` is held.
    const typeref::ITypeContext* TypeContext = nullptr;
    /// Through which the found declaration's template arguments bind.
    std::shared_ptr<const typeref::ICallSiteContext> CallSite;
    text::SharedString TypeText;
    const syntax::NamingContext* Naming = nullptr;
    /// Keeps the declaration (and the class graph) the pointers refer to.
    std::shared_ptr<const void> Owner;

    bool IsEmpty() const noexcept { return TypeText.IsNull() && !TypeContext && !CallSite && !Naming; }

    /// A method's own type of one kind (its return type, or the type of the
    /// parameter at `index`).
    using TypeGetter = TypeHintValue (*)(const IMethodNode& method, int32_t index);

    /// The function's own documented return type; empty for no node.
    static TypeNameAndContext GetReturnTypeName(const IFunctionNode* function);

    /// The documented return type of the method, else of the same method of
    /// the nearest base type that documents it. `tables` are those the
    /// method belongs to; a source method without them uses its project's.
    static TypeNameAndContext
    ResolveReturnTypeNameRecursively(const std::shared_ptr<const IMethodNode>& method,
                                     const std::shared_ptr<const typeref::ICallSiteContext>& callSite,
                                     std::shared_ptr<const tables::ITables> tables = nullptr);
    /// The same for the parameter at `index`.
    static TypeNameAndContext
    ResolveParameterTypeNameRecursively(const std::shared_ptr<const IMethodNode>& method,
                                        const std::shared_ptr<const typeref::ICallSiteContext>& callSite, int32_t index,
                                        std::shared_ptr<const tables::ITables> tables = nullptr);

    /// The search itself. Private methods and constructors inherit nothing.
    static TypeNameAndContext ResolveTypeNameRecursively(
        const std::shared_ptr<const IMethodNode>& method, const std::shared_ptr<const tables::ITables>& tables,
        const std::shared_ptr<const typeref::ICallSiteContext>& callSite, TypeGetter getter, int32_t index);
};

} // namespace quorvale::php::nodes
