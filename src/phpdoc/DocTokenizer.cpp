/*
 * Splits a doc comment into tokens by testing the text at the state's position and committing the
 * span of what it recognises. TryRead is the general reader and tries its recognisers in a fixed
 * order, falling back to plain text. The other readers serve callers that expect something
 * particular, such as a word, a bracketed group or a type. The tokenizer holds only a view of the
 * text and changes nothing but the caller's state, so backtracking means restoring a saved state.
 */
#include "phpdoc/DocTokenizer.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

#include <unicode/uchar.h>

namespace quorvale::php::doccomments {

using syntax::Span;

namespace {

// Beyond ASCII this accepts every Unicode number category, not just decimal digits, so "$x²" is
// read as one variable.
bool IsNumberChar(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

} // namespace

int32_t DocTokenizer::SkipBlanks(int32_t q) const noexcept {
    while (q < Length() && text::IsBlank(text_[q]))
        ++q;
    return q;
}

// The closer counts only where it ends the text, after optional blanks.
bool DocTokenizer::IsClose(int32_t q) const noexcept {
    const int32_t r = SkipBlanks(q);
    return r == Length() - 2 && r >= 0 && text_[r] == u'*' && text_[r + 1] == u'/';
}

int32_t DocTokenizer::LineBreakAt(int32_t q) const noexcept {
    if (q >= Length())
        return 0;
    return syntax::TextUtils::LengthOfLineBreak(text_.substr(q));
}

bool DocTokenizer::TryConsumeDocClose(int32_t q, Span& span) const noexcept {
    if (!IsClose(q))
        return false;
    // The span leaves out the blanks that IsClose skipped, so those before the closer belong to no
    // token.
    span = Span(Length() - 2, 2);
    return true;
}

// The span takes in the blanks on both sides of the star: for " * @param" it covers three
// characters and the next read starts at "@".
bool DocTokenizer::TryConsumeDocPrefix(int32_t q, Span& span) const noexcept {
    const int32_t r = SkipBlanks(q);
    if (r >= Length() || text_[r] != u'*')
        return false;
    const int32_t e = SkipBlanks(r + 1);
    span = Span(q, e - q);
    return true;
}

bool DocTokenizer::TryConsumeTag(int32_t q, Span& span) const noexcept {
    if (q <= 0 || q >= Length() || text_[q] != u'@')
        return false;
    const char16_t before = text_[q - 1];
    // An "@" inside a word, as in a mail address, is not a tag. The brace admits inline tags such
    // as "{@link".
    if (!(text::IsWhiteSpace(before) || before == u'*' || before == u'{'))
        return false;
    int32_t e = q + 1;
    while (e < Length() && IsTagNameChar(text_[e]))
        ++e;
    if (e == q + 1)
        return false;
    span = Span(q, e - q);
    return true;
}

bool DocTokenizer::TryConsumeVariable(int32_t q, Span& span) const noexcept {
    if (q + 1 >= Length() || text_[q] != u'$' || !IsVarNameChar(text_[q + 1]))
        return false;
    int32_t e = q + 2;
    while (e < Length() && (IsVarNameChar(text_[e]) || IsNumberChar(text_[e])))
        ++e;
    span = Span(q, e - q);
    return true;
}

bool DocTokenizer::TryRead(DocTokenizerState& state) const {
    const int32_t p = state.Position();
    if (text_.data() == nullptr || p >= Length())
        return false;
    if (p == 0 && text_.starts_with(u"/**")) {
        Commit(state, DocTokenKind::DocOpen, 0, 3);
        return true;
    }
    Span span;
    if (TryConsumeDocClose(p, span)) {
        Commit(state, DocTokenKind::DocClose, span.Start(), span.Length());
        return true;
    }
    if (state.AtLineStart && TryConsumeDocPrefix(p, span)) {
        Commit(state, DocTokenKind::DocPrefix, span.Start(), span.Length());
        return true;
    }
    if (TryConsumeTag(p, span)) {
        Commit(state, DocTokenKind::Tag, span.Start(), span.Length());
        return true;
    }
    if (TryConsumeVariable(p, span)) {
        Commit(state, DocTokenKind::Variable, span.Start(), span.Length());
        return true;
    }
    if (const int32_t lb = LineBreakAt(p); lb > 0) {
        Commit(state, DocTokenKind::NewLine, p, lb);
        // Commit has just cleared the flag, so it has to be set afterwards for the next line's
        // gutter to be recognised.
        state.AtLineStart = true;
        return true;
    }
    int32_t e = p + 1;
    while (e < Length() && !TryConsumeTag(e, span) && !TryConsumeVariable(e, span) && LineBreakAt(e) == 0 &&
           !IsClose(e))
        ++e;
    Commit(state, DocTokenKind::Text, p, e - p);
    return true;
}

bool DocTokenizer::TryReadWhitespace(DocTokenizerState& state) const {
    const int32_t p = state.Position();
    const int32_t e = SkipBlanks(p);
    if (e == p)
        return false;
    const bool atLineStart = state.AtLineStart;
    Commit(state, DocTokenKind::Text, p, e - p);
    state.AtLineStart = atLineStart;
    return true;
}

bool DocTokenizer::TryReadWord(DocTokenizerState& state) const {
    const int32_t p = state.Position();
    if (p >= Length())
        return false;
    Span span;
    // A word is not read across a gutter; the prefix has to be consumed first.
    if (state.AtLineStart && TryConsumeDocPrefix(p, span))
        return false;
    const int32_t s = SkipBlanks(p);
    int32_t e = s;
    while (e < Length() && !text::IsWhiteSpace(text_[e]) && !IsClose(e))
        ++e;
    if (e == s)
        return false;
    Commit(state, DocTokenKind::Text, s, e - s);
    return true;
}

// The predicate sees each character once, in order, with its index from the start of the run, and
// may therefore keep state. Line breaks are not special here: the predicate must refuse them if
// the run is to stay on one line.
bool DocTokenizer::Consume(DocTokenizerState& state, const Predicate& predicate) const {
    const int32_t p = state.Position();
    Span span;
    if (state.AtLineStart && TryConsumeDocPrefix(p, span))
        return false;
    int32_t i = p;
    while (i < Length() && !IsClose(i) && predicate(text_[i], i - p))
        ++i;
    if (i == p)
        return false;
    Commit(state, DocTokenKind::Text, p, i - p);
    return true;
}

bool DocTokenizer::TryConsume(DocTokenizerState& state, char16_t c) const {
    const int32_t p = state.Position();
    if (p >= Length() || text_[p] != c)
        return false;
    Commit(state, DocTokenKind::Text, p, 1);
    return true;
}

bool DocTokenizer::TryConsumeEnclosed(DocTokenizerState& state, char16_t open, char16_t close) const {
    const int32_t p = state.Position();
    if (p >= Length() || text_[p] != open)
        return false;
    // For "[a[b]]" the depth goes 1, 2, 1, 0 and the group takes all six characters. Quotes have
    // no special meaning, so a bracket inside a string counts too.
    int32_t depth = 0;
    for (int32_t i = p; i < Length(); ++i) {
        // With open equal to close the first test wins, so such a group never closes.
        if (text_[i] == open)
            ++depth;
        else if (text_[i] == close)
            --depth;
        if (depth == 0) {
            Commit(state, DocTokenKind::Text, p, i + 1 - p);
            return true;
        }
    }
    return false;
}

bool DocTokenizer::TryReadTypeNames(DocTokenizerState& state, DocToken& token) const {
    const int32_t s = SkipBlanks(state.Position());
    token = DocToken{DocTokenKind::Text, Span(0, 0)};
    if (s >= Length())
        return false;
    const auto measured = ConsumeTypeNameHelper::Measure(text_.substr(s));
    if (!measured || measured->Length() <= 0 || !measured->IsValid())
        return false;
    // Measure counts from the start of the substring, so s is added back to get a position in the
    // comment.
    const int32_t end = s + measured->End();
    Commit(state, DocTokenKind::Text, s, end - s);
    token = DocToken{DocTokenKind::Text, state.Span};
    return true;
}

} // namespace quorvale::php::doccomments
