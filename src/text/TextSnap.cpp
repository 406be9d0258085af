#include "text/TextSnap.h"

#include "text/Exceptions.h"
#include "text/TextSnapOperations.h"

#include <algorithm>
#include <limits>

namespace quorvale::text::snapshot {
namespace {

const std::shared_ptr<const std::vector<TextSnapChange>>& NoChanges() {
    static const auto none = std::make_shared<const std::vector<TextSnapChange>>();
    return none;
}

} // namespace

TextSnap::TextSnap(ITextSnapOwner* owner, std::u16string text, int32_t version)
    : owner_(owner), text_(std::move(text)), link_(std::make_shared<const Link>()), version_(version) {
    if (version < 0)
        throw ArgumentOutOfRangeException("version");
    lineBreaks_ = php::syntax::LineBreaks::Create(text_);
}

TextSnap::TextSnap(ITextSnapOwner* owner, std::u16string text, int32_t version,
                   std::unique_ptr<php::syntax::LineBreaks> lineBreaks)
    : owner_(owner), text_(std::move(text)), lineBreaks_(std::move(lineBreaks)), link_(std::make_shared<const Link>()),
      version_(version) {
    if (version < 0)
        throw ArgumentOutOfRangeException("version");
    if (!lineBreaks_ || lineBreaks_->TextLength() != static_cast<int32_t>(text_.size()))
        lineBreaks_ = php::syntax::LineBreaks::Create(text_);
}

TextSnap::~TextSnap() = default;

TextSnap::Link::~Link() {
    // Release the rest of the chain one link at a time: letting each link
    // destroy its successor would recurse once per edit.
    std::shared_ptr<const Successor> step = Exchange(nullptr);
    while (step && step.use_count() == 1) {
        std::shared_ptr<const Link> next = step->next;
        step.reset();
        if (!next || next.use_count() != 1)
            break;
        step = next->Exchange(nullptr);
    }
}

std::shared_ptr<const std::vector<TextSnapChange>> TextSnap::Changes() const {
    auto step = link_->Load();
    if (!step)
        return NoChanges();
    return std::shared_ptr<const std::vector<TextSnapChange>>(step, &step->changes);
}

std::shared_ptr<TextSnap> TextSnap::Next() const {
    auto step = link_->Load();
    return step ? step->snapshot.lock() : nullptr;
}

std::shared_ptr<ITextSnap> TextSnap::CreateNext(std::span<const TextSnapChange> changes, int32_t version) {
    if (changes.empty()) {
        link_->Exchange(nullptr);
        return shared_from_this();
    }
    int64_t newVersion = version < 0 ? int64_t{version_} + 1 : version;
    if (newVersion > std::numeric_limits<int32_t>::max())
        throw ArgumentOutOfRangeException("version");

    std::vector<TextSnapChange> sorted = TextSnapOperations::GetSortedChanges(changes);
    const auto oldLength = static_cast<int64_t>(text_.size());
    int64_t newLength = oldLength;
    for (const TextSnapChange& change : sorted)
        newLength += static_cast<int64_t>(change.NewText().size()) - change.Span().Length();
    // The new text is built in place: large files are edited keystroke by
    // keystroke, and each extra copy of them counts.
    std::u16string text;
    text.reserve(static_cast<std::size_t>(std::max<int64_t>(newLength, 0)));
    int64_t copied = 0;
    const TextSnapChange* only = nullptr;
    int32_t edits = 0;
    for (const TextSnapChange& change : sorted) {
        php::syntax::Span span = change.Span();
        if (span.IsEmpty() && change.NewText().empty())
            continue;
        int64_t start = span.Start(), end = int64_t{span.Start()} + span.Length();
        if (start < copied || end > oldLength || span.Length() < 0)
            throw ArgumentOutOfRangeException("change");
        text.append(text_, static_cast<std::size_t>(copied), static_cast<std::size_t>(start - copied));
        text.append(change.NewText());
        copied = end;
        only = &change;
        ++edits;
    }
    text.append(text_, static_cast<std::size_t>(copied), std::u16string::npos);

    // One edit (what an editor sends per keystroke): only the lines around
    // it are scanned for line breaks again.
    std::unique_ptr<php::syntax::LineBreaks> lines;
    if (edits == 1)
        lines = php::syntax::LineBreaks::CreateEdited(*lineBreaks_, text, only->Span().Start(), only->Span().End(),
                                                      static_cast<int32_t>(only->NewText().size()));
    auto next = std::make_shared<TextSnap>(owner_, std::move(text), static_cast<int32_t>(newVersion), std::move(lines));
    // Published only now, so a failed call leaves this snapshot as it was.
    link_->Exchange(std::make_shared<const Successor>(Successor{std::move(sorted), next->link_, next}));
    return next;
}

} // namespace quorvale::text::snapshot
