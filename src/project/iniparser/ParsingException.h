// An error met while reading INI text. Its message names the line it came
// from; errors made without a line (line 0) are the short causes that
// `IniDataParser` wraps with the line they belong to.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace quorvale::iniparser {

class ParsingException : public std::runtime_error {
public:
    /// The version printed in every message.
    static constexpr const char* Version = "1.0.0";

    explicit ParsingException(const std::string& message);
    ParsingException(const std::string& message, int32_t lineNumber, std::u16string lineValue,
                     std::exception_ptr innerException);

    int32_t LineNumber() const noexcept { return lineNumber_; }
    const std::u16string& LineValue() const noexcept { return lineValue_; }
    const char* IniParserVersion() const noexcept { return Version; }
    const std::exception_ptr& InnerException() const noexcept { return inner_; }

private:
    int32_t lineNumber_ = 0;
    std::u16string lineValue_;
    std::exception_ptr inner_;
};

} // namespace quorvale::iniparser
