/*
 * Accepts integers by their spelling rather than their numeric value, so 1.0 and 1e3 are refused
 * although they are JSON numbers.
 */
#include "support/JsonIntegerText.h"

#include <charconv>

namespace quorvale::languageserver::jsonrpc {

// A lone "-" or an empty text fails, and `value` is written only on success.
bool TryParseInt64Text(std::string_view text, int64_t& value) noexcept {
    std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits == text.size())
        return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    int64_t parsed = 0;
    // Catches the range: 9223372036854775808 is all digits but one too large.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool TryGetIntegralNumber(const RawJson& raw, int64_t& value) noexcept {
    return raw.Kind() == JsonValueKind::Number && TryParseInt64Text(raw.Text(), value);
}

} // namespace quorvale::languageserver::jsonrpc
