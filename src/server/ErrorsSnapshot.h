// The diagnostics of one kind in one file, with the source unit they were
// computed from.
#pragma once

#include "syntax/SourceUnit.h"
#include "text/ILineBreaks.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <vector>

namespace quorvale::php::languageserver {

using ErrorList = std::vector<quorvale::php::controlflow::analysis::errors::CommonError>;

struct ErrorsSnapshot {
    /// Never null: an empty shared list stands for none.
    std::shared_ptr<const ErrorList> Errors = EmptyList();
    /// None whenever the list is empty, and for a file kept without its tree
    /// (whose `Lines` stand in: a whole unit per closed file would cost
    /// several times the workspace's text).
    std::shared_ptr<const syntax::SourceUnit> Unit;
    /// The line map of the text the list was found in, when there is no `Unit`.
    std::shared_ptr<const syntax::ILineBreaks> Lines;

    bool HasErrors() const noexcept { return (Unit || Lines) && !Errors->empty(); }

    static const std::shared_ptr<const ErrorList>& EmptyList() {
        static const std::shared_ptr<const ErrorList> empty = std::make_shared<const ErrorList>();
        return empty;
    }
};

} // namespace quorvale::php::languageserver
