// The declaration node of a property declared with hooks
// («public int $x { get => 1; }»).
#pragma once

#include "nodes/FieldNode.h"

namespace quorvale::php::syntax::ast {
class PropertyDecl;
class PropertyHookDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class PropertyNode final : public FieldNode {
public:
    PropertyNode(const syntax::ast::PropertyDecl* declaration, const TypeNode* parent);

    /// The declaration's modifiers, plus abstract inside an interface.
    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::ast::TypeRef* DeclaredType() const override;
    const syntax::ast::Expression* Initializer() const override;
    const syntax::ast::PropertyDecl& Declaration() const noexcept { return *declaration_; }
    /// The first hook named "get" (ignoring case), or null.
    const syntax::ast::PropertyHookDecl* GetterHook() const;
    bool TryGetGetter(std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const override;

private:
    const syntax::ast::PropertyDecl* declaration_;
};

} // namespace quorvale::php::nodes
