// A rejected pattern: PHP's reason in our words, and where it was found.
#pragma once

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <optional>
#include <string>

namespace ferntide::library::regularexpressions {

class RegexParseException : public quorvale::ArgumentException {
public:
    /// `offset` counts UTF-16 code units into the whole pattern string, delimiters and modifiers included.
    RegexParseException(std::u16string message, std::optional<int> offset)
        : quorvale::ArgumentException({}, quorvale::text::Utf16ToUtf8(message)), text_(std::move(message)),
          offset_(offset) {}

    const std::u16string& Text() const noexcept { return text_; }
    std::optional<int> Offset() const noexcept { return offset_; }

private:
    std::u16string text_;
    std::optional<int> offset_;
};

} // namespace ferntide::library::regularexpressions
