// Providers offer the code actions of one kind of syntax element. They keep
// no state: one instance serves every request on every thread.
#pragma once

#include "refactoring/codeactions/SimpleCodeAction.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeCast.h"

#include <typeindex>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::refactoring::codeactions {

class ICodeActionProvider {
public:
    virtual ~ICodeActionProvider() = default;
    /// The exact class of element served.
    virtual std::type_index ElementType() const = 0;
    /// Adds zero or more actions for `element`; `project` may be null.
    virtual void Resolve(CodeActionList& result, const nodes::project::IProject* project,
                         syntax::ast::LangElement* element, syntax::Span span) const = 0;
};

template <class T>
class CodeActionProvider : public ICodeActionProvider {
public:
    std::type_index ElementType() const final { return typeid(T); }
    void Resolve(CodeActionList& result, const nodes::project::IProject* project, syntax::ast::LangElement* element,
                 syntax::Span span) const final {
        if (T* typed = syntax::ast::NodeCast<T>(element))
            ResolveTyped(result, project, *typed, span);
    }

protected:
    virtual void ResolveTyped(CodeActionList& result, const nodes::project::IProject* project, T& element,
                              syntax::Span span) const = 0;
};

} // namespace quorvale::php::refactoring::codeactions
