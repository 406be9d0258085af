// The description of one kind of problem that the lexer, the parser or a node factory reports.
#pragma once

#include "syntax/ErrorSeverity.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {

/// One kind of problem: a numeric id, the key of its text and a severity.
/// Entries live in the static tables `Warnings`, `Errors` and `FatalErrors`;
/// ids are not unique, so consumers identify an entry by its address.
class ErrorInfo {
public:
    virtual int32_t Id() const noexcept = 0;
    virtual std::u16string_view MessageId() const noexcept = 0;
    virtual ErrorSeverity Severity() const noexcept = 0;

    /// The text of the entry's key; the key itself when the texts hold none.
    std::u16string_view Text() const;
    /// The text with the placeholders {0}, {1} ... filled from `args`.
    std::u16string Format(std::span<const std::u16string_view> args) const;
    std::u16string Format(std::initializer_list<std::u16string_view> args = {}) const {
        return Format(std::span<const std::u16string_view>(args.begin(), args.size()));
    }

protected:
    // Entries are static and never destroyed through this base.
    ~ErrorInfo() = default;
    constexpr ErrorInfo() = default;
    constexpr ErrorInfo(const ErrorInfo&) = default;
    ErrorInfo& operator=(const ErrorInfo&) = delete;
};

/// An ordinary entry: stores the three values given at construction.
class ErrorInfo_ final : public ErrorInfo {
public:
    constexpr ErrorInfo_(int32_t id, std::u16string_view messageId, ErrorSeverity severity) noexcept
        : id_(id), messageId_(messageId), severity_(severity) {}

    int32_t Id() const noexcept override { return id_; }
    std::u16string_view MessageId() const noexcept override { return messageId_; }
    ErrorSeverity Severity() const noexcept override { return severity_; }

private:
    int32_t id_;
    std::u16string_view messageId_;
    ErrorSeverity severity_;
};

} // namespace quorvale::php::syntax
