#include "types/errors/ErrorSink.h"

#include "syntax/SyntaxError.h"
#include "types/errors/LegacyErrorInfo.h"

namespace quorvale::php::controlflow::analysis::errors {

void ErrorSink::Error(syntax::Span span, const syntax::ErrorInfo& info, std::span<const std::u16string_view> args) {
    errors_.emplace_back(LegacyErrorInfo::Get(info), span, std::vector<std::u16string>(args.begin(), args.end()));
}

bool ErrorSink::HasSyntaxError() const noexcept {
    for (const CommonError& error : errors_)
        if (error.Info()->Code() == syntax::SyntaxError::SyntaxErrorId)
            return true;
    return false;
}

} // namespace quorvale::php::controlflow::analysis::errors
