// Follows JavaScript template literals across the lines of a script element,
// so that the lines inside one keep their white space.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::formatter::helpers {

enum class JavascriptState : int32_t {
    OutOfString = 0,
    InBacktickString = 1,
    InString = 2,
};

/// Pointed at one stretch of script text at a time (a view, never a copy);
/// the state, the open "${" interpolations and the brace depth carry over to
/// the next stretch.
class JsBacktickProcessor {
public:
    void Reset(std::u16string_view text) noexcept {
        text_ = text;
        position_ = 0;
    }
    /// Back to plain script, outside any literal (the script element ended).
    void Clear() noexcept;

    /// Reads one stretch from the read position and changes state.
    void ParseJavascript();
    /// Reads the whole stretch the processor is pointed at.
    void ParseToEnd();

    JavascriptState State() const noexcept { return state_; }
    /// Inside a template literal, its interpolated parts included.
    bool InTemplateLiteral() const noexcept { return state_ != JavascriptState::OutOfString; }

private:
    int32_t Read() noexcept { return position_ < text_.size() ? text_[position_++] : -1; }
    int32_t Peek() const noexcept { return position_ < text_.size() ? text_[position_] : -1; }
    void ParseOutOfString() noexcept;
    void ParseInBacktickString() noexcept;
    void ParseInInterpolationExpression() noexcept;
    void ParseInString() noexcept;

    std::u16string_view text_;
    std::size_t position_ = 0;
    JavascriptState state_ = JavascriptState::OutOfString;
    int32_t interpolations_ = 0;
    int32_t braceDepth_ = 0;
    char16_t quote_ = 0;
};

} // namespace quorvale::php::formatter::helpers
