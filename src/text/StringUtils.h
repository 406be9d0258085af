// Small string helpers of the syntax model and its pool of string builders.
#pragma once

#include "text/ObjectPool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {

class StringUtils {
public:
    /// CR, LF, U+2028, U+2029, in this order, for searches.
    static constexpr std::array<char16_t, 4> NewLineCharacters = {u'\r', u'\n', u'\u2028', u'\u2029'};

    /// CR, LF, U+2028 and U+2029 (U+0085 is not one here).
    static constexpr bool IsNewLineCharacter(char16_t c) noexcept {
        return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029';
    }
    /// The last character, or -1 for the empty text.
    static int32_t LastCharacter(std::u16string_view text) noexcept {
        return text.empty() ? -1 : static_cast<int32_t>(text.back());
    }
    /// How many times `c` occurs in `text`.
    static int32_t CharsCount(std::u16string_view text, char16_t c) noexcept;
    /// Replaces `length` characters at `index` of `builder`: an empty
    /// replacement only removes them; one character over one is overwritten in
    /// place. A range outside the builder fails naming "index" or "length".
    static std::u16string& Replace(std::u16string& builder, int32_t index, int32_t length,
                                   std::u16string_view replacement);

    /// The syntax model's own pool of string builders (twice the processor
    /// count; a returned builder is emptied).
    static ObjectPool<std::u16string>& StringBuilderPool();
    /// The builder's text; the builder goes back to the pool. A missing
    /// builder fails with an argument-null error naming "sb".
    static std::u16string ReturnStringBuilder(std::unique_ptr<std::u16string> sb);
};

} // namespace quorvale::php::syntax
