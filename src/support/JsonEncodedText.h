// A property name or string value whose JSON form is known when the program
// is compiled: plain ASCII that the writer's escaping leaves unchanged, so it
// is copied to the output as it is.
#pragma once

#include <string_view>

namespace quorvale::languageserver::jsonrpc {

class JsonEncodedText {
public:
    consteval JsonEncodedText(const char* text) : text_(text) { Check(); }
    consteval explicit JsonEncodedText(std::string_view text) : text_(text) { Check(); }

    constexpr std::string_view View() const noexcept { return text_; }

    /// True when `c` is written unescaped by the writer.
    static constexpr bool IsPlain(char c) noexcept {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&' && c != '\'' &&
               c != '+' && c != '`';
    }

private:
    consteval void Check() const {
        for (char c : text_)
            if (!IsPlain(c))
                throw "a pre-encoded JSON text must need no escaping";
    }

    std::string_view text_;
};

} // namespace quorvale::languageserver::jsonrpc
