// The diagnostics of a routine's last completed check pass, kept on its syntax
// element: the file's collector and on-demand readers always see whole lists.
#pragma once

#include "syntax/PropertyObject.h"
#include "text/SharedSlot.h"
#include "types/errors/CommonError.h"
#include "types/errors/IErrorsHandler.h"

#include <atomic>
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

    /// No flags recorded: the list counts for no analysis flags.
    static constexpr int32_t NoFlags = -1;

    text::SharedSlot<List> Errors{nullptr};
    /// The analysis flags the stored list was made under.
    std::atomic<int32_t> Flags{NoFlags};

    /// Stores a non-empty list on the element, and forgets what was stored
    /// for an empty one. A null element is ignored.
    static void Store(const syntax::ast::LangElement* element, std::span<const errors::CommonError> errors);
    /// The same, recording the flags the list was made under (also for an
    /// empty list), so that results made under other flags are not reused.
    static void Store(const syntax::ast::LangElement* element, std::span<const errors::CommonError> errors,
                      int32_t flags);
    /// The flags of the stored list; `NoFlags` when none were recorded.
    static int32_t FlagsOf(const syntax::ast::LangElement* element);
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
