#include "project/iniparser/ParsingException.h"

#include "text/Utf.h"

namespace quorvale::iniparser {

namespace {
std::string Compose(const std::string& message, int32_t lineNumber, const std::u16string& line) {
    return message + " while parsing line number " + std::to_string(lineNumber) + " with value '" +
           text::Utf16ToUtf8(line) + "' - IniParser version: " + ParsingException::Version;
}
} // namespace

ParsingException::ParsingException(const std::string& message) : std::runtime_error(Compose(message, 0, {})) {}

ParsingException::ParsingException(const std::string& message, int32_t lineNumber, std::u16string lineValue,
                                   std::exception_ptr innerException)
    : std::runtime_error(Compose(message, lineNumber, lineValue)), lineNumber_(lineNumber),
      lineValue_(std::move(lineValue)), inner_(std::move(innerException)) {}

} // namespace quorvale::iniparser
