// The registry of code action providers, keyed by an expression's operation
// or by an element's exact class, and the search for the actions of a span.
#pragma once

#include "refactoring/codeactions/CodeActionProvider.h"
#include "syntax/ast/Operations.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace quorvale::php::syntax::ast {
class GlobalCode;
}

namespace quorvale::php::refactoring::codeactions {

class CodeActionsResolver {
public:
    CodeActionsResolver() = delete;

    /// Adds the actions of every element of `root` that intersects `span`
    /// (none for an invalid span) and returns how many were added. A null
    /// `result` fails with an argument-null error naming "result"; `project`
    /// may be null.
    static int32_t GetCodeActions(CodeActionList* result, const nodes::project::IProject* project,
                                  syntax::ast::GlobalCode* root, syntax::Span span);

    /// The provider an element reaches: by operation first, then by exact
    /// class; null when none.
    static const ICodeActionProvider* FindProvider(const syntax::ast::LangElement* element);

    /// Every element of `root` whose entire span intersects or touches `span`
    /// (and every element without a span), depth first in document order.
    static void ForEachIntersecting(syntax::ast::LangElement* root, syntax::Span span,
                                    const std::function<void(syntax::ast::LangElement*)>& visit);

private:
    struct Registry;
    static const Registry& TheRegistry();
};

} // namespace quorvale::php::refactoring::codeactions
