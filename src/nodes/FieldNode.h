// The base of the declaration nodes of properties written in a class body:
// the declared, promoted and hooked properties.
#pragma once

#include "nodes/VariableNode.h"

#include <memory>
#include <string_view>

namespace quorvale::php::syntax::ast {
class Expression;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::nodes {

class TypeNode;

class FieldNode : public VariableNode, public virtual IFieldNode {
public:
    using TypeRefMask = typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;

    /// Without "$".
    text::SharedString Name() const override { return memberName_.Value(); }
    NodeKind Kind() const override { return NodeKind::Field; }
    const syntax::Name& MemberName() const override { return memberName_; }
    const tables::ITableType* MemberOf() const override;
    /// The type node that declares the property.
    const TypeNode& DeclaringType() const noexcept { return *declaringType_; }
    /// "static" for a static property, missing otherwise.
    text::SharedString VariableKeyword() const override;
    /// The initializer's source text; missing without one.
    text::SharedString InitialValue() const override;

    /// The declared type, or null.
    virtual const syntax::ast::TypeRef* DeclaredType() const = 0;
    /// The initializer (a default value for a promoted parameter), or null.
    virtual const syntax::ast::Expression* Initializer() const = 0;

    /// The declared type, then the documented one merged into it; null is
    /// added for a null initializer of a nullable type. `flags` with a
    /// non-zero low byte stop before the project's dynamic properties.
    TypeRefMask GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;
    /// The declared mask refined by the documented one: the documented mask
    /// wins when the declared one says nothing, is mixed, is an untyped
    /// array under a documented array, or (in a project) accepts it;
    /// otherwise both are united.
    TypeRefMask MergeTypes(TypeRefContext& table, TypeRefMask declared, TypeRefMask documented) const;
    /// The get hook as a routine; only a property with hooks has one.
    virtual bool TryGetGetter(std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const;

protected:
    FieldNode(const TypeNode* parent, const syntax::ast::LangElement* element, syntax::Name name);

    /// The documented type text (`@var`), or empty.
    virtual std::u16string_view DocumentedType() const;
    /// The element whose attributes describe the property.
    virtual const syntax::ast::LangElement* AttributesElement() const { return Element(); }
    /// Whether the member attributes carry the bit.
    bool HasAttribute(syntax::PhpMemberAttributes attribute) const;

private:
    const TypeNode* declaringType_;
    syntax::Name memberName_;
};

} // namespace quorvale::php::nodes
