/*
 * Checks that a formatted text differs from its source only in permitted ways, and turns the
 * differences into edits. EnumerateEdits walks both texts in step and stops at the first
 * difference no flag covers; EnumerateEditsOrThrow turns that stop into an exception. VerifyTokens
 * is a separate check that neither of them calls: it compares lexed tokens, and so notices changes
 * the character walk accepts, such as white space altered within a single-quoted string. Both
 * checks describe a failure through GetLineFromCharIndex.
 */
#include "formatter/helpers/EditHelper.h"

#include "formatter/helpers/TokenFacts.h"
#include "syntax/TokensExtension.h"
#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <fmt/format.h>

namespace quorvale::php::formatter::helpers {

using syntax::Span;
using syntax::Tokens;

namespace {

/// The user message; "{0}" is the line number.
constexpr std::u16string_view FormattingContentsDoNotMatch =
    u"Couldn't format the code due to unexpected change on line {0}. "
    u"Please report the problem on the project's issue tracker.";

std::string BuildMessage(std::u16string_view unformatted, std::u16string_view formatted) {
    std::u16string message = u"Original:\n```\n";
    message.append(unformatted);
    message.append(u"\n```\nFormatted:\n```\n");
    message.append(formatted);
    message.append(u"\n```");
    return text::Utf16ToUtf8(message);
}

bool IsAllowedAddedOperator(char16_t c) noexcept {
    return c == u'=' || c == u'\'' || c == u'"';
}
bool IsComma(char16_t c) noexcept {
    return c == u',';
}
bool IsSemicolon(char16_t c) noexcept {
    return c == u';';
}

} // namespace

EditHelper::ContentsDoNotMatchException::ContentsDoNotMatchException(std::u16string unformattedLine,
                                                                     std::u16string formattedLine, int32_t line)
    : std::runtime_error(BuildMessage(unformattedLine, formattedLine)), line_(line) {
    // The same text as the base class holds, but in UTF-16; what() returns the UTF-8 form.
    message_ = u"Original:\n```\n" + unformattedLine + u"\n```\nFormatted:\n```\n" + formattedLine + u"\n```";
}

std::u16string EditHelper::ContentsDoNotMatchException::ToUserMessage() const {
    // The pattern is converted at run time to match fmt's narrow strings, so it needs fmt::runtime
    // instead of a compile-time format check.
    std::string pattern = text::Utf16ToUtf8(FormattingContentsDoNotMatch);
    return text::Utf8ToUtf16(fmt::format(fmt::runtime(pattern), line_));
}

std::u16string EditHelper::GetLineFromCharIndex(std::u16string_view text, std::size_t position, int32_t& line) {
    position = std::min(position, text.size());
    std::size_t start = 0;
    for (std::size_t i = position; i >= 1; --i)
        if (i < text.size() && text[i] == u'\n') {
            start = i;
            break;
        }
    std::size_t end = text.find(u'\n', position);
    if (end == std::u16string_view::npos)
        end = text.size();
    line = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == u'\n')
            ++line;
    std::u16string_view piece = text.substr(start, end - start);
    while (!piece.empty() && (piece.front() == u'\r' || piece.front() == u'\n'))
        piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == u'\r' || piece.back() == u'\n'))
        piece.remove_suffix(1);
    return std::u16string(piece);
}

// Here `f` is the formatted text and `o` the original. Each round skips an equal run, then gathers
// adjacent permitted changes into one edit. With AddedCommas, turning "1\n]" into "1,\n]" takes
// two edits: Span(1, 1) becomes "," and then "\n" is inserted at 2. Every round that continues has
// advanced in at least one text, or is followed by one that decides between the end and a
// mismatch.
EditHelper::Result EditHelper::EnumerateEdits(std::u16string_view f, std::u16string_view o, int32_t flags) {
    Result result;
    std::size_t i = 0, j = 0;
    const std::size_t fn = f.size(), on = o.size();
    for (;;) {
        std::size_t same = 0;
        while (i < fn && j < on && f[i] == o[j]) {
            ++i;
            ++j;
            ++same;
        }
        std::size_t i0 = i, j0 = j;
        std::size_t changed = 0;
        while (j < on && text::IsWhiteSpace(o[j]))
            ++j, ++changed;
        while (i < fn && text::IsWhiteSpace(f[i]))
            ++i, ++changed;
        if (flags & Casing) {
            // Stops at the first equal letter, which the next round's equal run picks up, so one
            // word may be split over several edits.
            while (i < fn && j < on && f[i] != o[j] && text::ToLowerSimple(f[i]) == text::ToLowerSimple(o[j]))
                ++i, ++j, ++changed;
            // "null ;" printed "NULL;": the blank after the word goes, so the
            // ";" may count as added. A blank the output keeps is no change.
            if (i >= fn || !text::IsWhiteSpace(f[i]))
                while (j < on && text::IsWhiteSpace(o[j]))
                    ++j, ++changed;
        }
        auto added = [&](bool (*test)(char16_t) noexcept) {
            while (i < fn && test(f[i])) {
                char16_t original = j < on ? o[j] : u'\0';
                // A character counts as added only if the original has none of the same class at
                // this point. A single quote printed as a double quote is therefore a mismatch,
                // even with AddedOperators. At the end of the original the comparison is with a
                // null character, so additions there pass.
                if (f[i] == original || test(original))
                    break;
                ++i;
                ++changed;
            }
        };
        if (flags & AddedOperators)
            added(IsAllowedAddedOperator);
        if (flags & AddedCommas)
            added(IsComma);
        if (flags & AddedSemicolons)
            added(IsSemicolon);
        if (flags & RemovedSemicolons)
            while (j < on && IsSemicolon(o[j]) && !(i < fn && IsSemicolon(f[i])))
                ++j, ++changed;
        if (changed > 0) {
            result.Edits.push_back(
                {Span(static_cast<int32_t>(j0), static_cast<int32_t>(j - j0)), f.substr(i0, i - i0)});
            continue;
        }
        // The equal run ended without a permitted change; the next round starts at the same place
        // with `same` at 0 and settles the outcome.
        if (same > 0)
            continue;
        if (i >= fn && j >= on)
            return result;
        EditMismatch mismatch;
        int32_t formattedLine = 0;
        // Nothing was consumed since `i0` and `j0`, so they point at the differing characters. The
        // reported line number is the original's; the formatted one is discarded.
        mismatch.UnformattedLine = GetLineFromCharIndex(o, j0, mismatch.Line);
        mismatch.FormattedLine = GetLineFromCharIndex(f, i0, formattedLine);
        result.Mismatch = std::move(mismatch);
        return result;
    }
}

std::vector<TextEdit> EditHelper::EnumerateEditsOrThrow(std::u16string_view formatted, std::u16string_view unformatted,
                                                        int32_t flags) {
    Result result = EnumerateEdits(formatted, unformatted, flags);
    // On a mismatch the edits found before it are dropped, so a caller never receives a partial
    // list.
    if (result.Mismatch)
        throw ContentsDoNotMatchException(*result.Mismatch);
    return std::move(result.Edits);
}

namespace {

struct LexedToken {
    Tokens Code;
    std::u16string_view Text;
    int32_t Start;
};

// Only white space tokens are dropped; comments and inline HTML remain and must match. The tokens
// view `text`, which has to outlive them.
std::vector<LexedToken> Significant(std::u16string_view text, syntax::LanguageFeatures features) {
    std::vector<LexedToken> tokens;
    syntax::Lexer lexer(text, {}, nullptr, features);
    for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END;) {
        if (token == Tokens::T_WHITESPACE)
            continue;
        Span span = lexer.TokenPosition();
        tokens.push_back({token,
                          text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())),
                          span.Start()});
    }
    return tokens;
}

bool IsCaseFree(const LexedToken& token) {
    if (TokenFacts::IsKeywordCode(token.Code) || token.Code == Tokens::T_FN || token.Code == Tokens::T_MATCH ||
        token.Code == Tokens::T_YIELD_FROM || token.Code == Tokens::T_HALT_COMPILER ||
        syntax::TokensExtension::IsCast(token.Code))
        return true;
    // Any other identifier keeps its case: "TRUE" may become "true", but "Foo" printed as "foo" is
    // a mismatch.
    if (token.Code != Tokens::T_STRING)
        return false;
    static constexpr std::u16string_view reserved[] = {
        u"true",  u"false", u"null",   u"self",  u"parent", u"int",      u"float",    u"bool",  u"string",
        u"array", u"void",  u"object", u"mixed", u"never",  u"iterable", u"callable", u"static"};
    for (std::u16string_view word : reserved)
        if (text::EqualsIgnoreAsciiCase(token.Text, word))
            return true;
    return false;
}

// Quoted constant strings are absent on purpose of the comparison: a blank changed inside one
// changes its value. PHP's opening tag token includes the white space after it, so a line break
// there may become a space.
bool IgnoresWhiteSpace(Tokens code) {
    return code == Tokens::T_COMMENT || code == Tokens::T_DOC_COMMENT || code == Tokens::T_INLINE_HTML ||
           code == Tokens::T_ENCAPSED_AND_WHITESPACE || code == Tokens::T_END_HEREDOC || code == Tokens::T_OPEN_TAG ||
           code == Tokens::T_CLOSE_TAG || syntax::TokensExtension::IsCast(code);
}

bool SameText(std::u16string_view a, std::u16string_view b, bool skipWhiteSpace, bool ignoreCase) {
    std::size_t i = 0, j = 0;
    for (;;) {
        if (skipWhiteSpace) {
            while (i < a.size() && text::IsWhiteSpace(a[i]))
                ++i;
            while (j < b.size() && text::IsWhiteSpace(b[j]))
                ++j;
        }
        // White space is skipped before this test, so trailing blanks do not count as a
        // difference. With both options on, "( INT )" equals "(int)".
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        char16_t x = a[i], y = b[j];
        // Only ASCII letters are folded; other characters must be identical.
        if (ignoreCase && x < 128 && y < 128) {
            x = text::ToLowerSimple(x);
            y = text::ToLowerSimple(y);
        }
        if (x != y)
            return false;
        ++i, ++j;
    }
}

bool Same(const LexedToken& a, const LexedToken& b) {
    if (a.Code != b.Code)
        return false;
    return a.Text == b.Text || SameText(a.Text, b.Text, IgnoresWhiteSpace(a.Code), IsCaseFree(a));
}

} // namespace

std::optional<EditMismatch> EditHelper::VerifyTokens(std::u16string_view unformatted, std::u16string_view formatted,
                                                     syntax::LanguageFeatures features) {
    std::vector<LexedToken> original = Significant(unformatted, features);
    std::vector<LexedToken> result = Significant(formatted, features);
    std::size_t i = 0, j = 0;
    while (i < original.size() || j < result.size()) {
        if (i < original.size() && j < result.size() && Same(original[i], result[j])) {
            ++i, ++j;
            continue;
        }
        // Extra commas and semicolons are skipped in the result only. For "f(1)" printed as
        // "f(1,)" the comma is passed over and the parentheses then match, whereas a separator
        // lost from the original ends in a mismatch.
        if (j < result.size() && (result[j].Code == Tokens::T_COMMA || result[j].Code == Tokens::T_SEMI)) {
            ++j;
            continue;
        }
        EditMismatch mismatch;
        int32_t formattedLine = 0;
        // When one side has run out of tokens, its position is the end of its text.
        std::size_t o = i < original.size() ? static_cast<std::size_t>(original[i].Start) : unformatted.size();
        std::size_t f = j < result.size() ? static_cast<std::size_t>(result[j].Start) : formatted.size();
        mismatch.UnformattedLine = GetLineFromCharIndex(unformatted, o, mismatch.Line);
        mismatch.FormattedLine = GetLineFromCharIndex(formatted, f, formattedLine);
        return mismatch;
    }
    return std::nullopt;
}

} // namespace quorvale::php::formatter::helpers
