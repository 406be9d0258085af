// A restartable scanner that splits the HTML parts of a document into coarse
// tokens. It builds no tree and never fails: every character of a scanned
// range lands in exactly one token. The state survives `Reset`, so a caller
// can feed a document piece by piece (skipping PHP and Blade constructs) while
// the scanner still knows whether it stands inside a tag, comment or script.
#pragma once

#include "blade/HtmlScanState.h"
#include "blade/HtmlToken.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::blade {

/// Threading: one thread at a time; no shared data.
class SimpleHtmlScaner {
public:
    SimpleHtmlScaner() = default;

    /// Positions the scanner on [start, end) of `text` (which must outlive the
    /// scan); every token span is shifted by `offset`. State and script flag
    /// are kept, so an open tag or comment continues in the new range.
    void Reset(std::u16string_view text, int32_t start, int32_t end, int32_t offset);

    /// The character at the position (advancing), or -1 at the range end.
    int32_t Read() noexcept;
    /// The character at the position, or -1 at the range end.
    int32_t Peek() const noexcept;
    /// Consumes `literal` when all of it lies before the range end and matches
    /// exactly; otherwise nothing moves.
    bool ReadStrInternal(std::u16string_view literal) noexcept;

    /// The next token; with `skipEmpty` an empty token (a pure state change) is
    /// followed by one more attempt. At the range end the token is empty.
    HtmlToken ParseHtml(bool skipEmpty);

    HtmlScanState State() const noexcept { return state_; }
    void SetState(HtmlScanState state) noexcept { state_ = state; }
    int32_t Position() const noexcept { return position_; }
    int32_t RangeEnd() const noexcept { return rangeEnd_; }

private:
    HtmlTokenCategory ParseToken();
    HtmlTokenCategory ParseOutsideOfTag();
    HtmlTokenCategory ParseComment();
    HtmlTokenCategory ParseCData();
    HtmlTokenCategory ParseTagName();
    HtmlTokenCategory ParseInTag();
    HtmlTokenCategory ParseAttributeBeforeEqual(bool& continueInTag);
    HtmlTokenCategory ParseQuotedValue(char16_t quote);
    HtmlTokenCategory ParseNoQuoteAttributeValue();
    HtmlTokenCategory ParseScriptInside(bool& continueOutside);
    bool LooksAt(std::u16string_view literal) const noexcept;
    /// ">" or "/>": consumed, and the tag ends.
    bool ReadTagClose() noexcept;
    /// A run of white space, consumed whole.
    bool ReadWhiteSpaceRun() noexcept;
    void Unread() noexcept { --position_; }

    std::u16string_view text_;
    int32_t rangeEnd_ = 0;
    HtmlScanState state_ = HtmlScanState::Content;
    int32_t spanOffset_ = 0;
    int32_t position_ = 0;
    int32_t tokenStart_ = 0;
    bool scriptFlag_ = false;
};

} // namespace quorvale::php::blade
