// What one caret recognition knows of the place around the caret.
#pragma once

#include "types/nodes/IKeywordContext.h"

#include <cstdint>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class LangElement;
class TypeDecl;
class FieldDeclList;
class FieldDecl;
class PropertyDecl;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::codesense::parser {

class TokensBuffer;

/// A value record copied into every part of one recognition. It is also the
/// keyword rules' view of the caret: the scope kind comes from the routine's
/// element, the enclosing type from `TypeDecl`.
struct CodeSenseContext final : nodes::IKeywordContext {
    /// The file's declaration node (opaque to the grammar).
    const void* File = nullptr;
    /// The routine whose body contains the caret.
    const controlflow::analysis::IRoutine* Routine = nullptr;
    /// The innermost type declaration containing the caret.
    const syntax::ast::TypeDecl* TypeDecl = nullptr;
    /// The property declaration containing the caret.
    const syntax::ast::FieldDecl* PropertyDecl = nullptr;
    /// The property with hooks containing the caret.
    const syntax::ast::PropertyDecl* HookedProperty = nullptr;
    TokensBuffer* Tokens = nullptr;
    const syntax::NamingContext* Naming = nullptr;
    /// Caret position in the syntax tree's text.
    int32_t Position = 0;
    /// Caret offset in the token buffer's text.
    int32_t Offset = 0;

    /// `FunctionDecl`, `MethodDecl`, `LambdaFunctionExpr`, `PropertyHookDecl`
    /// or the file's `GlobalCode`; null without a routine.
    const syntax::ast::LangElement* RoutineElement() const noexcept;
    /// The caret stands directly in the body of `TypeDecl`, between its
    /// members: not in one of its methods, a property default or a constant value.
    bool IsInTypeDeclaration() const;

    nodes::KeywordScopeKind ScopeKind() const override;
    bool HasEnclosingType() const override { return TypeDecl != nullptr; }
};

} // namespace quorvale::php::codesense::parser
