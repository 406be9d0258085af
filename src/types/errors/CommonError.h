// One reported diagnostic: its definition, the marked span, the message
// arguments and its current severity.
#pragma once

#include "text/Span.h"
#include "types/errors/ErrorInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::errors {

class CommonError {
public:
    /// A missing definition fails with an argument-null error naming "info".
    CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args = {});

    const std::shared_ptr<const ErrorInfo>& Info() const noexcept { return info_; }
    const std::vector<std::u16string>& Args() const noexcept { return args_; }
    syntax::Span Span() const noexcept { return span_; }
    /// Starts as the definition's severity; later stages may lower it.
    int32_t Severity() const noexcept { return severity_; }
    void SetSeverity(int32_t severity) noexcept { severity_ = severity; }
    /// Severity 2 (error) or 3 (fatal).
    bool IsError() const noexcept { return severity_ == 2 || severity_ == 3; }

    /// A replacement text for the marked span that quick fixes offer; none by default.
    const std::optional<std::u16string>& Text() const noexcept { return text_; }
    void SetText(std::u16string text) { text_ = std::move(text); }

    /// The message: the definition's format filled with the arguments.
    std::u16string ToString() const;

private:
    std::shared_ptr<const ErrorInfo> info_;
    std::vector<std::u16string> args_;
    std::optional<std::u16string> text_;
    syntax::Span span_;
    int32_t severity_;
};

} // namespace quorvale::php::controlflow::analysis::errors
