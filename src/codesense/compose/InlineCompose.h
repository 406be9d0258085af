// The inline compose completion at a caret: the composers asked in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::codesense::compose {

class InlineCompose {
public:
    InlineCompose() = delete;

    /// The parameter name, then the class name, then (only with the
    /// workspace folder the file lies in) the namespace; the first that
    /// composes gives the text. The buffer is lexed as far as the caret's line.
    static bool TryCompose(parser::TokensBuffer& tokens, int32_t offset, std::u16string_view fileName,
                           std::optional<std::u16string_view> folderPath, std::u16string& text);
};

} // namespace quorvale::php::codesense::compose
