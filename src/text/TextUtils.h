// Line-break rules, line queries over any line table, and small text helpers.
#pragma once

#include "text/ILineBreaks.h"
#include "text/SharedString.h"
#include "text/Span.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {

class TextUtils {
public:
    /// The length of the line break at the first character: 2 for CR LF; 1 for
    /// CR, LF, U+0085, U+2028, U+2029; else 0. An empty text is an index error.
    static int32_t LengthOfLineBreak(std::u16string_view text);
    /// The index of the first CR or LF (CR LF is one break of length 2), or -1
    /// with length 0. Only these count here: line tables and line enumeration
    /// follow PHP, which knows no other line break.
    static int32_t IndexOfLineBreak(std::u16string_view text, int32_t& length) noexcept;
    /// The last character is any of the six line-break characters.
    static bool EndsWithEol(std::u16string_view text) noexcept;

    /// The span of the 0-based line, its line break included; a line outside
    /// 0..Count() fails with an argument error whose message is "line".
    static Span GetLineSpan(const ILineBreaks& lineBreaks, int32_t line);
    /// The line of a position; a position outside the text fails with an
    /// out-of-range argument error.
    static int32_t GetLineFromPosition(const ILineBreaks& lineBreaks, int32_t position);
    /// The line as above and the column in code units from the line's start.
    static void GetLineColumnFromPosition(const ILineBreaks& lineBreaks, int32_t position, int32_t& line,
                                          int32_t& column);

    /// One shared text per digit 0..9; other values are made anew.
    static text::SharedString GetNumeral(int32_t value);
    /// The characters of the span as a new text; a span outside the text fails
    /// with an out-of-range argument error naming "span".
    static std::u16string Substring(std::u16string_view text, Span span);
    /// A view of the span's characters. An empty or invalid span gives the
    /// empty view; a span past the end fails naming "span".
    static std::u16string_view AsSpan(std::u16string_view text, Span span);
    /// The part after the last white-space character (the whole view without one).
    static std::u16string_view LastWord(std::u16string_view text) noexcept;
    /// The last character, or NUL for the empty view.
    static char16_t LastChar(std::u16string_view text) noexcept;

    class LineSpans;
    /// The spans of the lines of `text`, computed while walked; CR, LF and
    /// CR LF end lines; a final line break gives no empty last line; the empty
    /// text has the one line (0, 0). The text must outlive the walk.
    static LineSpans EnumerateLines(std::u16string_view text, bool includeLineBreaks) noexcept;
};

/// The lazy sequence of `TextUtils::EnumerateLines`; each walk starts again at 0.
class TextUtils::LineSpans {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Span;
        using difference_type = std::ptrdiff_t;
        using pointer = const Span*;
        using reference = const Span&;

        Iterator() noexcept = default;
        const Span& operator*() const noexcept { return current_; }
        const Span* operator->() const noexcept { return &current_; }
        Iterator& operator++() noexcept;
        void operator++(int) noexcept { ++*this; }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.done_ == b.done_; }

    private:
        friend class LineSpans;
        Iterator(std::u16string_view text, bool includeLineBreaks) noexcept;

        std::u16string_view text_;
        bool includeLineBreaks_ = false;
        int32_t next_ = 0;
        bool done_ = true;
        Span current_;
    };

    LineSpans(std::u16string_view text, bool includeLineBreaks) noexcept
        : text_(text), includeLineBreaks_(includeLineBreaks) {}
    Iterator begin() const noexcept { return Iterator(text_, includeLineBreaks_); }
    Iterator end() const noexcept { return Iterator(); }

private:
    std::u16string_view text_;
    bool includeLineBreaks_;
};

} // namespace quorvale::php::syntax
