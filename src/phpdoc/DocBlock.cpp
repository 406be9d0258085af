#include "phpdoc/DocBlock.h"

#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/DocParser.h"

namespace quorvale::php::doccomments {

DocBlock::DocBlock(syntax::Span span, std::u16string_view text)
    : LangElementEntireSpan(span), extent_(span), state_(text.empty() ? Parsed : Unparsed), pendingText_(text) {}

void DocBlock::EnsureParsed() const {
    int state = state_.load(std::memory_order_acquire);
    if (state == Parsed)
        return;
    if (state == Unparsed && state_.compare_exchange_strong(state, Parsing, std::memory_order_acquire)) {
        // Only this thread reads and frees the text; the others wait below.
        text::SharedString summary;
        auto tags =
            DocParser::Parse(pendingText_, Span().Start(), DocCommentExtensions::GetNamingContext(this), summary);
        tags_ = std::move(tags);
        summary_ = text::compression::CompressedString::Create(summary.ToU16String(), summary.Length() < 128);
        std::u16string().swap(pendingText_);
        state_.store(Parsed, std::memory_order_release);
        state_.notify_all();
        return;
    }
    while ((state = state_.load(std::memory_order_acquire)) != Parsed)
        state_.wait(state, std::memory_order_acquire);
}

const CommonTag* DocBlock::Entries() const {
    EnsureParsed();
    return tags_ ? tags_->First() : nullptr;
}

const text::compression::CompressedString& DocBlock::Summary() const {
    EnsureParsed();
    return summary_;
}

bool DocBlock::HasSummary() const {
    return !Summary().IsEmpty();
}

bool DocBlock::HasSummary(std::u16string& summary) const {
    summary = Summary().ToString();
    return !summary.empty();
}

void DocBlock::VisitMe(syntax::TreeVisitor&) {
    // The visitor has no operation for this class of doc block yet; a doc
    // block has no children to walk.
}

DocBlock* DocBlockFactory::CreateDocBlock(syntax::Span span, std::u16string_view text) {
    return arena_.New<DocBlock>(span, text);
}

} // namespace quorvale::php::doccomments
