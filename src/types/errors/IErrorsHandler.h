// Receives the diagnostics of each analysed routine; the project's analysis
// keeps them on the routine's syntax element until the file is collected.
#pragma once

#include "types/errors/CommonError.h"

#include <span>

namespace quorvale::php::controlflow::analysis {
class IRoutine;
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::controlflow::analysis::errors {

class IErrorsHandler {
public:
    virtual ~IErrorsHandler() = default;
    /// `errors` may be empty: the routine then has nothing stored.
    virtual void HandleErrors(const IRoutine& routine, std::span<const CommonError> errors) = 0;

protected:
    IErrorsHandler() = default;
    IErrorsHandler(const IErrorsHandler&) = default;
    IErrorsHandler& operator=(const IErrorsHandler&) = default;
};

} // namespace quorvale::php::controlflow::analysis::errors
