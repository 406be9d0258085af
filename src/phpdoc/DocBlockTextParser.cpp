/*
 * Cuts the text of a doc comment into tokens for display: plain text, code, bold and italic marks,
 * links, list items and rules. Three independent passes look for HTML-like tags with backtick
 * code, for inline link tags and for bare URLs, and their finds may overlap. Parse sorts all finds
 * by start, then sweeps once from left to right, dropping a find that begins inside an accepted
 * one and filling the gaps with plain text. Hidden tokens cover markup during the sweep but are
 * not put out.
 */
#include "phpdoc/DocBlockTextParser.h"

#include "phpdoc/DocTextHelpers.h"
#include "text/Unicode.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace quorvale::php::doccomments {

using syntax::Span;
using Kind = DocBlockTextTokenKind;

namespace {

// ---- Code points over UTF-16 -------------------------------------------------

struct CodePoint {
    char32_t value;
    int32_t length; // in code units
};

// Decodes the code point at `i`, which must lie inside the text. The pair D83D DE00 gives 0x10000
// + 0xF400 + 0x200 = 0x1F600 with length 2. A surrogate without its partner comes back as itself
// with length 1, so callers that add the length always move forward.
CodePoint At(std::u16string_view text, int32_t i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < static_cast<int32_t>(text.size())) {
        const char16_t d = text[i + 1];
        if (d >= 0xDC00 && d <= 0xDFFF)
            return {static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00)), 2};
    }
    return {c, 1};
}

// PCRE's \s in Unicode mode: \p{Z}, the horizontal and the vertical spaces.
bool IsPcreSpace(char32_t c) {
    // The control characters, 0x85 and 0x180E are listed by hand because the separator category
    // tested below does not contain them.
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0x85 || c == 0xA0 ||
        c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
        c == 0x205F || c == 0x3000)
        return true;
    if (c < 0x80)
        return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_Z_MASK) != 0;
}

// PCRE's \w in Unicode mode: letters, numbers and "_".
bool IsPcreWord(char32_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// An ASCII letter class under caseless Unicode matching also takes the two
// characters whose case folding lands on ASCII letters: LONG S and KELVIN SIGN.
bool IsCaselessAsciiLetter(char32_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == 0x017F || c == 0x212A;
}
bool IsCaselessAlnum(char32_t c) {
    return (c >= u'0' && c <= u'9') || IsCaselessAsciiLetter(c);
}

// Caseless comparison of one code point with an ASCII lower-case letter.
bool CaselessIs(char32_t c, char16_t lower) {
    // The two extra characters are LONG S for "s" and KELVIN SIGN for "k", matching what
    // IsCaselessAsciiLetter accepts.
    if (c == lower || c == static_cast<char32_t>(lower - u'a' + u'A'))
        return true;
    return (lower == u's' && c == 0x017F) || (lower == u'k' && c == 0x212A);
}

// Matches an ASCII lower-case word caselessly at `i`; the end, or -1.
int32_t MatchWord(std::u16string_view text, int32_t i, std::u16string_view word) {
    for (char16_t w : word) {
        if (i >= static_cast<int32_t>(text.size()))
            return -1;
        const auto cp = At(text, i);
        if (!CaselessIs(cp.value, w))
            return -1;
        i += cp.length;
    }
    return i;
}

// ---- The inline tag pattern ---------------------------------------------------
// {@(link|see)\s+'?([^\s"'}]+)'?\s*([^}]*)}

bool MatchInlineAt(std::u16string_view text, int32_t start, DocBlockTextParser::InlineTagMatch& match) {
    // For «{@link Foo::bar the bar}» the spans are name 2 to 6, target 7 to 15, description 16 to
    // 23 and whole 0 to 24, ends exclusive. `match` is written only on success.
    const int32_t n = static_cast<int32_t>(text.size());
    if (start + 1 >= n || text[start] != u'{' || text[start + 1] != u'@')
        return false;
    const int32_t nameStart = start + 2;
    // The two words start with different letters, so the order in which they are tried cannot
    // change the result.
    int32_t i = MatchWord(text, nameStart, u"link");
    if (i < 0)
        i = MatchWord(text, nameStart, u"see");
    if (i < 0)
        return false;
    const int32_t nameEnd = i;
    // \s+ : every choice of its length gives the same result, because the
    // target may not start with white space.
    int32_t spaces = 0;
    while (i < n && IsPcreSpace(At(text, i).value)) {
        i += At(text, i).length;
        ++spaces;
    }
    if (spaces == 0)
        return false;
    auto isTargetChar = [](char32_t c) { return !IsPcreSpace(c) && c != u'"' && c != u'\'' && c != u'}'; };
    // Each quote is optional by itself: an opening quote does not demand a closing one, nor the
    // reverse.
    if (i < n && text[i] == u'\'')
        ++i;
    const int32_t targetStart = i;
    while (i < n && isTargetChar(At(text, i).value))
        i += At(text, i).length;
    if (i == targetStart)
        return false;
    const int32_t targetEnd = i;
    if (i < n && text[i] == u'\'')
        ++i;
    while (i < n && IsPcreSpace(At(text, i).value))
        i += At(text, i).length;
    const int32_t descriptionStart = i;
    // The first "}" ends the tag, so a description cannot contain one, but it may run over line
    // breaks.
    while (i < n && text[i] != u'}')
        ++i;
    if (i >= n)
        return false;
    match.Whole = Span::FromBounds(start, i + 1);
    match.Name = Span::FromBounds(nameStart, nameEnd);
    match.Target = Span::FromBounds(targetStart, targetEnd);
    match.Description = Span::FromBounds(descriptionStart, i);
    return true;
}

// ---- The URL pattern ------------------------------------------------------------
// http(s?)\:\/\/[0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])*(:(0-9)*)*(\/?)([a-zA-Z0-9\-\.\?\,\'\/\\\+&%\$#_]*)?
// Everything after the host is optional, so the first (greedy) choice at
// every step is the match; no choice is ever revisited.

bool IsUrlTailChar(char32_t c) {
    // Narrower than the host's class for non-ASCII text: an accented letter may stand within a
    // host but ends the tail.
    if (IsCaselessAlnum(c))
        return true;
    switch (c) {
    case u'-':
    case u'.':
    case u'?':
    case u',':
    case u'\'':
    case u'/':
    case u'\\':
    case u'+':
    case u'&':
    case u'%':
    case u'$':
    case u'#':
    case u'_':
        return true;
    default:
        return false;
    }
}

// Returns the end of the URL that starts exactly at `start`, or -1. Once "://" and one
// alphanumeric have been seen the match cannot fail any more; the rest only makes it longer.
int32_t MatchUrlAt(std::u16string_view text, int32_t start) {
    const int32_t n = static_cast<int32_t>(text.size());
    int32_t i = MatchWord(text, start, u"http");
    if (i < 0)
        return -1;
    if (i < n) {
        const auto cp = At(text, i);
        if (CaselessIs(cp.value, u's'))
            i += cp.length;
    }
    if (i + 3 > n || text.substr(i, 3) != u"://")
        return -1;
    i += 3;
    if (i >= n || !IsCaselessAlnum(At(text, i).value))
        return -1;
    i += At(text, i).length;
    // ([-.\w]*[0-9a-zA-Z])*: the longest run, cut back to its last alphanumeric.
    int32_t j = i;
    int32_t lastAlnumEnd = i;
    while (j < n) {
        const auto cp = At(text, j);
        if (!(cp.value == u'-' || cp.value == u'.' || IsPcreWord(cp.value)))
            break;
        j += cp.length;
        if (IsCaselessAlnum(cp.value))
            lastAlnumEnd = j;
    }
    i = lastAlnumEnd;
    // (:(0-9)*)*
    while (i < n && text[i] == u':') {
        ++i;
        while (i + 3 <= n && text.substr(i, 3) == u"0-9")
            i += 3;
    }
    if (i < n && text[i] == u'/')
        ++i;
    while (i < n && IsUrlTailChar(At(text, i).value))
        i += At(text, i).length;
    return i;
}

// Names that HtmlTags reports at once as their own closing tag, instead of waiting for one.
bool IsVoidTag(std::u16string_view name) {
    return EqualsIgnoreAsciiCase(name, u"br") || EqualsIgnoreAsciiCase(name, u"hr");
}

DocBlockTextToken Make(Kind kind, Span span) {
    DocBlockTextToken token;
    token.Kind = kind;
    token.Span = span;
    return token;
}

DocBlockTextToken MakeText(Kind kind, Span span, std::u16string text) {
    DocBlockTextToken token = Make(kind, span);
    token.Text = std::move(text);
    return token;
}

} // namespace

std::vector<DocBlockTextParser::InlineTagMatch> DocBlockTextParser::MatchInlineTags(std::u16string_view text) {
    std::vector<InlineTagMatch> matches;
    const int32_t n = static_cast<int32_t>(text.size());
    // Where no "}" follows, no match can start: one backward pass finds it.
    std::vector<int32_t> nextBrace(static_cast<size_t>(n) + 1, -1);
    // The extra last element stays -1 and serves as the start value, so reading `i + 1` is valid
    // at the last character. Without this table, each unclosed «{@link x» would scan to the end of
    // the text before failing.
    for (int32_t i = n - 1; i >= 0; --i)
        nextBrace[i] = text[i] == u'}' ? i : nextBrace[i + 1];
    for (int32_t i = 0; i + 1 < n;) {
        InlineTagMatch match;
        if (text[i] == u'{' && nextBrace[i] >= 0 && MatchInlineAt(text, i, match)) {
            matches.push_back(match);
            // Continuing behind the match keeps the results in ascending order and free of
            // overlaps.
            i = match.Whole.End();
        } else {
            ++i;
        }
    }
    return matches;
}

std::vector<Span> DocBlockTextParser::MatchUrls(std::u16string_view text) {
    std::vector<Span> matches;
    const int32_t n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        const int32_t end = MatchUrlAt(text, i);
        // Also rejects the -1 of a failed match. On failure the step is a whole code point, so no
        // attempt starts in the middle of a surrogate pair.
        if (end > i) {
            matches.push_back(Span::FromBounds(i, end));
            i = end;
        } else {
            i += At(text, i).length;
        }
    }
    return matches;
}

// Takes letters only: «<h1>» yields "h", and the "1" that follows keeps it from being read as a
// tag. Without a letter, `position` is unchanged and `name` is emptied.
bool DocBlockTextParser::ConsumeIdentifier(std::u16string_view text, int32_t& position, std::u16string& name) {
    int32_t i = position;
    const int32_t n = static_cast<int32_t>(text.size());
    while (i < n) {
        const auto cp = At(text, i);
        const bool letter = cp.value < 0x80
                                ? ((cp.value >= u'a' && cp.value <= u'z') || (cp.value >= u'A' && cp.value <= u'Z'))
                                : (U_GET_GC_MASK(static_cast<UChar32>(cp.value)) & U_GC_L_MASK) != 0;
        if (!letter)
            break;
        i += cp.length;
    }
    if (i == position) {
        name.clear();
        return false;
    }
    name.assign(text.substr(position, i - position));
    position = i;
    return true;
}

// Reports a pair when its closing tag is reached, so inner pairs come before the pair around them.
// An opening tag that is never closed is not reported and stays text. Wherever a form does not
// fit, the scan moves on by one character and tries again from there.
void DocBlockTextParser::HtmlTags(std::u16string_view text, const TagHandler& handler) {
    std::vector<HtmlTag> open;
    // While this is positive, tags are passed over without a report, so «<b>» inside a code
    // element remains part of the code.
    int32_t codeCounter = 0;
    const int32_t n = static_cast<int32_t>(text.size());
    auto skipWhite = [&](int32_t p) {
        while (p < n && text::IsWhiteSpace(text[p]))
            ++p;
        return p;
    };
    int32_t i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'<' && i + 1 < n && text[i + 1] == u'/') {
            int32_t p = i + 2;
            std::u16string name;
            if (!ConsumeIdentifier(text, p, name)) {
                ++i;
                continue;
            }
            p = skipWhite(p);
            if (p >= n || text[p] != u'>') {
                ++i;
                continue;
            }
            ++p;
            // Counted down before the test below, so that the tag that ends the code is itself
            // paired and reported.
            if (name == u"code")
                --codeCounter;
            if (codeCounter > 0) {
                i = p;
                continue;
            }
            HtmlTag closing{name, std::nullopt, Span::FromBounds(i, p)};
            // Searches from the back for the nearest open tag with exactly this name, case
            // included.
            auto it = std::find_if(open.rbegin(), open.rend(), [&](const HtmlTag& t) { return t.TagName == name; });
            if (it != open.rend()) {
                // Copied first, because erasing the element invalidates `it`.
                const HtmlTag opening = *it;
                // `std::next(it).base()` is the forward iterator to the same element. Only that
                // one is removed and tags opened after it stay, so the crossed «<b>x<i>y</b>z</i>»
                // still yields both pairs.
                open.erase(std::next(it).base());
                handler(opening, closing);
            } else {
                handler(closing, closing);
            }
            i = p;
            continue;
        }
        if (c == u'<') {
            int32_t p = i + 1;
            std::u16string name;
            ConsumeIdentifier(text, p, name);
            p = skipWhite(p);
            // The end must be excluded here because `text[p]` is read next.
            if (name.empty() || p >= n) {
                ++i;
                continue;
            }
            if (text[p] == u'/') {
                if (p + 1 >= n || text[p + 1] != u'>') {
                    ++i;
                    continue;
                }
                p += 2;
                // A self-closed tag is reported as its own opening and closing tag, whatever its
                // name, and never enters `open`.
                if (codeCounter <= 0) {
                    HtmlTag tag{name, std::nullopt, Span::FromBounds(i, p)};
                    handler(tag, tag);
                }
                i = p;
                continue;
            }
            if (text[p] == u'>') {
                ++p;
                if (codeCounter > 0) {
                    i = p;
                    continue;
                }
                HtmlTag tag{name, std::nullopt, Span::FromBounds(i, p)};
                if (IsVoidTag(name)) {
                    handler(tag, tag);
                } else {
                    if (name == u"code")
                        ++codeCounter;
                    open.push_back(std::move(tag));
                }
                i = p;
                continue;
            }
            // Something other than "/" or ">" follows the name, such as an attribute, so «<a
            // href="x">» is left as text.
            ++i;
            continue;
        }
        if (c == u'`' && i + 2 < n && text[i + 1] == u'`' && text[i + 2] == u'`') {
            const std::u16string_view r = text.substr(i + 3);
            const size_t e = r.find(u"```");
            if (e == std::u16string_view::npos) {
                ++i;
                continue;
            }
            // Looks no further than the closing fence, so a line break after the block is not
            // taken for the end of the language line.
            const size_t nl = r.substr(0, e).find(u'\n');
            const int32_t nlPos = nl == std::u16string_view::npos ? -1 : static_cast<int32_t>(nl);
            std::u16string language;
            if (nlPos > 0)
                language.assign(text::TrimWhiteSpace(r.substr(0, nl)));
            // The opening tag covers the fence, the language and the line break. In «```php»
            // followed by a line break, the break is at 3 within the rest, so the length is 7.
            // Without a line break the position is -1 and the length is 3, just the fence.
            HtmlTag opening{u"code", std::map<std::u16string, std::u16string>{{u"lang", language}}, Span(i, nlPos + 4)};
            HtmlTag closing{u"code", std::nullopt, Span(i + 3 + static_cast<int32_t>(e), 3)};
            handler(opening, closing);
            // Three characters for each fence plus the content between them.
            i = i + static_cast<int32_t>(e) + 6;
            continue;
        }
        if (c == u'`') {
            const size_t e = text.substr(i + 1).find(u'`');
            if (e == std::u16string_view::npos) {
                ++i;
                continue;
            }
            // The content may cross line breaks. Parse looks at the content, not at the kind of
            // backticks, to choose between inline code and a block.
            HtmlTag opening{u"code", std::nullopt, Span(i, 1)};
            HtmlTag closing{u"code", std::nullopt, Span(i + 1 + static_cast<int32_t>(e), 1)};
            handler(opening, closing);
            i = i + static_cast<int32_t>(e) + 2;
            continue;
        }
        ++i;
    }
}

std::vector<DocBlockTextToken> DocBlockTextParser::Parse(std::u16string_view text) {
    std::vector<DocBlockTextToken> output;
    if (text.empty())
        return output;
    std::vector<DocBlockTextToken> tokens;

    HtmlTags(text, [&](const HtmlTag& open, const HtmlTag& close) {
        // A tag paired with itself closes before its own end, so its content is the empty span
        // just behind it. For «x<br>» the tag covers 1 to 5 and the content is at 5 with length 0.
        const Span content = close.Span.Start() < open.Span.End()
                                 ? Span(open.Span.End(), 0)
                                 : Span::FromBounds(open.Span.End(), close.Span.Start());
        const std::u16string contentText(text.substr(content.Start(), content.Length()));
        const auto& name = open.TagName;
        if (EqualsIgnoreAsciiCase(name, u"code")) {
            tokens.push_back(Make(Kind::Hidden, open.Span));
            // Pushed before the content on purpose of the later sort: in «<code></code>» the
            // closing tag and the empty content both start at 6, the tag stays first, and the
            // sweep then drops the content.
            tokens.push_back(Make(Kind::Hidden, close.Span));
            if (contentText.find(u'\n') == std::u16string::npos) {
                tokens.push_back(MakeText(Kind::InlineCode, content, contentText));
            } else {
                // Only the shown text loses its trailing white space; the span still covers the
                // whole content, so the sweep does not bring the removed part back as plain text.
                auto token = MakeText(Kind::CodeBlock, content, std::u16string(TrimEndWhiteSpace(contentText)));
                std::u16string language;
                if (open.Attributes) {
                    // Attribute keys compare ignoring case.
                    for (const auto& [key, value] : *open.Attributes)
                        if (EqualsIgnoreAsciiCase(key, u"lang") && !value.empty())
                            language = value;
                }
                // Used only when the opening tag named no language.
                if (language.empty() && contentText.find(u"<?php") != std::u16string::npos)
                    language = u"php";
                token.CodeLanguage = language;
                tokens.push_back(std::move(token));
            }
        } else if (EqualsIgnoreAsciiCase(name, u"br")) {
            tokens.push_back(Make(Kind::Hidden, open.Span));
            tokens.push_back(Make(Kind::Hidden, close.Span));
            // The token's text is a line break although its span is empty. In «x<br>y» the sweep
            // puts out "x", skips over the hidden tag to 5, then puts out the break and "y".
            tokens.push_back(MakeText(Kind::PlainText, content, u"\n"));
        } else if (EqualsIgnoreAsciiCase(name, u"hr")) {
            tokens.push_back(Make(Kind::HorizontalRule, Span::FromBounds(open.Span.Start(), close.Span.End())));
        } else if (EqualsIgnoreAsciiCase(name, u"b")) {
            tokens.push_back(Make(Kind::BoldStart, open.Span));
            tokens.push_back(Make(Kind::BoldEnd, close.Span));
        } else if (EqualsIgnoreAsciiCase(name, u"i")) {
            tokens.push_back(Make(Kind::ItalicStart, open.Span));
            tokens.push_back(Make(Kind::ItalicEnd, close.Span));
        } else if (EqualsIgnoreAsciiCase(name, u"p")) {
            tokens.push_back(Make(Kind::Hidden, open.Span));
            tokens.push_back(Make(Kind::Hidden, close.Span));
            // One token spans the whole content, so markup that starts further inside it, as in
            // «<p>a <b>b</b></p>», is skipped by the sweep and appears as written.
            tokens.push_back(MakeText(Kind::PlainText, content, contentText));
        } else if (EqualsIgnoreAsciiCase(name, u"ul")) {
            // Only the list's own tags are hidden; the items come from the pairs reported for
            // «li».
            tokens.push_back(Make(Kind::Hidden, open.Span));
            tokens.push_back(Make(Kind::Hidden, close.Span));
        } else if (EqualsIgnoreAsciiCase(name, u"li")) {
            tokens.push_back(Make(Kind::Hidden, open.Span));
            tokens.push_back(Make(Kind::Hidden, close.Span));
            tokens.push_back(MakeText(Kind::ListItem, content, contentText));
        }
    });

    for (const auto& m : MatchInlineTags(text)) {
        auto target = std::u16string(text.substr(m.Target.Start(), m.Target.Length()));
        auto description = text.substr(m.Description.Start(), m.Description.Length());
        // The span is the whole tag including its braces, so a URL used as the target starts
        // inside it and is not put out a second time. With a blank description, as in «{@see
        // Foo}», the target doubles as the text.
        auto token = MakeText(m.Name.Length() == 3 && text.substr(m.Name.Start(), 3) == u"see" ? Kind::See : Kind::Link,
                              m.Whole, IsWhiteSpaceOnly(description) ? target : std::u16string(description));
        token.Target = std::move(target);
        tokens.push_back(std::move(token));
    }

    for (Span m : MatchUrls(text)) {
        int32_t end = m.End();
        while (end > m.Start() && text[end - 1] == u'.')
            --end;
        const Span span = Span::FromBounds(m.Start(), end);
        auto token = MakeText(Kind::Link, span, std::u16string(text.substr(span.Start(), span.Length())));
        token.Target = token.Text;
        tokens.push_back(std::move(token));
    }

    // Equal starts keep the order above: scanner tokens, inline tags, URLs.
    std::stable_sort(tokens.begin(), tokens.end(), [](const DocBlockTextToken& a, const DocBlockTextToken& b) {
        return a.Span.Start() < b.Span.Start();
    });
    // Everything before `p` has been dealt with. A token that starts earlier is dropped whole,
    // never shortened, which keeps the output in order and without overlaps.
    int32_t p = 0;
    for (auto& t : tokens) {
        if (t.Span.Start() < p)
            continue;
        if (t.Span.Start() > p)
            output.push_back(MakeText(Kind::PlainText, Span::FromBounds(p, t.Span.Start()),
                                      std::u16string(text.substr(p, t.Span.Start() - p))));
        // Advanced for hidden tokens too; otherwise the markup they cover would come back as plain
        // text in the next gap.
        p = t.Span.End();
        if (t.Kind != Kind::Hidden)
            output.push_back(std::move(t));
    }
    // Text behind the last token. When nothing was found `p` is still 0 and the whole text becomes
    // one plain token.
    if (p < static_cast<int32_t>(text.size()))
        output.push_back(MakeText(Kind::PlainText, Span::FromBounds(p, static_cast<int32_t>(text.size())),
                                  std::u16string(text.substr(p))));
    return output;
}

} // namespace quorvale::php::doccomments
