// The diagnostics of a routine's last completed check pass, kept on its syntax
// element: the file's collector and on-demand readers always see whole lists.
#pragma once

#include "syntax/PropertyObject.h"
#include "text/SharedSlot.h"
#include "types/errors/CommonError.h"
#include "types/errors/IErrorsHandler.h"

#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

class RoutineErrors final : public syntax::PropertyObject {
public:
    using List = std::vector<errors::CommonError>;

    text::SharedSlot<List> Errors{nullptr};

    /// Stores a non-empty list on the element, and forgets what was stored
    /// for an empty one. A null element is ignored.
    static void Store(const syntax::ast::LangElement* element, std::span<const errors::CommonError> errors);
    /// What the element's last report stored; an empty list when nothing.
    static std::shared_ptr<const List> Get(const syntax::ast::LangElement* element);
};

/// The errors handler that keeps each routine's report on its element.
class StoredErrorsHandler final : public errors::IErrorsHandler {
public:
    void HandleErrors(const IRoutine& routine, std::span<const errors::CommonError> errors) override;
    /// The process's one instance: it holds nothing of its own.
    static StoredErrorsHandler& Instance();
};

} // namespace quorvale::php::controlflow::analysis
