#include "formatter/IndentOffsetComposer.h"

#include "formatter/helpers/TokenExtensions.h"
#include "formatter/visitor/TreeContextExtensions.h"

#include <cstdlib>

namespace quorvale::php::formatter {

using helpers::TokenExtensions;
using syntax::Tokens;
using visitor::TreeContextExtensions;

IndentOffsetComposer::OpenTagInfo* IndentOffsetComposer::TryGetCurrentOpenTagInfo() {
    int32_t level = TreeContextExtensions::ContextLevel(*Context());
    while (!tags_.empty() && tags_.back().Level > level)
        tags_.pop_back();
    return tags_.empty() ? nullptr : &tags_.back();
}

void IndentOffsetComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    if (token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO)
        tags_.push_back({levelAtClose_, lineIndent_, false, 0, {}});
    else if (token == Tokens::T_CLOSE_TAG)
        levelAtClose_ = TreeContextExtensions::ContextLevel(*Context());
    OpenTagInfo* tag = TryGetCurrentOpenTagInfo();
    if (tag && passedAny_ && token != Tokens::END && TokenExtensions::IsEndLine(LastToken(), LastText())) {
        if (!tag->Computed) {
            int32_t column = Column();
            if (tag->Level < TreeContextExtensions::ContextLevel(*Context()))
                column -= TabSize();
            tag->Offset = std::abs(tag->Column - column);
            tag->Computed = true;
            tag->Text = WhiteSpace()->GetIndentationString(0, tag->Offset);
        }
        std::u16string_view offset = tag->Text;
        if (!offset.empty()) {
            if (token != Tokens::T_WHITESPACE) {
                Pass(Tokens::T_WHITESPACE, offset, syntax::Span::Invalid());
            } else if (text.find_first_of(u"\r\n") == std::u16string_view::npos) {
                // White space that itself breaks the line leaves the offset to
                // the token that starts the next one.
                passedAny_ = true;
                Pass(token, texts_->Store(offset, text), span);
                return;
            }
        }
    }
    passedAny_ = true;
    Pass(token, text, span);
}

void IndentOffsetComposer::Pass(Tokens token, std::u16string_view text, syntax::Span span) {
    IndentCountingComposer::ConsumeToken(token, text, span);
    // The column counts every blank of a line, so after other text on the
    // line it is no column at all: a tag in the middle of a line takes the
    // indentation of that line.
    auto blank = [](std::u16string_view part) { return part.find_first_not_of(u" \t") == std::u16string_view::npos; };
    std::size_t last = text.find_last_of(u"\r\n");
    if (last != std::u16string_view::npos) {
        lineIndent_ = Column();
        blanksOnly_ = blank(text.substr(last + 1));
    } else if (blanksOnly_) {
        lineIndent_ = Column();
        blanksOnly_ = blank(text);
    }
}

} // namespace quorvale::php::formatter
