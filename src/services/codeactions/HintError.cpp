/*
 * Composes the hint's message once, in the constructor, so `FormatString` can return a view of the
 * stored member without building text.
 */
#include "services/codeactions/HintError.h"

#include "services/Resources.h"

namespace quorvale::languageserver::codeactions {

HintError::HintError(std::u16string_view title, protocol::CodeActionInfo info)
    : ErrorInfo(Code, u"HintError", -1, 4), info_(std::move(info)) {
    message_ = std::u16string(utils::Resources::Hint());
    message_ += u": ";
    message_ += title;
}

} // namespace quorvale::languageserver::codeactions
