// Where the documented types of a routine's parameters and return value come
// from: its own doc block, or for a method the nearest overridden method that
// documents them.
#pragma once

#include "types/TypeRefMask.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <memory>
#include <string_view>

namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::syntax::ast {
class FunctionDecl;
class MethodDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis::helpers {

class ExpectedRoutineDocType {
public:
    /// The kinds: 1 parameters, 2 the return value, any other the whole block.
    static constexpr int32_t ParametersKind = 1;
    static constexpr int32_t ReturnKind = 2;
    static constexpr int32_t WholeKind = 0;

    ExpectedRoutineDocType() = default;

    const php::ast::docblock::IDocBlock* DocBlock() const noexcept { return docBlock_; }
    /// Keeps the tree of an inherited block alive (a closed file's tree goes
    /// once nobody holds one of its nodes); none for the routine's own block.
    const std::shared_ptr<const void>& DocBlockOwner() const noexcept { return docBlockOwner_; }
    /// The routine whose own expected types stand in when the block says nothing.
    const std::shared_ptr<const nodes::tables::ITableFunction>& Fallback() const noexcept { return fallback_; }
    const std::shared_ptr<const nodes::typeref::ITypeContext>& TypeContext() const noexcept { return typeContext_; }
    const nodes::typeref::ICallSiteContext* CallSite() const noexcept { return callSite_; }
    bool IsEmpty() const noexcept { return !docBlock_ && !fallback_ && !typeContext_; }

    static ExpectedRoutineDocType Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                          const php::ast::docblock::IDocBlock* docBlock);
    static ExpectedRoutineDocType Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                          const syntax::ast::FunctionDecl* function);
    /// The method's own block when it is private, a constructor or says what
    /// `kind` asks; otherwise the first base type's method (in walk order)
    /// whose block does, or that is not declared in source.
    static ExpectedRoutineDocType Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                          const std::shared_ptr<const nodes::tables::ITables>& tables,
                                          const syntax::ast::MethodDecl* method, int32_t kind);

    static bool Satisfies(const php::ast::docblock::IDocBlock* docBlock, int32_t kind);

    bool TryResolveParameterType(int32_t index, std::u16string_view name, typeref::TypeRefContext& table,
                                 nodes::typeref::TypeRefMask& mask) const;
    bool TryResolveReturnType(typeref::TypeRefContext& table, nodes::typeref::TypeRefMask& mask) const;

private:
    const php::ast::docblock::IDocBlock* docBlock_ = nullptr;
    std::shared_ptr<const void> docBlockOwner_;
    std::shared_ptr<const nodes::tables::ITableFunction> fallback_;
    std::shared_ptr<const nodes::typeref::ITypeContext> typeContext_;
    const nodes::typeref::ICallSiteContext* callSite_ = nullptr;
};

} // namespace quorvale::php::controlflow::analysis::helpers
