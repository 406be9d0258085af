// PHP string-literal writing: single- and double-quoted forms that read back
// as the text they were given.
#pragma once

#include <string>
#include <string_view>

namespace quorvale::php::syntax::printer {

struct StringGenerator {
    /// Appends the text with the escapes of a double-quoted string, without
    /// the quotes. A null builder is an argument-null error naming "result".
    static void AppendAsPhpDoubleQuotedString(std::u16string* result, std::u16string_view text);
    /// The text as a complete double-quoted literal, quotes included.
    static std::u16string EscapeAsDoubleQuotedString(std::u16string_view text);
    /// The text as a complete single-quoted literal, quotes included.
    static std::u16string EscapeAsSingleQuotedString(std::u16string_view text);
};

} // namespace quorvale::php::syntax::printer
