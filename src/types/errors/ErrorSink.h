// Collects the errors a parse reports, as published diagnostics.
#pragma once

#include "syntax/IErrorSink.h"
#include "text/ObjectPool.h"
#include "types/errors/CommonError.h"

#include <vector>

namespace quorvale::php::controlflow::analysis::errors {

/// One parse's collector; used by one thread.
class ErrorSink final : public syntax::IErrorSink<syntax::Span> {
public:
    using syntax::IErrorSink<syntax::Span>::Error;

    /// Wraps the parser entry (`LegacyErrorInfo`) and keeps a copy of the arguments.
    void Error(syntax::Span span, const syntax::ErrorInfo& info, std::span<const std::u16string_view> args) override;
    /// Keeps a diagnostic of the analysis table as it is.
    void Error(CommonError error) { Add(std::move(error)); }
    void Add(CommonError error) { errors_.push_back(std::move(error)); }

    /// Whether any collected error is an error or a fatal error by severity.
    bool HasError() const noexcept;
    /// Whether any collected error is a syntax error (code 2014).
    bool HasSyntaxError() const noexcept;
    const std::vector<CommonError>& Errors() const noexcept { return errors_; }
    std::vector<CommonError> TakeErrors() noexcept { return std::move(errors_); }
    /// Forgets every error; the pool does it when a sink comes back.
    void Clear() noexcept { syntax::ClearForReuse(errors_); }

    /// Sinks for parses: at most twice the processor count kept idle; a sink
    /// given back is emptied.
    static syntax::ObjectPool<ErrorSink>& Pool();

private:
    std::vector<CommonError> errors_;
};

} // namespace quorvale::php::controlflow::analysis::errors
