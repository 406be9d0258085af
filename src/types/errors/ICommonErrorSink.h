// Where checks add diagnostics: the analysis itself, or a temporary sink
// whose errors are kept or thrown away later.
#pragma once

#include "types/errors/CommonError.h"

namespace quorvale::php::controlflow::analysis::helpers {

class ICommonErrorSink {
public:
    virtual ~ICommonErrorSink() = default;
    /// Whether the sink keeps what it is given.
    virtual bool AcceptsErrors() const = 0;
    virtual void Add(errors::CommonError error) = 0;

protected:
    ICommonErrorSink() = default;
    ICommonErrorSink(const ICommonErrorSink&) = default;
    ICommonErrorSink& operator=(const ICommonErrorSink&) = default;
};

} // namespace quorvale::php::controlflow::analysis::helpers
