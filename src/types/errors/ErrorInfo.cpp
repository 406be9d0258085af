#include "types/errors/ErrorInfo.h"

#include "text/Utf.h"

#include <cstdio>

namespace quorvale::php::controlflow::analysis::errors {

ErrorInfo::ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category)
    : code_(code), key_(std::move(key)), severity_(severity), category_(category) {}

const std::u16string& ErrorInfo::ErrorCode() const {
    std::call_once(codeOnce_, [this] { errorCode_ = GetErrorCode(code_); });
    return errorCode_;
}

std::u16string ErrorInfo::GetErrorCode(int32_t code) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "PHP%04d", static_cast<int>(code));
    return text::AsciiToUtf16(digits);
}

} // namespace quorvale::php::controlflow::analysis::errors
