// The type questions the refactorings ask of expressions and type references.
#pragma once

#include "syntax/QualifiedName.h"

#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring {

/// `scope` is the routine element (function, method, closure, hook) the
/// expression belongs to, or the file's `GlobalCode`.
class ITypeProvider {
public:
    virtual ~ITypeProvider() = default;
    /// The classes the expression may hold; empty when unknown.
    virtual std::vector<syntax::QualifiedName> GetTypeOf(const syntax::ast::LangElement* scope,
                                                         const syntax::ast::Expression* expression) const = 0;
    /// The class the type reference names; the empty name when unknown.
    virtual syntax::QualifiedName GetTypeOf(const syntax::ast::LangElement* scope,
                                            const syntax::ast::TypeRef* type) const = 0;
};

/// The member a member search looks for; the default (no method, empty name)
/// asks about the classes alone.
struct MemberDescriptor {
    bool IsMethod = false;
    syntax::Name Name;
};

} // namespace quorvale::php::refactoring
