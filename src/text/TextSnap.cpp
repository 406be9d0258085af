/*
 * Makes each text version from the one before and keeps the versions joined by links that can
 * outlive their snapshots. CreateNext checks the changes, edits the pieces and the line table, and
 * publishes the step to the new version as its last act. A destroyed snapshot merges the step into
 * it with the step out of it, so walks from older versions still reach newer ones. Joins and
 * publications share one lock, while readers take only the lock of the link they read.
 */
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
    : owner_(owner ? owner->SnapOwnerHandle() : nullptr), link_(std::make_shared<const Link>()), version_(version) {
    if (version < 0)
        throw ArgumentOutOfRangeException("version");
    text_ = ChunkedText(std::move(text));
    lineBreaks_ = php::syntax::LineBreaks::Create(*text_.Contiguous());
}

TextSnap::TextSnap(std::shared_ptr<const TextSnapOwnerHandle> owner, ChunkedText text, int32_t version,
                   std::unique_ptr<php::syntax::LineBreaks> lineBreaks)
    : owner_(std::move(owner)), text_(std::move(text)), lineBreaks_(std::move(lineBreaks)),
      link_(std::make_shared<const Link>()), version_(version) {
    if (version < 0)
        throw ArgumentOutOfRangeException("version");
    // CreateNext passes no table after several edits; the whole text is then scanned, which may
    // join its pieces.
    if (!lineBreaks_ || lineBreaks_->TextLength() != text_.Length())
        lineBreaks_ = php::syntax::LineBreaks::Create(Text());
}

TextSnap::~TextSnap() {
    LeaveChain();
}

std::mutex& TextSnap::ChainLock() noexcept {
    static std::mutex lock;
    return lock;
}

// With versions 1, 2 and 3, destroying 2 makes 1's step hold both sets of changes and lead to 3,
// and 3's back link name 1. The first version has nothing before it to join and the newest has
// nothing after it, so both return early.
void TextSnap::LeaveChain() noexcept {
    std::shared_ptr<const Successor> replaced; // released outside the lock
    try {
        std::lock_guard guard(ChainLock());
        std::shared_ptr<const Link> before = link_->previous.lock();
        if (!before)
            return;
        std::shared_ptr<const Successor> into = before->Load();
        // Cut off, or replaced by another edit of the version before.
        if (!into || into->next != link_)
            return;
        std::shared_ptr<const Successor> onward = link_->Load();
        if (!onward)
            return;
        // All allocation happens before the first write to the chain, so a failure leaves both
        // steps as they were. The joined step names no snapshot, so Next returns null for it.
        auto joined = std::make_shared<const Successor>(
            Successor{TextSnapOperations::Compose(into->changes, onward->changes), onward->next, {}});
        onward->next->previous = before;
        replaced = before->Exchange(std::move(joined));
    } catch (...) {
        // Out of memory: the step stays, which costs memory but no position.
    }
}

const std::u16string& TextSnap::Text() const {
    if (const std::u16string* whole = text_.Contiguous())
        return *whole;
    std::call_once(joinOnce_, [this] { joined_ = text_.ToString(); });
    return joined_;
}

std::u16string TextSnap::CopyText() const {
    return text_.ToString();
}

TextSnap::Link::~Link() {
    // Release the rest of the chain one link at a time: letting each link
    // destroy its successor would recurse once per edit.
    std::shared_ptr<const Successor> step = Exchange(nullptr);
    // A step or link with another holder ends the loop, as that holder still needs the rest.
    // Otherwise each link's successor is moved out before the link is destroyed, so its destructor
    // finds nothing to recurse into.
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
    // Shares ownership of the whole step, so the list stays valid after the step is joined or
    // replaced.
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
    // A negative version asks for the current one plus 1, computed in 64 bits so that passing the
    // int32_t maximum fails instead of wrapping.
    int64_t newVersion = version < 0 ? int64_t{version_} + 1 : version;
    if (newVersion > std::numeric_limits<int32_t>::max())
        throw ArgumentOutOfRangeException("version");

    std::vector<TextSnapChange> sorted = TextSnapOperations::GetSortedChanges(changes);
    const int64_t oldLength = text_.Length();
    std::vector<ChunkedText::Edit> edits;
    edits.reserve(sorted.size());
    int64_t copied = 0;
    int64_t newLength = oldLength;
    for (const TextSnapChange& change : sorted) {
        php::syntax::Span span = change.Span();
        if (span.IsEmpty() && change.NewText().empty())
            continue;
        int64_t start = span.Start(), end = int64_t{span.Start()} + span.Length();
        // The end of the last accepted edit starts at 0, so the first test rejects both overlaps
        // and negative starts: after an edit of 2 to 5, a start of 5 passes and 4 fails.
        if (start < copied || end > oldLength || span.Length() < 0)
            throw ArgumentOutOfRangeException("change");
        newLength += static_cast<int64_t>(change.NewText().size()) - span.Length();
        edits.push_back(ChunkedText::Edit{span.Start(), span.Length(), change.NewText()});
        copied = end;
    }
    // Checked after the loop, since a later deletion may make up for a large insertion.
    if (newLength > std::numeric_limits<int32_t>::max())
        throw ArgumentOutOfRangeException("change");
    // Only the pieces an edit touches are copied: large files are edited
    // keystroke by keystroke.
    ChunkedText text = text_.Edited(edits);

    // One edit (what an editor sends per keystroke): only the lines around
    // it are read and scanned for line breaks again.
    std::unique_ptr<php::syntax::LineBreaks> lines;
    if (edits.size() == 1) {
        const ChunkedText::Edit& only = edits.front();
        auto read = [&text](int32_t from, int32_t to, std::u16string& storage) {
            return text.View(from, to - from, storage);
        };
        lines = php::syntax::LineBreaks::CreateEdited(*lineBreaks_, text.Length(), read, only.Start,
                                                      only.Start + only.OldLength,
                                                      static_cast<int32_t>(only.NewText.size()));
    }
    auto next = std::make_shared<TextSnap>(owner_, std::move(text), static_cast<int32_t>(newVersion), std::move(lines));
    auto step = std::make_shared<const Successor>(Successor{std::move(sorted), next->link_, next});
    // Published only now, so a failed call leaves this snapshot as it was.
    std::shared_ptr<const Successor> replaced;
    {
        std::lock_guard guard(ChainLock());
        next->link_->previous = link_;
        replaced = link_->Exchange(std::move(step));
    }
    return next;
}

} // namespace quorvale::text::snapshot
