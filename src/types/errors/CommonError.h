// One reported diagnostic: its definition, the marked span, the message
// arguments and its current severity.
#pragma once

#include "text/Span.h"
#include "types/errors/ErrorInfo.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::errors {

/// What a kind of diagnostic keeps beside its message for the quick fixes;
/// the subclasses of `CommonError` define one each.
class ErrorData {
public:
    virtual ~ErrorData() = default;
};

/// A value: copies share the extra data of a subclass, so a diagnostic kept as
/// a plain `CommonError` still answers `DataAs` of its kind.
class CommonError {
public:
    /// A missing definition fails with an argument-null error naming "info".
    CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span);
    /// One argument, kept without a list.
    CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::u16string arg);
    /// An empty list keeps nothing and a list of one keeps its single value.
    CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args);
    /// A braced list of arguments (`{a, b}`), which would otherwise also read
    /// as the iterator pair of one string.
    CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::initializer_list<std::u16string> args)
        : CommonError(std::move(info), span, std::vector<std::u16string>(args)) {}

    const std::shared_ptr<const ErrorInfo>& Info() const noexcept { return info_; }
    std::span<const std::u16string> Args() const noexcept;
    syntax::Span Span() const noexcept { return span_; }
    /// Starts as the definition's severity; later stages may lower it.
    int32_t Severity() const noexcept { return severity_; }
    void SetSeverity(int32_t severity) noexcept { severity_ = severity; }
    /// Severity 2 (error) or 3 (fatal).
    bool IsError() const noexcept { return severity_ == 2 || severity_ == 3; }

    /// A replacement text for the marked span that quick fixes offer; none by default.
    const std::optional<std::u16string>& Text() const noexcept { return text_; }
    void SetText(std::u16string text) { text_ = std::move(text); }

    /// The message: without arguments the format as it is, else the format
    /// filled with the arguments.
    std::u16string ToString() const;

    /// The same diagnostic reported again: the same code and spans that
    /// overlap or touch. Not transitive, so never an `operator==` or a key.
    bool Equals(const CommonError* other) const noexcept;
    bool Equals(const CommonError& other) const noexcept { return Equals(&other); }

    /// The extra data of the subclass `T` that made this error, or none.
    template <class T>
    const typename T::Data* DataAs() const noexcept {
        return dynamic_cast<const typename T::Data*>(data_.get());
    }

protected:
    void SetData(std::shared_ptr<const ErrorData> data) noexcept { data_ = std::move(data); }
    const ErrorData* Data() const noexcept { return data_.get(); }

private:
    std::shared_ptr<const ErrorInfo> info_;
    std::u16string single_;
    std::vector<std::u16string> args_;
    std::shared_ptr<const ErrorData> data_;
    std::optional<std::u16string> text_;
    syntax::Span span_;
    int32_t severity_;
    bool hasSingle_ = false;
};

} // namespace quorvale::php::controlflow::analysis::errors
