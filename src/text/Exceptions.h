// The server's own failures: argument checks name the offending parameter.
// User input never throws; these are for misuse by callers inside the server.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale {

/// A bad argument. `ParamName` is empty when the check names no parameter.
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(std::string paramName, std::string message = {})
        : std::invalid_argument(Compose(paramName, message)), paramName_(std::move(paramName)),
          message_(std::move(message)) {}

    const std::string& ParamName() const noexcept { return paramName_; }
    /// The message without the parameter name appended.
    const std::string& Message() const noexcept { return message_; }

private:
    static std::string Compose(const std::string& param, const std::string& message) {
        if (param.empty())
            return message.empty() ? "Value does not fall within the expected range." : message;
        if (message.empty())
            return "Invalid argument (Parameter '" + param + "')";
        return message + " (Parameter '" + param + "')";
    }

    std::string paramName_;
    std::string message_;
};

/// A required argument was missing (a null pointer or an absent value).
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName, std::string message = "Value cannot be null.")
        : ArgumentException(std::move(paramName), std::move(message)) {}
};

/// An argument outside its allowed range.
class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName,
                                         std::string message = "Specified argument was out of the range of valid values.")
        : ArgumentException(std::move(paramName), std::move(message)) {}
};

/// An index outside the bounds of a table or array.
class IndexOutOfRangeException : public std::out_of_range {
public:
    IndexOutOfRangeException() : std::out_of_range("Index was outside the bounds of the array.") {}
    explicit IndexOutOfRangeException(const std::string& message) : std::out_of_range(message) {}
};

/// The object is not in a state in which the operation is allowed.
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message = "Operation is not valid due to the current state of the object.")
        : std::logic_error(message) {}
};

/// The object was disposed; names the kind of object.
class ObjectDisposedException : public InvalidOperationException {
public:
    explicit ObjectDisposedException(std::string objectName)
        : InvalidOperationException("Cannot access a disposed object.\nObject name: '" + objectName + "'."),
          objectName_(std::move(objectName)) {}

    const std::string& ObjectName() const noexcept { return objectName_; }

private:
    std::string objectName_;
};

/// The operation is not supported by this object at all.
class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message = "Specified method is not supported.")
        : std::logic_error(message) {}
};

/// Input that should have been well-formed was not (used by readers whose
/// callers catch and report, never by the lexer or parser).
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace quorvale
