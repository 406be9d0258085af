// Builds the text of one log line from literal parts and formatted values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::languageserver::helpers {

class LogInterpolatedStringHandler {
public:
    explicit LogInterpolatedStringHandler(std::size_t literalLength) { text_.reserve(literalLength); }

    void AppendLiteral(std::u16string_view literal) { text_.append(literal); }
    /// Nothing for a missing text.
    void AppendFormatted(std::optional<std::u16string_view> value) {
        if (value)
            text_.append(*value);
    }
    void AppendFormatted(int32_t value) { AppendFormatted(static_cast<int64_t>(value)); }
    void AppendFormatted(int64_t value);

    const std::u16string& Text() const noexcept { return text_; }

private:
    std::u16string text_;
};

} // namespace quorvale::languageserver::helpers
