/*
 * Splits snippet text into literal parts and placeholders, one per MoveNext call. Each call first
 * tries to read a placeholder at the current position, then falls back to a lone "$" or a run of
 * literal text. The parts follow one another without gaps, so their spans together cover the whole
 * text. An enumerator only views the definition's string, which must therefore stay alive and
 * unchanged while it is in use. Parts and GetPlainText are both loops over such an enumerator.
 */
#include "syntax/snippets/SnippetDefinition.h"

namespace quorvale::text::snippets {

namespace {
bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}
bool IsNameChar(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool IsEscapable(char16_t c) noexcept {
    return c == u'\\' || c == u'$' || c == u'}';
}

/// Removes the backslash of every escaped "\", "$" and "}"; other backslashes stay.
std::u16string Unescape(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair is consumed as a unit, so a backslash that was itself escaped cannot escape the
        // next character: "\\}" becomes "\}".
        if (text[i] == u'\\' && i + 1 < text.size() && IsEscapable(text[i + 1]))
            ++i;
        result.push_back(text[i]);
    }
    return result;
}
} // namespace

// Accepts "$1", "$name", "${1}", "${name}" and the braced forms with ":default". On failure
// position_ and current_ are untouched, because only finish writes them, and MoveNext can then
// treat the "$" as text.
bool SnippetDefinition::Enumerator::TryReadPlaceholder(int32_t start) {
    const int32_t length = static_cast<int32_t>(text_.size());
    if (start >= length || text_[start] != u'$')
        return false;
    int32_t p = start + 1;
    // Returns the end of the run of digits or name characters, or from itself when there is none.
    // Names hold no digits, so "$a1" is the name "a" followed by the text "1".
    auto run = [&](int32_t from, bool digits) {
        int32_t end = from;
        while (end < length && (digits ? IsDigit(text_[end]) : IsNameChar(text_[end])))
            ++end;
        return end;
    };
    auto finish = [&](int32_t kind, std::u16string_view name, std::optional<std::u16string> defaultText, int32_t end) {
        // The span covers the placeholder's full source, from the "$" through any closing brace.
        current_ =
            SnippetPart{std::u16string(name), std::move(defaultText), kind, php::syntax::Span(start, end - start)};
        position_ = end;
        return true;
    };
    if (int32_t end = run(p, true); end > p)
        return finish(SnippetPart::KindTabStop, text_.substr(p, end - p), std::nullopt, end);
    if (int32_t end = run(p, false); end > p)
        return finish(SnippetPart::KindNamed, text_.substr(p, end - p), std::nullopt, end);
    if (p >= length || text_[p] != u'{')
        return false;
    ++p;
    int32_t kind = SnippetPart::KindTabStop;
    int32_t end = run(p, true);
    if (end == p) {
        kind = SnippetPart::KindNamed;
        end = run(p, false);
        if (end == p)
            return false;
    }
    std::u16string_view name = text_.substr(p, end - p);
    if (end < length && text_[end] == u'}')
        return finish(kind, name, std::nullopt, end + 1);
    if (end >= length || text_[end] != u':')
        return false;
    // The default runs to the "}" that closes it, counting nested pairs and
    // skipping escaped characters. A default with an opening brace of its own
    // (its closing braces escaped) never balances; it ends at the first
    // unescaped "}".
    int32_t depth = 0;
    int32_t firstClose = -1;
    // In "${1:a{b}c}" the inner pair raises and lowers depth, and the last brace closes the
    // default "a{b}c". In "${1:a{b\}}" the escaped brace is skipped, depth never returns to a
    // closing match, and firstClose ends the default, which unescapes to "a{b}".
    for (int32_t i = end + 1; i < length; ++i) {
        char16_t c = text_[i];
        if (c == u'\\' && i + 1 < length && IsEscapable(text_[i + 1])) {
            ++i;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // For "${1:ab}" end is 3 and i is 6, so the default is the 2 units from 4, and reading
            // goes on at 7.
            if (depth == 0)
                return finish(kind, name, Unescape(text_.substr(end + 1, i - end - 1)), i + 1);
            if (firstClose < 0)
                firstClose = i;
            --depth;
        }
    }
    if (firstClose < 0)
        return false;
    return finish(kind, name, Unescape(text_.substr(end + 1, firstClose - end - 1)), firstClose + 1);
}

bool SnippetDefinition::Enumerator::MoveNext() {
    const int32_t length = static_cast<int32_t>(text_.size());
    if (position_ >= length) {
        // Drops the last part, so Current is an empty text part once the text is used up.
        current_ = SnippetPart{};
        return false;
    }
    int32_t start = position_;
    if (TryReadPlaceholder(start))
        return true;
    int32_t end = start;
    if (text_[end] == u'$') {
        // A "$" that starts no placeholder stands for itself.
        current_ = SnippetPart{u"$", std::nullopt, SnippetPart::KindText, php::syntax::Span(start, 1)};
        position_ = start + 1;
        return true;
    }
    // Stepping over the unit after a backslash keeps an escaped "$" inside the text part. A
    // backslash at the very end has nothing to escape and is taken alone.
    while (end < length && text_[end] != u'$') {
        if (text_[end] == u'\\' && end + 1 < length)
            ++end;
        ++end;
    }
    current_ = SnippetPart{Unescape(text_.substr(start, end - start)), std::nullopt, SnippetPart::KindText,
                           php::syntax::Span(start, end - start)};
    position_ = end;
    return true;
}

std::vector<SnippetPart> SnippetDefinition::Parts() const {
    std::vector<SnippetPart> parts;
    for (Enumerator e = GetEnumerator(); e.MoveNext();)
        parts.push_back(e.Current());
    return parts;
}

std::u16string SnippetDefinition::GetPlainText(bool includeDefaults) const {
    std::u16string result;
    // "a${1:b}$0" gives "ab" with defaults and "a" without; a placeholder that has no default adds
    // nothing.
    for (Enumerator e = GetEnumerator(); e.MoveNext();) {
        const SnippetPart& part = e.Current();
        if (part.Kind == SnippetPart::KindText)
            result += part.Text;
        else if (includeDefaults && part.Default)
            result += *part.Default;
    }
    return result;
}

} // namespace quorvale::text::snippets
