/*
 * Locates line breaks and turns positions into lines and columns, either by scanning the text or
 * by asking an ILineBreaks table where its breaks end. Two notions of a line break live side by
 * side. LengthOfLineBreak and EndsWithEol also accept U+0085, U+2028 and U+2029, while
 * IndexOfLineBreak, and the line iterator that calls it for each step, stop only at CR and LF. The
 * other helpers cut pieces out of a text or make numerals.
 */
#include "text/TextUtils.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <array>
#include <string>

namespace quorvale::php::syntax {

namespace {

bool IsLineBreakChar(char16_t c) noexcept {
    return c == u'\r' || c == u'\n' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

} // namespace

int32_t TextUtils::LengthOfLineBreak(std::u16string_view text) {
    if (text.empty())
        throw IndexOutOfRangeException();
    char16_t c = text[0];
    if (c == u'\r')
        return text.size() > 1 && text[1] == u'\n' ? 2 : 1;
    return IsLineBreakChar(c) ? 1 : 0;
}

int32_t TextUtils::IndexOfLineBreak(std::u16string_view text, int32_t& length) noexcept {
    // A plain scan: the generic `find_first_of` tests each unit against the
    // set one by one, and line tables of large files are made on every edit.
    const char16_t* const begin = text.data();
    const char16_t* const end = begin + text.size();
    const char16_t* at = begin;
    // A unit above CR passes on the first comparison; only low ones, such as a tab, go on to the
    // two equality tests.
    while (at != end && (*at > u'\r' || (*at != u'\r' && *at != u'\n')))
        ++at;
    if (at == end) {
        length = 0;
        return -1;
    }
    const auto index = static_cast<std::size_t>(at - begin);
    // A CR that is the last unit of the view counts as a break of length 1, even if the caller's
    // larger text goes on with LF. For "a\r\nb" the result is index 1, length 2.
    length = (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') ? 2 : 1;
    return static_cast<int32_t>(index);
}

bool TextUtils::EndsWithEol(std::u16string_view text) noexcept {
    return !text.empty() && IsLineBreakChar(text.back());
}

Span TextUtils::GetLineSpan(const ILineBreaks& lineBreaks, int32_t line) {
    int32_t count = lineBreaks.Count();
    // N breaks make N + 1 lines, so `line == count` is valid and means the text after the last
    // break. With breaks ending at 3 and 6 in a text of length 8, the lines are 0..3, 3..6 and
    // 6..8.
    if (line < 0 || line > count)
        throw ArgumentException({}, "line");
    int32_t start = line == 0 ? 0 : lineBreaks.EndOfLineBreak(line - 1);
    int32_t end = line < count ? lineBreaks.EndOfLineBreak(line) : lineBreaks.TextLength();
    return Span::FromBounds(start, end);
}

int32_t TextUtils::GetLineFromPosition(const ILineBreaks& lineBreaks, int32_t position) {
    int32_t line = 0;
    if (!lineBreaks.TryGetLineAtPosition(position, line))
        throw ArgumentOutOfRangeException({});
    return line;
}

void TextUtils::GetLineColumnFromPosition(const ILineBreaks& lineBreaks, int32_t position, int32_t& line,
                                          int32_t& column) {
    // When the lookup throws, neither `line` nor `column` has been written.
    line = GetLineFromPosition(lineBreaks, position);
    column = position - (line == 0 ? 0 : lineBreaks.EndOfLineBreak(line - 1));
}

text::SharedString TextUtils::GetNumeral(int32_t value) {
    // Built once, on the first call; the initialisation of a local static is thread-safe, so
    // concurrent callers share the same ten strings.
    static const std::array<text::SharedString, 10> digits = [] {
        std::array<text::SharedString, 10> result;
        for (int i = 0; i < 10; ++i) {
            char16_t digit = static_cast<char16_t>(u'0' + i);
            result[static_cast<std::size_t>(i)] = text::SharedString::MakeImmortal(std::u16string_view(&digit, 1));
        }
        return result;
    }();
    if (value >= 0 && value <= 9)
        return digits[static_cast<std::size_t>(value)];
    return text::SharedString::Make(text::AsciiToUtf16(std::to_string(value)));
}

std::u16string TextUtils::Substring(std::u16string_view text, Span span) {
    if (!span.IsValid() || static_cast<std::size_t>(span.End()) > text.size())
        throw ArgumentOutOfRangeException("span");
    return std::u16string(text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
}

std::u16string_view TextUtils::AsSpan(std::u16string_view text, Span span) {
    // This test comes first so that an empty or invalid span returns before its start is cast to
    // an unsigned index. Substring throws for an invalid span instead.
    if (span.Length() <= 0)
        return {};
    // Added in 64 bits, since start plus length could overflow int32_t.
    if (static_cast<int64_t>(span.Start()) + span.Length() > static_cast<int64_t>(text.size()))
        throw ArgumentOutOfRangeException("span");
    return text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
}

// Walks back from the end, so "foo bar" gives "bar", and a text ending in white space gives an
// empty view.
std::u16string_view TextUtils::LastWord(std::u16string_view text) noexcept {
    std::size_t i = text.size();
    while (i > 0 && !text::IsWhiteSpace(text[i - 1]))
        --i;
    return text.substr(i);
}

char16_t TextUtils::LastChar(std::u16string_view text) noexcept {
    return text.empty() ? u'\0' : text.back();
}

TextUtils::LineSpans TextUtils::EnumerateLines(std::u16string_view text, bool includeLineBreaks) noexcept {
    return LineSpans(text, includeLineBreaks);
}

TextUtils::LineSpans::Iterator::Iterator(std::u16string_view text, bool includeLineBreaks) noexcept
    : text_(text), includeLineBreaks_(includeLineBreaks), done_(false) {
    // Steps once at construction, so that begin() already holds the first line when it is
    // dereferenced.
    ++*this;
}

TextUtils::LineSpans::Iterator& TextUtils::LineSpans::Iterator::operator++() noexcept {
    const auto length = static_cast<int32_t>(text_.size());
    // `next_` is past the end once the last line has been yielded; the empty
    // text still has its one empty line.
    if (next_ > length || (next_ == length && length > 0)) {
        done_ = true;
        return *this;
    }
    int32_t breakLength = 0;
    int32_t index = IndexOfLineBreak(text_.substr(static_cast<std::size_t>(next_)), breakLength);
    if (index < 0) {
        current_ = Span(next_, length - next_);
        // One past the length marks the last line as yielded; the next increment then sets
        // `done_`, which makes the iterator equal to end().
        next_ = length + 1;
    } else {
        current_ = Span(next_, includeLineBreaks_ ? index + breakLength : index);
        // Moves over the break whether or not the span includes it. "a\r\nb" gives (0, 1) and (3,
        // 1), or (0, 3) and (3, 1) with breaks included. A break at the very end leaves `next_ ==
        // length`, which ends the walk.
        next_ += index + breakLength;
    }
    return *this;
}

} // namespace quorvale::php::syntax
