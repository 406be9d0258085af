/*
 * Turns the text of one doc comment into a summary and a list of tags. Parse reads the leading
 * free text, then has the catalog create an object for each tag token, lets that object read its
 * arguments through the same parser, and takes the free text up to the next tag as its
 * description. The readers share TokenizerState, which marks how far the comment has been
 * consumed, so a reader that can fail midway works on a copy or restores a saved state. Summary,
 * descriptions and name parts go through GetOrAdd, which tries shared words before the cache of
 * this parse.
 */
#include "phpdoc/DocParser.h"

#include "phpdoc/CommonTag.h"
#include "phpdoc/DocTagsCatalog.h"
#include "syntax/Name.h"
#include "text/Exceptions.h"
#include "text/StringInterns.h"
#include "text/Unicode.h"
#include "text/doccomments/ListPool.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace quorvale::php::doccomments {

using syntax::Span;
using text::SharedString;

namespace {

// ASCII is answered without a table lookup, the rest by Unicode general category. Only one UTF-16
// unit is seen at a time, and a surrogate is neither letter nor number, so a character beyond
// U+FFFF ends an identifier.
bool IsLetter(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

// Above ASCII this takes in all the number categories, so U+00B2 (superscript two) counts as well
// as decimal digits.
bool IsNumber(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

// Each word becomes a function with a local static, built on the first call and, by the C++ rules,
// only once even when several threads arrive together.
#define QV_WORD(name, literal)                                                                                         \
    const SharedString& name() {                                                                                       \
        static const SharedString s = SharedString::MakeImmortal(literal);                                             \
        return s;                                                                                                      \
    }
QV_WORD(DollarA, u"$a")
QV_WORD(DollarI, u"$i")
QV_WORD(DollarX, u"$x")
QV_WORD(DollarThis, u"$this")
QV_WORD(WordInt, u"int")
QV_WORD(WordBool, u"bool")
QV_WORD(WordFloat, u"float")
QV_WORD(WordMixed, u"mixed")
QV_WORD(WordArray, u"array")
QV_WORD(WordParam, u"param")
QV_WORD(WordReturn, u"return")
#undef QV_WORD

} // namespace

// NamingContext, Nodes and StringCache stay unset, so GetOrAdd on such a parser makes a new string
// for whatever TryIntern does not know. Positions in `state` must count from the start of `text`.
std::unique_ptr<DocParser> DocParser::Create(std::u16string_view text, int32_t offset, DocTokenizerState state) {
    auto parser = std::make_unique<DocParser>();
    parser->Text = text;
    parser->Tokenizer = DocTokenizer(text);
    parser->Offset = offset;
    parser->TokenizerState = state;
    return parser;
}

// The first character and the length leave at most four comparisons before the general table is
// asked. "param" is found by the fourth test of case 5, while "$b" matches no case and goes on to
// the table.
SharedString DocParser::TryIntern(std::u16string_view s) noexcept {
    if (s.empty())
        return SharedString::EmptyString();
    if (s[0] == u'$') {
        if (s.size() == 2) {
            switch (s[1]) {
            case u'a':
                return DollarA();
            case u'i':
                return DollarI();
            case u'x':
                return DollarX();
            default:
                break;
            }
        } else if (s == u"$this") {
            return DollarThis();
        }
    } else {
        switch (s.size()) {
        case 3:
            if (s == u"int")
                return WordInt();
            break;
        case 4:
            if (s == u"bool")
                return WordBool();
            break;
        case 5:
            if (s == u"float")
                return WordFloat();
            if (s == u"mixed")
                return WordMixed();
            if (s == u"array")
                return WordArray();
            if (s == u"param")
                return WordParam();
            break;
        case 6:
            if (s == u"return")
                return WordReturn();
            break;
        default:
            break;
        }
    }
    return syntax::StringInterns::TryIntern(s);
}

SharedString DocParser::GetOrAdd(std::u16string_view s) {
    SharedString result = TryIntern(s);
    if (result.IsNull() && StringCache)
        result = StringCache->GetOrAdd(s);
    if (result.IsNull())
        result = SharedString::Make(s);
    return result;
}

// The end is checked here because `substr` silently shortens a count that runs past the text.
std::u16string_view DocParser::GetSource(Span span) const {
    if (!span.IsValid() || span.Start() < 0 || span.End() > static_cast<int32_t>(Text.size()))
        throw ArgumentOutOfRangeException("span");
    return Text.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length()));
}

char16_t DocParser::Lookup(const DocTokenizerState& state) const noexcept {
    const int32_t q = state.Span.End();
    return q >= 0 && q < static_cast<int32_t>(Text.size()) ? Text[q] : u'\0';
}

bool DocParser::TryReadIdentifier(std::u16string_view& text, Span& span) {
    // Digits are accepted from the second character on: "a1" passes whole, while "1a" fails at its
    // first character.
    return Consume([](char16_t c, int32_t i) { return IsLetter(c) || c == u'_' || (i > 0 && IsNumber(c)); }, text,
                   span);
}

bool DocParser::TryReadWord(std::u16string_view& text, Span& span) {
    if (!Tokenizer.TryReadWord(TokenizerState))
        return Fail(text, span);
    text = GetSource(TokenizerState.Span);
    span = GetSpan(TokenizerState.Span);
    return true;
}

// Reads a complete word before comparing, so a longer word that merely begins with `word` is no
// match, and the state is put back then too.
bool DocParser::TryReadWord(std::u16string_view word) {
    const auto saved = TokenizerState;
    std::u16string_view text;
    Span span;
    if (TryReadWord(text, span) && text == word)
        return true;
    TokenizerState = saved;
    return false;
}

bool DocParser::Consume(const DocTokenizer::Predicate& predicate, std::u16string_view& text, Span& span) {
    auto copy = TokenizerState;
    if (!Tokenizer.Consume(copy, predicate))
        return Fail(text, span);
    TokenizerState = copy;
    text = GetSource(copy.Span);
    span = GetSpan(copy.Span);
    return true;
}

bool DocParser::TryConsumeEnclosed(char16_t open, char16_t close, std::u16string_view& text, Span& span) {
    // Saved before the blanks are skipped, so that a failure gives them back as well.
    const auto saved = TokenizerState;
    Tokenizer.TryReadWhitespace(TokenizerState);
    if (!Tokenizer.TryConsumeEnclosed(TokenizerState, open, close)) {
        TokenizerState = saved;
        return Fail(text, span);
    }
    text = GetSource(TokenizerState.Span);
    span = GetSpan(TokenizerState.Span);
    return true;
}

// Matching "..." against "..x" consumes two dots before the third fails, hence the return to the
// saved state. Empty `characters` succeed without moving.
bool DocParser::TryConsume(std::u16string_view characters) {
    const auto saved = TokenizerState;
    for (char16_t c : characters) {
        if (!Tokenizer.TryConsume(TokenizerState, c)) {
            TokenizerState = saved;
            return false;
        }
    }
    return true;
}

bool DocParser::TryReadVariableName(std::u16string_view& text, Span& span) {
    auto copy = TokenizerState;
    Tokenizer.TryReadWhitespace(copy);
    if (!Tokenizer.TryRead(copy) || copy.Kind != DocTokenKind::Variable)
        return Fail(text, span);
    // In "$a->b" or "$a[0]" the variable begins a longer expression and is refused. Only the copy
    // has moved, so the blanks before it remain unread too.
    const char16_t next = Lookup(copy);
    if (next == u'-' || next == u'[')
        return Fail(text, span);
    TokenizerState = copy;
    text = GetSource(copy.Span);
    span = GetSpan(copy.Span);
    return true;
}

// Reads "\A\B" as the simple name B in namespace A, marked fully qualified. The span starts at the
// reading position, so it includes the leading backslash, and ends after the last identifier. When
// no identifier follows, as with a lone backslash, the state goes back to before it.
bool DocParser::TryReadFQN(syntax::QualifiedName& name, Span& span) {
    const auto saved = TokenizerState;
    const int32_t a = GetSpan(TokenizerState.Span).End();
    bool fullyQualified = false;
    if (Current() == u'\\') {
        Tokenizer.TryConsume(TokenizerState, u'\\');
        fullyQualified = true;
    }
    ListPool<syntax::Name>::List* names = nullptr;
    auto scope = ListPool<syntax::Name>::Scoped(names);
    int32_t e = a;
    for (;;) {
        std::u16string_view identifier;
        Span identifierSpan;
        if (!TryReadIdentifier(identifier, identifierSpan))
            break;
        names->emplace_back(GetOrAdd(identifier));
        e = identifierSpan.End();
        if (Current() != u'\\')
            break;
        Tokenizer.TryConsume(TokenizerState, u'\\');
    }
    if (names->empty() || e <= a) {
        TokenizerState = saved;
        name = syntax::QualifiedName();
        span = Span::Invalid();
        return false;
    }
    syntax::Name simple = names->back();
    std::vector<syntax::Name> namespaces(names->begin(), names->end() - 1);
    name = syntax::QualifiedName(std::move(simple), std::move(namespaces), fullyQualified);
    span = Span::FromBounds(a, e);
    return true;
}

// Works in two passes: the first collects spans of text, gutters and breaks while working out the
// common indentation, the second cuts that indentation and builds the string. If "a" is followed
// by "b" behind a gutter of two spaces and "c" behind one of four, two are common, so "b" loses
// its indentation and "c" keeps two spaces.
std::u16string DocParser::ReadAllText(Span& resultSpan) {
    // A line break is an invalid span in the segment list.
    ListPool<Span>::List* segments = nullptr;
    auto scope = ListPool<Span>::Scoped(segments);

    // Taken before the blanks are skipped; it decides whether a tag met as the very first token
    // ends the text at once.
    bool lineStart = TokenizerState.AtLineStart;
    Tokenizer.TryReadWhitespace(TokenizerState);
    bool pendingBreak = false;
    Span gutter = Span::Invalid();
    std::u16string_view common;
    resultSpan = Span::Invalid();

    auto fold = [&](std::u16string_view indentation) {
        if (common.empty()) {
            common = indentation;
            return;
        }
        size_t n = 0;
        while (n < common.size() && n < indentation.size() && common[n] == indentation[n])
            ++n;
        common = common.substr(0, n);
    };

    for (;;) {
        const auto saved = TokenizerState;
        if (!Tokenizer.TryRead(TokenizerState))
            break;
        const Span token = TokenizerState.Span;
        switch (TokenizerState.Kind) {
        case DocTokenKind::Tag:
            // A tag that opens a line belongs to the caller, so it is put back for the next read.
            // The `goto` is needed because `break` would leave only the switch. In mid-line the
            // same token is ordinary text.
            if (lineStart) {
                TokenizerState = saved;
                goto done;
            }
            [[fallthrough]];
        case DocTokenKind::Text:
        case DocTokenKind::Variable:
            lineStart = false;
            // A pending break is written only when more text follows, so a single newline before
            // the next tag leaves nothing in the result.
            if (pendingBreak && !segments->empty()) {
                segments->push_back(Span::Invalid());
                pendingBreak = false;
                if (gutter.IsValid()) {
                    segments->push_back(gutter);
                    fold(GetSource(gutter));
                }
            }
            if (token.Length() > 0) {
                segments->push_back(token);
                resultSpan = resultSpan.IsValid() ? Span::FromBounds(resultSpan.Start(), token.End()) : token;
            }
            break;
        case DocTokenKind::NewLine:
            // The first newline only sets the flag; the next one writes the break still pending.
            // Text, two newlines and text thus give two line feeds, while newlines ahead of any
            // text are dropped.
            if (pendingBreak)
                segments->push_back(Span::Invalid());
            if (!segments->empty())
                pendingBreak = true;
            break;
        case DocTokenKind::DocPrefix: {
            lineStart = true;
            // The gutter is what remains after the leading blanks and asterisks. For a prefix of
            // one space, an asterisk and three spaces, `s` stops at 2 and the gutter is the last
            // three characters.
            int32_t s = token.Start();
            while (s < token.End() && text::IsWhiteSpace(Text[s]))
                ++s;
            while (s < token.End() && Text[s] == u'*')
                ++s;
            gutter = Span::FromBounds(s, token.End());
            break;
        }
        case DocTokenKind::DocOpen:
        case DocTokenKind::DocClose:
            // A tag right after the opening delimiter counts as starting a line, which is what
            // makes tags in one-line comments work.
            lineStart = true;
            Tokenizer.TryReadWhitespace(TokenizerState);
            break;
        }
    }
done:
    // Until now the span was comment-relative. It runs from the first text token to the last,
    // including any gutters between, and stays invalid when there was no text.
    resultSpan = GetSpan(resultSpan);

    // The first segment of each new line loses the common indentation.
    if (!common.empty()) {
        bool afterMarker = false;
        for (auto& segment : *segments) {
            if (segment.Length() < 0) {
                afterMarker = true;
                continue;
            }
            if (!afterMarker)
                continue;
            afterMarker = false;
            int32_t cut = 0;
            // The characters are compared again, so a segment loses only what really matches
            // `common`.
            while (cut < segment.Length() && cut < static_cast<int32_t>(common.size()) &&
                   Text[segment.Start() + cut] == common[cut])
                ++cut;
            segment = Span(segment.Start() + cut, segment.Length() - cut);
        }
    }

    // Breaks are told apart by their negative length, a property of Span::Invalid() that this
    // method depends on. Each one takes up one character.
    size_t length = 0;
    for (const auto& segment : *segments)
        length += segment.Length() < 0 ? 1 : static_cast<size_t>(segment.Length());
    std::u16string result;
    result.reserve(length);
    for (const auto& segment : *segments) {
        if (segment.Length() < 0)
            result.push_back(u'\n');
        else
            result.append(Text.substr(segment.Start(), segment.Length()));
    }
    return result;
}

std::unique_ptr<DocTagList> DocParser::Parse(std::u16string_view text, int32_t offset,
                                             const syntax::NamingContext* namingContext, SharedString& summary) {
    DocParser parser;
    parser.NamingContext = namingContext;
    parser.Text = text;
    parser.StringCache = syntax::StringTable::Allocate();
    parser.Offset = offset;
    parser.Tokenizer = DocTokenizer(text);
    parser.TokenizerState = DocTokenizerState::Initial();
    const auto& catalog = DocTagsCatalog::Instance();
    auto tags = std::make_unique<DocTagList>();
    // Must be set before the first tag is parsed, since tags allocate their nodes through it.
    parser.Nodes = &tags->Nodes();

    Span span;
    std::u16string first = parser.ReadAllText(span);
    std::u16string_view firstView = first;
    // ReadAllText can leave line feeds at the end: text, two newlines and a tag give one. Trimming
    // is skipped when both ends are already non-blank.
    if (!firstView.empty() && (text::IsWhiteSpace(firstView.front()) || text::IsWhiteSpace(firstView.back())))
        firstView = text::TrimWhiteSpace(firstView);
    summary = parser.GetOrAdd(firstView);

    while (parser.Tokenizer.TryRead(parser.TokenizerState)) {
        if (parser.TokenizerState.Kind != DocTokenKind::Tag)
            continue;
        // Copied because skipping blanks and parsing the arguments move TokenizerState on, while
        // the name and the start of the span still come from this token.
        const Span tagToken = parser.TokenizerState.Span;
        parser.SkipWhitespace();
        auto tag = catalog.Create(parser.GetSource(tagToken).substr(1));
        tag->SetSpan(parser.GetSpan(tagToken));
        tag->Parse(parser);
        // The span grows from the tag token to the end of the arguments and later to the end of
        // the description; `std::max` keeps it from shrinking. With Offset 100, a token at 10 to
        // 16, arguments ending at 25 and text ending at 40, the end moves from 116 to 125 to 140.
        tag->SetSpan(Span::FromBounds(tag->Span().Start(), std::max(tag->Span().End(), parser.CurrentEnd())));
        Span textSpan;
        std::u16string description = parser.ReadAllText(textSpan);
        // A tag may have set its own text while parsing. An empty remainder must not erase that,
        // but a non-empty one replaces it.
        if (!(description.empty() && !tag->Text().IsEmpty()))
            tag->SetText(parser.GetOrAdd(description));
        if (textSpan.IsValid())
            tag->SetSpan(Span::FromBounds(tag->Span().Start(), std::max(tag->Span().End(), textSpan.End())));
        tags->Add(std::move(tag));
    }
    // A comment without tags yields null rather than an empty list; `summary` has been filled in
    // by then.
    if (tags->Count() == 0)
        return nullptr;
    return tags;
}

} // namespace quorvale::php::doccomments
