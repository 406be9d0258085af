/*
 * Splits a range of HTML into contiguous tokens with a state machine that handles one token per
 * call. ParseHtml marks the token start, ParseToken picks the rule for the current state, and the
 * rule moves the position and sets the state for the next token. When the range ends inside a
 * construct, the state is usually kept, so after Reset to a later range the scan resumes in the
 * middle of a comment or quoted value. A flag beside the state remembers that the current start
 * tag belongs to a script or style element, whose body has its own rule.
 */
#include "blade/SimpleHtmlScaner.h"

#include "text/Unicode.h"

namespace quorvale::php::blade {

namespace {

// The end marker -1 must be ruled out first, since narrowing it would give the character 0xFFFF.
bool IsSpace(int32_t c) noexcept {
    return c >= 0 && text::IsWhiteSpace(static_cast<char16_t>(c));
}

} // namespace

// Leaves the scan state alone, so the new range continues where the last one stopped; a caller
// that wants a fresh start has to set the state itself. The offset is only added to reported
// spans, while start and end index into the text.
void SimpleHtmlScaner::Reset(std::u16string_view text, int32_t start, int32_t end, int32_t offset) {
    text_ = text;
    rangeEnd_ = end;
    spanOffset_ = offset;
    position_ = start;
    tokenStart_ = start;
}

// The position does not move at the end of the range, so Unread may follow only a call that
// returned a character.
int32_t SimpleHtmlScaner::Read() noexcept {
    if (position_ >= rangeEnd_)
        return -1;
    return text_[static_cast<size_t>(position_++)];
}

int32_t SimpleHtmlScaner::Peek() const noexcept {
    return position_ < rangeEnd_ ? static_cast<int32_t>(text_[static_cast<size_t>(position_)]) : -1;
}

bool SimpleHtmlScaner::LooksAt(std::u16string_view literal) const noexcept {
    auto length = static_cast<int32_t>(literal.size());
    // The length test is against the range end, not the text end: the text may go on behind the
    // range, and a literal that crosses the boundary must not match.
    return rangeEnd_ - position_ >= length && text_.substr(static_cast<size_t>(position_), literal.size()) == literal;
}

bool SimpleHtmlScaner::ReadStrInternal(std::u16string_view literal) noexcept {
    if (!LooksAt(literal))
        return false;
    position_ += static_cast<int32_t>(literal.size());
    return true;
}

// The script forms of a state exist only between calls. They are unfolded here into the plain
// state plus scriptFlag_, so the rules need no script variants, and folded back after the token.
// In "<script>" the name sets the flag and is stored as ScriptInTag; the ">" then sets Content,
// which is stored as ScriptBody.
HtmlToken SimpleHtmlScaner::ParseHtml(bool skipEmpty) {
    tokenStart_ = position_;
    switch (state_) {
    case HtmlScanState::ScriptInTag:
        scriptFlag_ = true;
        state_ = HtmlScanState::InTag;
        break;
    case HtmlScanState::ScriptAttributeValueStart:
        scriptFlag_ = true;
        state_ = HtmlScanState::AttributeValueStart;
        break;
    case HtmlScanState::ScriptDoubleQuotedValue:
        scriptFlag_ = true;
        state_ = HtmlScanState::DoubleQuotedValue;
        break;
    default:
        scriptFlag_ = false;
        break;
    }
    HtmlTokenCategory category = ParseToken();
    if (scriptFlag_) {
        switch (state_) {
        case HtmlScanState::Content:
            state_ = HtmlScanState::ScriptBody;
            break;
        case HtmlScanState::InTag:
            state_ = HtmlScanState::ScriptInTag;
            break;
        case HtmlScanState::AttributeValueStart:
            state_ = HtmlScanState::ScriptAttributeValueStart;
            break;
        case HtmlScanState::DoubleQuotedValue:
            state_ = HtmlScanState::ScriptDoubleQuotedValue;
            break;
        default:
            break;
        }
    }
    // Some rules only change the state and consume nothing, as at the "=" in "a =". The retry
    // passes false because at the end of the range each token is empty, and unlimited retries
    // would never return.
    if (position_ == tokenStart_ && skipEmpty)
        return ParseHtml(false);
    return HtmlToken{syntax::Span(tokenStart_ + spanOffset_, position_ - tokenStart_), category};
}

// Runs the rule of the current state; a rule that hands the same token on to
// another state's rule sets that state and asks for one more round.
HtmlTokenCategory SimpleHtmlScaner::ParseToken() {
    for (;;) {
        switch (state_) {
        case HtmlScanState::Content:
            return ParseOutsideOfTag();
        case HtmlScanState::Comment:
            return ParseComment();
        case HtmlScanState::CData:
            return ParseCData();
        case HtmlScanState::TagName:
        case HtmlScanState::EndTagName:
            return ParseTagName();
        case HtmlScanState::InTag:
            return ParseInTag();
        case HtmlScanState::AfterAttributeName: {
            bool continueInTag = false;
            HtmlTokenCategory category = ParseAttributeBeforeEqual(continueInTag);
            // This continue restarts the outer loop, now in state InTag, with the token start
            // unchanged.
            if (continueInTag)
                continue;
            return category;
        }
        case HtmlScanState::AttributeValueStart: {
            // Leading white space becomes part of the token. For a = "b" the "=" is one token that
            // leaves the state as it is, and the next call returns the value together with the
            // space before its quote.
            for (;;) {
                int32_t c = Read();
                if (c == -1)
                    return HtmlTokenCategory::AttributeValue;
                if (IsSpace(c))
                    continue;
                if (c == '=')
                    return HtmlTokenCategory::Equals;
                if (c == '"') {
                    state_ = HtmlScanState::DoubleQuotedValue;
                    return ParseQuotedValue('"');
                }
                if (c == '\'') {
                    state_ = HtmlScanState::SingleQuotedValue;
                    return ParseQuotedValue('\'');
                }
                state_ = HtmlScanState::UnquotedValue;
                return ParseNoQuoteAttributeValue();
            }
        }
        case HtmlScanState::DoubleQuotedValue:
            return ParseQuotedValue('"');
        case HtmlScanState::SingleQuotedValue:
            return ParseQuotedValue('\'');
        case HtmlScanState::UnquotedValue:
            return ParseNoQuoteAttributeValue();
        case HtmlScanState::ScriptBody: {
            bool continueOutside = false;
            HtmlTokenCategory category = ParseScriptInside(continueOutside);
            if (continueOutside)
                continue;
            return category;
        }
        default:
            // The stored script forms never reach here (ParseHtml unfolds them);
            // an unknown state set by a caller reads as content.
            state_ = HtmlScanState::Content;
            continue;
        }
    }
}

HtmlTokenCategory SimpleHtmlScaner::ParseOutsideOfTag() {
    // Also true at the end of the range, where the result is an empty Text token.
    if (Peek() != '<') {
        while (position_ < rangeEnd_ && text_[static_cast<size_t>(position_)] != u'<')
            ++position_;
        return HtmlTokenCategory::Text;
    }
    Read();
    int32_t c = Read();
    if (c == -1) {
        state_ = HtmlScanState::TagName;
        return HtmlTokenCategory::TagOpen;
    }
    if (c == '!') {
        // A full "<!--" goes straight on to the comment rule, so the opener and the comment text
        // form one token. With a single dash, the dash stays in the TagOpen token.
        if (Peek() == '-') {
            Read();
            if (Peek() == '-') {
                Read();
                state_ = HtmlScanState::Comment;
                return ParseComment();
            }
        }
        // The marker is only looked at, not consumed: TagOpen covers "<!" and the CData token
        // starts at "[".
        state_ = LooksAt(u"[CDATA[") ? HtmlScanState::CData : HtmlScanState::TagName;
        return HtmlTokenCategory::TagOpen;
    }
    if (c == '/') {
        state_ = HtmlScanState::EndTagName;
        return HtmlTokenCategory::EndTagOpen;
    }
    // The character after "<" belongs to the name, or is a ">" or "<" that the tag name rule
    // handles itself.
    Unread();
    state_ = HtmlScanState::TagName;
    return HtmlTokenCategory::TagOpen;
}

// On resumption after a range end there is no opener to skip, so the rule starts directly with
// comment text.
HtmlTokenCategory SimpleHtmlScaner::ParseComment() {
    for (;;) {
        int32_t c = Read();
        if (c == -1)
            return HtmlTokenCategory::Comment;
        if (c == '-' && Peek() == '-') {
            Read();
            if (Peek() == '>') {
                Read();
                state_ = HtmlScanState::Content;
                return HtmlTokenCategory::Comment;
            }
        }
    }
}

HtmlTokenCategory SimpleHtmlScaner::ParseCData() {
    for (;;) {
        int32_t c = Read();
        if (c == -1)
            return HtmlTokenCategory::CData;
        if (c == ']' && Peek() == ']') {
            Read();
            if (Peek() == '>') {
                // The ">" is left unread. InTag then returns it as a TagClose and goes back to
                // Content, so a CDATA section ends with the same token as a tag.
                state_ = HtmlScanState::InTag;
                return HtmlTokenCategory::CData;
            }
        }
    }
}

HtmlTokenCategory SimpleHtmlScaner::ParseTagName() {
    int32_t c = Read();
    if (c == -1)
        return HtmlTokenCategory::TagName;
    if (c == '>') {
        state_ = HtmlScanState::Content;
        return HtmlTokenCategory::TagClose;
    }
    if (c == '<') {
        if (Peek() == '/') {
            Read();
            return HtmlTokenCategory::EndTagOpen;
        }
        return HtmlTokenCategory::TagOpen;
    }
    // A "<" followed by white space is not a tag. In "a < b <p>" the " b " becomes Text and the
    // next "<" opens a tag. Before a ">" or the range end the run is Invalid and the state stays,
    // so a following ">" still comes out as TagClose.
    if (IsSpace(c)) {
        for (;;) {
            int32_t d = Peek();
            if (d == -1 || d == '>')
                return HtmlTokenCategory::Invalid;
            if (d == '<') {
                state_ = HtmlScanState::Content;
                return HtmlTokenCategory::Text;
            }
            Read();
        }
    }
    // The state test keeps end tags out: if "</script>" set the flag, the content after it would
    // be read as a script body. The match is case-sensitive.
    if (c == 's' && state_ == HtmlScanState::TagName) {
        if (ReadStrInternal(u"cript") || ReadStrInternal(u"tyle")) {
            scriptFlag_ = true;
            state_ = HtmlScanState::InTag;
            return HtmlTokenCategory::TagName;
        }
        // Any other name starting with "s" (also a lone "s", as in "<s>") is
        // read as an ordinary name below.
    }
    for (;;) {
        int32_t d = Peek();
        if (d == -1 || d == '>' || IsSpace(d))
            break;
        // Only "/>" ends the name, a lone slash is part of it: "<br/>" gives the name "br",
        // "<a/b>" the name "a/b".
        if (d == '/' && LooksAt(u"/>"))
            break;
        if (d == '<') {
            state_ = HtmlScanState::Content;
            return HtmlTokenCategory::TagName;
        }
        Read();
    }
    state_ = HtmlScanState::InTag;
    return HtmlTokenCategory::TagName;
}

// Consumes ">" or "/>" and returns to Content; without a match neither position nor state changes,
// so callers can go on to test other forms.
bool SimpleHtmlScaner::ReadTagClose() noexcept {
    if (Peek() == '>')
        Read();
    else if (!ReadStrInternal(u"/>"))
        return false;
    state_ = HtmlScanState::Content;
    return true;
}

bool SimpleHtmlScaner::ReadWhiteSpaceRun() noexcept {
    if (!IsSpace(Peek()))
        return false;
    // Stops at the range end too, because -1 does not count as white space.
    while (IsSpace(Peek()))
        Read();
    return true;
}

// The order matters: tag ends, "</" and white space are taken first, so the loop below starts on a
// character of a name, on "=", on "<" or at the range end.
HtmlTokenCategory SimpleHtmlScaner::ParseInTag() {
    if (ReadTagClose())
        return HtmlTokenCategory::TagClose;
    if (ReadStrInternal(u"</")) {
        state_ = HtmlScanState::EndTagName;
        return HtmlTokenCategory::EndTagOpen;
    }
    if (ReadWhiteSpaceRun())
        return HtmlTokenCategory::WhiteSpace;
    for (;;) {
        int32_t d = Peek();
        if (d == -1 || d == '>' || LooksAt(u"/>"))
            return HtmlTokenCategory::AttributeName;
        if (d == '=') {
            state_ = HtmlScanState::AttributeValueStart;
            return HtmlTokenCategory::AttributeName;
        }
        // A "=" may still follow after the space, so the decision whether this name has a value is
        // left to AfterAttributeName.
        if (IsSpace(d)) {
            state_ = HtmlScanState::AfterAttributeName;
            return HtmlTokenCategory::AttributeName;
        }
        // An unclosed tag ends here. In "<a b<i>" the "b" is returned as Text and "<i" starts a
        // new tag.
        if (d == '<') {
            state_ = HtmlScanState::Content;
            return HtmlTokenCategory::Text;
        }
        Read();
    }
}

// Decides whether a name followed by white space has a value. In "<input disabled value=..." the
// "v" shows that "disabled" has none, and continueInTag makes ParseToken read the new name in the
// same call. At a "=" the token is empty and only the state changes.
HtmlTokenCategory SimpleHtmlScaner::ParseAttributeBeforeEqual(bool& continueInTag) {
    if (ReadTagClose())
        return HtmlTokenCategory::TagClose;
    if (ReadWhiteSpaceRun())
        return HtmlTokenCategory::WhiteSpace;
    int32_t c = Peek();
    if (c == -1)
        return HtmlTokenCategory::Text;
    if (c == '=') {
        state_ = HtmlScanState::AttributeValueStart;
        return HtmlTokenCategory::Text;
    }
    state_ = HtmlScanState::InTag;
    continueInTag = true;
    return HtmlTokenCategory::Text;
}

// The opening quote is already consumed, or was part of an earlier range. The closing quote
// belongs to the token. A doubled quote counts as content, so "a""b" is one value. Without a
// closing quote the state stays and the next range continues the value.
HtmlTokenCategory SimpleHtmlScaner::ParseQuotedValue(char16_t quote) {
    for (;;) {
        int32_t c = Read();
        if (c == -1)
            return HtmlTokenCategory::AttributeValue;
        if (c == quote) {
            if (Peek() == quote) {
                Read();
                continue;
            }
            state_ = HtmlScanState::InTag;
            return HtmlTokenCategory::AttributeValue;
        }
    }
}

HtmlTokenCategory SimpleHtmlScaner::ParseNoQuoteAttributeValue() {
    for (;;) {
        int32_t c = Peek();
        if (c == -1)
            return HtmlTokenCategory::AttributeValue;
        if (IsSpace(c)) {
            state_ = HtmlScanState::InTag;
            return HtmlTokenCategory::AttributeValue;
        }
        Read();
    }
}

// Reads body text, where "<" has no meaning unless it starts an end tag. The state remains
// ScriptBody after each Text token, so a body may come out in several pieces.
HtmlTokenCategory SimpleHtmlScaner::ParseScriptInside(bool& continueOutside) {
    auto atEndTag = [this] { return LooksAt(u"</script") || LooksAt(u"</style"); };
    // Consumes nothing; continueOutside makes ParseToken apply the content rule at once, which
    // reads the "</" of the end tag.
    auto leaveScript = [this, &continueOutside] {
        scriptFlag_ = false;
        state_ = HtmlScanState::Content;
        continueOutside = true;
        return HtmlTokenCategory::Text;
    };
    if (atEndTag())
        return leaveScript();
    // A leading "<" that starts no end tag is taken into this token and the text runs on: "<b;c<d"
    // first gives "<b;c<".
    if (Peek() == '<') {
        Read();
        if (Peek() == '/') {
            Read();
            if (Peek() == 's')
                Read();
        }
    }
    for (;;) {
        int32_t c = Peek();
        if (c == -1)
            return HtmlTokenCategory::Text;
        if (c != '<') {
            Read();
            continue;
        }
        if (atEndTag())
            return leaveScript();
        // The "<" closes this piece, together with a "/" and "s" directly behind it: "a<b" is
        // split into "a<" and a token that starts at "b".
        Read();
        if (Peek() != '/')
            return HtmlTokenCategory::Text;
        Read();
        if (Peek() != 's')
            return HtmlTokenCategory::Text;
        Read();
        return HtmlTokenCategory::Text;
    }
}

} // namespace quorvale::php::blade
