/*
 * Gathers a parse's errors in report order, wrapping parser entries as shared definitions so that
 * the queries can test severity and code alike for both kinds.
 */
#include "types/errors/ErrorSink.h"

#include "syntax/SyntaxError.h"
#include "types/errors/LegacyErrorInfo.h"

namespace quorvale::php::controlflow::analysis::errors {

void ErrorSink::Error(syntax::Span span, const syntax::ErrorInfo& info, std::span<const std::u16string_view> args) {
    // The arguments arrive as views, so they are copied into owned strings that can outlive the
    // caller's text.
    errors_.emplace_back(LegacyErrorInfo::Get(info), span, std::vector<std::u16string>(args.begin(), args.end()));
}

bool ErrorSink::HasError() const noexcept {
    for (const CommonError& error : errors_)
        if (error.IsError())
            return true;
    return false;
}

bool ErrorSink::HasSyntaxError() const noexcept {
    // Comparing codes is enough for parser errors, because LegacyErrorInfo::Get gives syntax-error
    // entries this code whatever their own number.
    for (const CommonError& error : errors_)
        if (error.Info()->Code() == syntax::SyntaxError::SyntaxErrorId)
            return true;
    return false;
}

syntax::ObjectPool<ErrorSink>& ErrorSink::Pool() {
    static syntax::ImmortalPool<ErrorSink> pool([] { return std::make_unique<ErrorSink>(); },
                                                syntax::PoolSizeForProcessors(), [](ErrorSink& sink) { sink.Clear(); });
    return pool.Get();
}

} // namespace quorvale::php::controlflow::analysis::errors
