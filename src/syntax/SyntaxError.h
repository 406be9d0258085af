// The entry of a syntax error.
#pragma once

#include "syntax/ErrorInfo.h"

namespace quorvale::php::syntax {

/// The syntax-error entry: id 2014, fatal, key "syntax_error". It has one
/// instance, `FatalErrors::syntax_error`; consumers recognise it by its type.
class SyntaxError final : public ErrorInfo {
public:
    static constexpr int32_t SyntaxErrorId = 2014;

    constexpr SyntaxError() noexcept = default;

    int32_t Id() const noexcept override { return SyntaxErrorId; }
    std::u16string_view MessageId() const noexcept override { return u"syntax_error"; }
    ErrorSeverity Severity() const noexcept override { return ErrorSeverity::FatalError; }
};

} // namespace quorvale::php::syntax
