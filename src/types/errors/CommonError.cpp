#include "types/errors/CommonError.h"

#include "syntax/Strings.h"
#include "text/Exceptions.h"

#include <string_view>

namespace quorvale::php::controlflow::analysis::errors {

CommonError::CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args)
    : info_(std::move(info)), args_(std::move(args)), span_(span) {
    if (!info_)
        throw ArgumentNullException("info");
    severity_ = info_->Severity();
}

std::u16string CommonError::ToString() const {
    std::vector<std::u16string_view> views(args_.begin(), args_.end());
    return syntax::Strings::Format(info_->FormatString(), views);
}

} // namespace quorvale::php::controlflow::analysis::errors
