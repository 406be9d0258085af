// Line-break counting of the formatter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::php::formatter::helpers {

class NewLinesUtils {
public:
    NewLinesUtils() = delete;
    /// "\r\n" counts once, a lone "\r" or "\n" once each.
    static int32_t CountNewLines(std::u16string_view text) noexcept {
        int32_t count = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') {
                ++count;
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else if (text[i] == u'\n') {
                ++count;
            }
        }
        return count;
    }
    /// Whether the text holds "\r" or "\n"; no text holds none.
    static bool ContainsNewLine(std::optional<std::u16string_view> text) noexcept {
        return text && text->find_first_of(u"\r\n") != std::u16string_view::npos;
    }
};

} // namespace quorvale::php::formatter::helpers
