/*
 * Splits a template into Blade tokens, one per MoveNext call, by switching on the characters that
 * can start one and stepping over the rest. The closer being awaited is kept in expected_, with
 * EOL for none, and phpStart_ is -1 outside a PHP region. An HTML scanner follows behind on
 * demand, to tell whether a position lies in an HTML comment or inside a component's tag. After a
 * Blade or PHP construct its progress is moved past that construct, so the code inside is not read
 * as HTML. The static TryConsume functions change the position only on success.
 */
#include "blade/BladeLexer.h"

#include "text/StringUtils.h"
#include "text/Unicode.h"

#include <unicode/uchar.h>

namespace quorvale::php::blade {

using syntax::Span;

namespace {

// A directive must be followed by the end of the text, a blank, punctuation or a symbol. A digit
// is none of these, so "@if1" is not a tag.
bool IsTagBoundary(std::u16string_view text, int32_t position) noexcept {
    if (position >= static_cast<int32_t>(text.size()))
        return true;
    char16_t c = text[static_cast<size_t>(position)];
    if (c == 0 || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029)
        return true;
    switch (u_charType(c)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        return true;
    default:
        return false;
    }
}

bool StartsWith(std::u16string_view text, int32_t position, std::u16string_view literal) noexcept {
    // The bounds test must come first: substr throws beyond the end, which would terminate a
    // noexcept function. A position equal to the size is allowed and leaves an empty rest.
    return position >= 0 && static_cast<size_t>(position) <= text.size() &&
           text.substr(static_cast<size_t>(position)).starts_with(literal);
}

bool ScanArgument(std::u16string_view text, int32_t position, char16_t open, char16_t close, Span& argument,
                  BladeArgumentScanner* scanner) {
    // The scanner may be null; the static one-off scan then does the work.
    return scanner ? scanner->Scan(text, position, open, close, argument)
                   : BladeArgumentScanner::ScanOnce(text, position, open, close, argument);
}

} // namespace

// ------------------------------------------------------------ static operations

bool BladeLexer::TryConsume(std::u16string_view text, std::u16string_view literal, int32_t& position,
                            BladeTokenType type, BladeToken& token, BladeTokenType expected) {
    token = BladeToken();
    // EOL as the expected type means no restriction; any other value must equal the type being
    // tried.
    if (expected != BladeTokenType::EOL && expected != type)
        return false;
    if (!StartsWith(text, position, literal))
        return false;
    token = BladeToken{type, Span(position, static_cast<int32_t>(literal.size())), Span::Invalid()};
    position += static_cast<int32_t>(literal.size());
    return true;
}

bool BladeLexer::TryConsumeTagArgument(std::u16string_view text, int32_t& position, char16_t open, char16_t close,
                                       Span& argumentSpan, BladeArgumentScanner* scanner) {
    Span argument = Span::Invalid();
    if (!ScanArgument(text, position, open, close, argument, scanner))
        return false;
    argumentSpan = argument;
    position = argument.End();
    return true;
}

// For "@if ($a)" at 0 the tag span is 0..3, the argument 4..8 with its parentheses, and the new
// position 8.
bool BladeLexer::TryConsumeTag(std::u16string_view text, int32_t& position, Span& tagSpan, Span& argumentSpan,
                               BladeArgumentScanner* scanner) {
    const auto length = static_cast<int32_t>(text.size());
    const int32_t start = position;
    if (start < 0 || start + 1 >= length || text[static_cast<size_t>(start)] != u'@' ||
        !::quorvale::text::IsLetter(text[static_cast<size_t>(start + 1)]))
        return false;
    int32_t nameEnd = start + 1;
    while (nameEnd < length && ::quorvale::text::IsLetter(text[static_cast<size_t>(nameEnd)]))
        ++nameEnd;
    // Blanks before a parenthesis are skipped on trial. Without an argument the end goes back to
    // the name, so the blanks stay part of the text.
    int32_t afterSpaces = nameEnd;
    while (afterSpaces < length && text::IsBlank(text[static_cast<size_t>(afterSpaces)]))
        ++afterSpaces;
    Span argument = Span::Invalid();
    int32_t end = afterSpaces;
    if (!TryConsumeTagArgument(text, end, u'(', u')', argument, scanner)) {
        argument = Span::Invalid();
        end = nameEnd;
    }
    // Tested behind the argument if there is one, otherwise behind the name.
    if (!IsTagBoundary(text, end))
        return false;
    tagSpan = Span::FromBounds(start, nameEnd);
    argumentSpan = argument;
    position = end;
    return true;
}

bool BladeLexer::TryConsumeAttribute(std::u16string_view text, int32_t& position, Span& nameSpan, Span& valueSpan,
                                     BladeArgumentScanner* scanner) {
    const auto length = static_cast<int32_t>(text.size());
    const int32_t start = position;
    // The colon needs white space before it, so one at position 0 is refused, and a second colon
    // right after it rules the attribute out.
    if (start <= 0 || length - start < 2 || !text::IsWhiteSpace(text[static_cast<size_t>(start - 1)]) ||
        text[static_cast<size_t>(start)] != u':' || text[static_cast<size_t>(start + 1)] == u':')
        return false;
    int32_t nameEnd = start + 1;
    while (nameEnd < length && ::quorvale::text::IsLetter(text[static_cast<size_t>(nameEnd)]))
        ++nameEnd;
    if (nameEnd == start + 1)
        return false;
    int32_t p = nameEnd;
    while (p < length && text[static_cast<size_t>(p)] == u' ')
        ++p;
    // Without "=" this is an attribute with no value. The position returns to the end of the name,
    // leaving the spaces unread.
    if (p >= length || text[static_cast<size_t>(p)] != u'=') {
        nameSpan = Span::FromBounds(start, nameEnd);
        valueSpan = Span::Invalid();
        position = nameEnd;
        return true;
    }
    ++p;
    while (p < length && text[static_cast<size_t>(p)] == u' ')
        ++p;
    if (p >= length)
        return false;
    char16_t quote = text[static_cast<size_t>(p)];
    if (quote != u'\'' && quote != u'"')
        return false;
    Span value = Span::Invalid();
    // The same quote character opens and closes the value, and the resulting span includes both
    // quotes.
    if (!TryConsumeTagArgument(text, p, quote, quote, value, scanner))
        return false;
    nameSpan = Span::FromBounds(start, nameEnd);
    valueSpan = value;
    position = p;
    return true;
}

// Bound attributes are read in component tags only, so ":title" inside a plain div gives no token.
bool BladeLexer::IsComponentTagName(std::u16string_view name) noexcept {
    return name.starts_with(u"x-") || (name.size() >= 9 && name.starts_with(u"livewire:"));
}

// ------------------------------------------------------------ enumeration

BladeLexer::TokenSequence::iterator::iterator(std::u16string_view text)
    : enumerator_(std::make_shared<Enumerator>(text)) {
    // Reads the first token at once, so that a new iterator can be dereferenced.
    ++*this;
}

BladeLexer::TokenSequence::iterator& BladeLexer::TokenSequence::iterator::operator++() {
    if (enumerator_ && !enumerator_->MoveNext())
        enumerator_.reset();
    return *this;
}

BladeLexer::Enumerator::Enumerator(std::u16string_view text) : text_(text) {}

// Moves forward only; going back would make the HTML scanner read a stretch again.
void BladeLexer::Enumerator::AdvanceHtmlTo(int32_t position) noexcept {
    if (position > htmlProgress_)
        htmlProgress_ = position;
}

// Scans just the stretch between the last progress and the position, so text is not rescanned for
// each question. As a side effect it records the latest tag name in currentTag_. A position
// already passed gets the last state.
HtmlScanState BladeLexer::Enumerator::HtmlStateAt(int32_t position) {
    if (htmlProgress_ < position) {
        html_.Reset(text_, htmlProgress_, position, 0);
        while (html_.Peek() != -1) {
            const int32_t before = html_.Position();
            HtmlToken token = html_.ParseHtml(true);
            if (token.Category == HtmlTokenCategory::TagName)
                currentTag_ = token.Span;
            if (html_.Position() == before)
                break; // never spin on a token that consumed nothing
        }
        htmlProgress_ = position;
    }
    return html_.State();
}

// Returns true so that callers can end MoveNext with it. The position moves past the token, so
// HTML progress must be updated after this call.
bool BladeLexer::Enumerator::Produce(BladeTokenType type, int32_t start, int32_t length) {
    current_ = BladeToken{type, Span(start, length), Span::Invalid()};
    position_ = start + length;
    return true;
}

bool BladeLexer::Enumerator::FindCommentClose() {
    // Cleared first, so each comment opener causes one search.
    commentSearch_ = false;
    // Once a search has failed, no later position can succeed either. Remembering this spares
    // templates with many unclosed comments a scan to the end for each.
    if (noCommentCloseFrom_ >= 0 && position_ >= noCommentCloseFrom_)
        return false;
    auto found = text_.find(u"--}}", static_cast<size_t>(position_));
    if (found == std::u16string_view::npos) {
        noCommentCloseFrom_ = position_;
        return false;
    }
    expected_ = BladeTokenType::EOL;
    // In "{{-- a --}}" the search starts at 4, finds the closer at 7 and leaves the position at
    // 11.
    Produce(BladeTokenType::CommentClose, static_cast<int32_t>(found), 4);
    AdvanceHtmlTo(position_);
    return true;
}

bool BladeLexer::Enumerator::MoveNext() {
    // Jumps straight to the closer, so echoes and directives inside a comment give no tokens. If
    // there is none, scanning goes on right behind the opener.
    if (commentSearch_ && FindCommentClose())
        return true;
    const auto length = static_cast<int32_t>(text_.size());
    while (position_ < length) {
        const int32_t p = position_;
        const char16_t c = text_[static_cast<size_t>(p)];
        switch (c) {
        case u'{':
            if (phpStart_ != -1)
                break;
            // Braces inside an HTML comment are skipped. The HTML state is asked for only when no
            // closer is awaited, since the text of an open echo is not HTML.
            if (expected_ == BladeTokenType::EOL && HtmlStateAt(p) == HtmlScanState::Comment)
                break;
            // Longer openers are tested before "{{", which is a prefix of "{{{" and "{{--" and
            // would otherwise win.
            if (StartsWith(text_, p, u"{{{")) {
                expected_ = BladeTokenType::EscapedTextClose;
                return Produce(BladeTokenType::EscapedTextOpen, p, 3);
            }
            if (StartsWith(text_, p, u"{!!")) {
                expected_ = BladeTokenType::RawTextClose;
                return Produce(BladeTokenType::RawTextOpen, p, 3);
            }
            if (StartsWith(text_, p, u"{{--")) {
                expected_ = BladeTokenType::CommentClose;
                commentSearch_ = true;
                return Produce(BladeTokenType::CommentOpen, p, 4);
            }
            if (StartsWith(text_, p, u"{{")) {
                expected_ = BladeTokenType::TextClose;
                return Produce(BladeTokenType::ContentTextOpen, p, 2);
            }
            break;
        case u'}':
            if (expected_ == BladeTokenType::EOL || phpStart_ != -1)
                break;
            if (expected_ == BladeTokenType::EscapedTextClose && StartsWith(text_, p, u"}}}")) {
                expected_ = BladeTokenType::EOL;
                Produce(BladeTokenType::EscapedTextClose, p, 3);
                // Without this the echo's code would be scanned as HTML, and a ">" in "{{ $a > 1
                // }}" could end a tag.
                AdvanceHtmlTo(position_);
                return true;
            }
            if (expected_ == BladeTokenType::TextClose && StartsWith(text_, p, u"}}")) {
                expected_ = BladeTokenType::EOL;
                Produce(BladeTokenType::TextClose, p, 2);
                AdvanceHtmlTo(position_);
                return true;
            }
            break;
        case u'!':
            // Also accepted when nothing is awaited: a directive-like word inside a raw echo
            // resets expected_, and the closer must still be found. A stray one is ignored by the
            // block parser, whose stack has no raw opener on top.
            if ((expected_ == BladeTokenType::EOL || expected_ == BladeTokenType::RawTextClose) &&
                StartsWith(text_, p, u"!!}")) {
                expected_ = BladeTokenType::EOL;
                Produce(BladeTokenType::RawTextClose, p, 3);
                AdvanceHtmlTo(position_);
                return true;
            }
            break;
        case u'@': {
            if (phpStart_ != -1)
                break;
            // Skipping both signs keeps an escaped directive such as "@@if" from becoming a tag.
            if (StartsWith(text_, p, u"@@")) {
                position_ = p + 2;
                continue;
            }
            if (expected_ == BladeTokenType::EOL && HtmlStateAt(p) == HtmlScanState::Comment)
                break;
            // Takes the "@" together with the braces; otherwise the next step would read "{{" as
            // an ordinary echo.
            if (StartsWith(text_, p, u"@{{")) {
                expected_ = BladeTokenType::TextClose;
                return Produce(BladeTokenType::TextOpen, p, 3);
            }
            // Works on a copy of the position, so a failed attempt just steps past the "@".
            int32_t end = p;
            Span tag = Span::Invalid();
            Span argument = Span::Invalid();
            if (TryConsumeTag(text_, end, tag, argument, &arguments_)) {
                expected_ = BladeTokenType::EOL;
                current_ = BladeToken{BladeTokenType::Tag, tag, argument};
                position_ = end;
                AdvanceHtmlTo(argument.IsValid() ? argument.End() : tag.End());
                return true;
            }
            break;
        }
        case u':': {
            // Passing both colons at once keeps the second one from being tried as the start of an
            // attribute.
            if (StartsWith(text_, p, u"::")) {
                position_ = p + 2;
                continue;
            }
            if (expected_ != BladeTokenType::EOL || phpStart_ != -1 || p == 0 ||
                !text::IsWhiteSpace(text_[static_cast<size_t>(p - 1)]))
                break;
            // The order matters: HtmlStateAt updates currentTag_, so it has to run before the tag
            // name is checked.
            if (HtmlStateAt(p) != HtmlScanState::InTag || !currentTag_.IsValid() ||
                !IsComponentTagName(
                    text_.substr(static_cast<size_t>(currentTag_.Start()), static_cast<size_t>(currentTag_.Length()))))
                break;
            int32_t end = p;
            Span name = Span::Invalid();
            Span value = Span::Invalid();
            if (TryConsumeAttribute(text_, end, name, value, &arguments_)) {
                current_ = BladeToken{BladeTokenType::Attribute, name, value};
                position_ = end;
                AdvanceHtmlTo(value.IsValid() ? value.End() : name.End());
                return true;
            }
            break;
        }
        case u'<': {
            if (phpStart_ != -1)
                break;
            // The longest form is tested first, because "<?" is a prefix of the other two.
            int32_t matched = StartsWith(text_, p, u"<?php") ? 5
                              : StartsWith(text_, p, u"<?=") ? 3
                              : StartsWith(text_, p, u"<?")  ? 2
                                                             : 0;
            if (matched == 0)
                break;
            // Called for its side effect. The HTML before the tag must be scanned now, because the
            // close tag moves the progress past the whole region and would skip it.
            HtmlStateAt(p);
            phpStart_ = p + matched;
            // Scanning resumes right after the open tag: "<?=?>" closes.
            return Produce(BladeTokenType::PhpOpen, p, matched);
        }
        case u'?':
            if (phpStart_ < 0 || !StartsWith(text_, p, u"?>"))
                break;
            phpStart_ = -1;
            Produce(BladeTokenType::PhpClose, p, 2);
            AdvanceHtmlTo(position_);
            // Resuming right after "?>" keeps an echo that follows it.
            return true;
        default:
            break;
        }
        // Nothing matched here, so the character is plain text and scanning moves on by one.
        position_ = p + 1;
    }
    // Unclosed openers get no closing token at the end of the text; the block parser ends an open
    // PHP region itself.
    return false;
}

} // namespace quorvale::php::blade
