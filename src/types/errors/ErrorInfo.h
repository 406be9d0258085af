// The definition of one kind of published diagnostic: its number, key,
// default severity and category. The analysis adds its own table of these;
// the parser's entries travel wrapped in a `LegacyErrorInfo`.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow::analysis::errors {

/// Severities: -1 hint, 0 information, 1 warning, 2 error, 3 fatal error;
/// 4 means off and only comes out of an override.
class ErrorInfo {
public:
    ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category);
    virtual ~ErrorInfo() = default;
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    int32_t Code() const noexcept { return code_; }
    const std::u16string& Key() const noexcept { return key_; }
    int32_t Severity() const noexcept { return severity_; }
    int32_t Category() const noexcept { return category_; }

    /// The message format with {0}, {1} ... placeholders.
    virtual std::u16string_view FormatString() const = 0;

    /// "PHP" and the code in at least four digits (406 gives "PHP0406").
    const std::u16string& ErrorCode() const;
    static std::u16string GetErrorCode(int32_t code);

private:
    int32_t code_;
    std::u16string key_;
    int32_t severity_;
    int32_t category_;
    mutable std::once_flag codeOnce_;
    mutable std::u16string errorCode_;
};

} // namespace quorvale::php::controlflow::analysis::errors
