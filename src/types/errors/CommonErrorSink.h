// A temporary collection of diagnostics, for instance of one overload
// candidate while the candidates of a call are tried; used by one thread.
#pragma once

#include "text/ObjectPool.h"
#include "types/errors/ICommonErrorSink.h"

#include <vector>

namespace quorvale::php::controlflow::analysis::helpers {

class CommonErrorSink final : public ICommonErrorSink {
public:
    bool AcceptsErrors() const override { return true; }
    void Add(errors::CommonError error) override { errors_.push_back(std::move(error)); }
    /// Appends `error` and answers the kept copy.
    const errors::CommonError& AddError(errors::CommonError error) {
        errors_.push_back(std::move(error));
        return errors_.back();
    }

    /// Adds every error, in the order collected, to a target that accepts
    /// errors; adds nothing to one that does not.
    void CopyTo(ICommonErrorSink& target) const;

    const std::vector<errors::CommonError>& Errors() const noexcept { return errors_; }
    void Clear() noexcept { syntax::ClearForReuse(errors_); }

private:
    std::vector<errors::CommonError> errors_;
};

/// The shared sinks: at most twice the processor count kept idle; a sink
/// given back is emptied.
class CommonErrorSinkPool {
public:
    CommonErrorSinkPool() = delete;
    static syntax::ObjectPool<CommonErrorSink>& Pool();
};

} // namespace quorvale::php::controlflow::analysis::helpers
