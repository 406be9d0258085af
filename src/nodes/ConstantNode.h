// The declaration node of a global constant (a file-level `const` or a
// `define` call), and the base of class constants and enum cases.
#pragma once

#include "nodes/BaseAstNode.h"
#include "nodes/ConstantDeclarationInfo.h"
#include "syntax/QualifiedName.h"

#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class Expression;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class ConstantNode : public BaseAstNode, public virtual IConstantNode {
public:
    using TypeRefMask = typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;

    /// `name` is the resolved qualified name for a global constant and the
    /// bare name for a member; `value` and `docBlock` may be null.
    ConstantNode(const BaseAstNode* parent, const syntax::ast::LangElement* element, syntax::QualifiedName name,
                 syntax::Span nameSpan, const syntax::ast::Expression* value,
                 const php::ast::docblock::IDocBlock* docBlock);

    /// One node per declaration that resolves to a constant, in order.
    static std::vector<std::unique_ptr<ConstantNode>> CreateArray(std::span<const ConstantDeclarationInfo> declarations,
                                                                  const BaseAstNode* parent);

    text::SharedString Name() const override { return name_.Name().Value(); }
    NodeKind Kind() const override { return NodeKind::Constant; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    const php::ast::docblock::IDocBlock* PHPDocBlock() const override { return docBlock_; }
    syntax::Span NameSpan() const noexcept { return nameSpan_; }
    /// The value expression, or null.
    const syntax::ast::Expression* Value() const noexcept { return value_; }

    /// The parent when it is a type context, else the context outside any declaration.
    const typeref::ITypeContext& TypeContext() const;
    /// The type as PHPDoc text when it is known without analysis, or missing.
    text::SharedString KnownType() const override;
    /// The value's source text, or missing without a value.
    text::SharedString KnownValue() const override;
    TypeRefMask GetType(TypeRefContext& table, const typeref::ICallSiteContext* callSite) const override;
    bool TryGetValue(tables::ConstantValue& value) const override;
    /// The type the analysis of the routine holding the value inferred for
    /// it, with the table it indexes; false when nothing was inferred.
    virtual bool TryAnalyseType(std::shared_ptr<const TypeRefContext>& context, TypeRefMask& mask) const;

protected:
    /// The type the declaration states (a typed class constant), or null.
    virtual const syntax::ast::TypeRef* DeclaredType() const { return nullptr; }
    /// The naming context of the declaration.
    const syntax::NamingContext* Naming() const;

private:
    syntax::QualifiedName name_;
    syntax::Span nameSpan_;
    const syntax::ast::Expression* value_;
    const php::ast::docblock::IDocBlock* docBlock_;
};

} // namespace quorvale::php::nodes
