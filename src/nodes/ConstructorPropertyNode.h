// The declaration node of a property promoted from a constructor parameter.
#pragma once

#include "nodes/FieldNode.h"

namespace quorvale::php::syntax::ast {
class FormalParam;
class MethodDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class ConstructorPropertyNode final : public FieldNode {
public:
    ConstructorPropertyNode(const syntax::ast::FormalParam* parameter, const syntax::ast::MethodDecl* constructor,
                            const TypeNode* parent);

    /// The parameter's member modifiers, plus read-only for a read-only
    /// class or a `@readonly` tag.
    syntax::PhpMemberAttributes MemberAttributes() const override { return attributes_; }
    const syntax::ast::TypeRef* DeclaredType() const override;
    const syntax::ast::Expression* Initializer() const override;
    const syntax::ast::FormalParam& Parameter() const noexcept { return *parameter_; }
    const syntax::ast::MethodDecl& Constructor() const noexcept { return *constructor_; }

    /// The documented type: the parameter's own `@var` tag, else its own
    /// `@param` tag of the name, else the constructor's; empty without.
    std::u16string_view DocTypeHint() const;
    /// The documented type when there is one, else the declared type.
    TypeRefMask GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;

private:
    const syntax::ast::FormalParam* parameter_;
    const syntax::ast::MethodDecl* constructor_;
    syntax::PhpMemberAttributes attributes_;
};

} // namespace quorvale::php::nodes
