// The declaration node of a property of a property declaration list
// («public int $a = 1, $b;»).
#pragma once

#include "nodes/FieldNode.h"

namespace quorvale::php::syntax::ast {
class FieldDecl;
class FieldDeclList;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class FieldDeclNode final : public FieldNode {
public:
    FieldDeclNode(const syntax::ast::FieldDecl* field, const syntax::ast::FieldDeclList* list, const TypeNode* parent);

    /// The list's modifiers, plus read-only for a `@readonly` tag or a
    /// read-only class (PHP makes every property of such a class read-only).
    syntax::PhpMemberAttributes MemberAttributes() const override;
    /// The doc block of the declaration list.
    const php::ast::docblock::IDocBlock* PHPDocBlock() const override;
    const syntax::ast::TypeRef* DeclaredType() const override;
    const syntax::ast::Expression* Initializer() const override;
    const syntax::ast::FieldDeclList& DeclarationList() const noexcept { return *list_; }
    /// The deprecation of the declaration list, which holds the doc comment and attributes.
    int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;

protected:
    const syntax::ast::LangElement* AttributesElement() const override;

private:
    const syntax::ast::FieldDeclList* list_;
};

} // namespace quorvale::php::nodes
