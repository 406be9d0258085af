#include "protocol/TextDocument.h"

#include "text/Exceptions.h"
#include "text/PositionExtensions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"

#include <algorithm>
#include <string_view>

namespace quorvale::languageserver::textdocument {
namespace {

using php::syntax::Span;
using text::snapshot::ITextSnap;
using text::snapshot::ReadOnlyTextSnap;
using text::snapshot::TextSnap;
using text::snapshot::TextSnapChange;

// The length of a line without its line break. A line that is out of the
// text fails here.
int32_t ContentLength(const TextSnap& snapshot, int32_t line) {
    Span span = php::syntax::TextUtils::GetLineSpan(snapshot, line);
    int32_t end = span.End();
    if (end > span.Start() && snapshot.At(end - 1) == u'\n')
        --end;
    if (end > span.Start() && snapshot.At(end - 1) == u'\r')
        --end;
    return end - span.Start();
}

// The offsets of an editor range. A character past its line's end stands for
// the line's end before the line break, as editors read it; taking the break
// too would let an insertion there land on the next line.
Span SpanOfRange(const ITextSnap& snapshot, const protocol::Range& range) {
    protocol::Position start = range.Start;
    protocol::Position end = range.End;
    if (const auto* plain = dynamic_cast<const TextSnap*>(&snapshot)) {
        start.Character = std::clamp(start.Character, 0, ContentLength(*plain, start.Line));
        end.Character = std::clamp(end.Character, 0, ContentLength(*plain, end.Line));
    }
    // After clamping, offsets grow with (line, character), so this is exact.
    if (end.Line < start.Line || (end.Line == start.Line && end.Character < start.Character))
        throw ArgumentOutOfRangeException("span");
    return text::PositionExtensions::GetSpan(snapshot, start.Line, start.Character, end.Line, end.Character);
}

std::u16string TextOf(const ITextSnap& snapshot) {
    if (const auto* plain = dynamic_cast<const TextSnap*>(&snapshot))
        return plain->CopyText();
    if (const auto* readOnly = dynamic_cast<const ReadOnlyTextSnap*>(&snapshot))
        return readOnly->Text().ToString();
    return {};
}

} // namespace

TextDocument::TextDocument(ClientUri uri, std::shared_ptr<ITextSnap> snapshot)
    : snapshot_(std::move(snapshot)), uri_(std::move(uri)) {
    if (!snapshot_)
        throw ArgumentNullException("snapshot");
    PublishLatestSnapshot(snapshot_);
}

TextDocument::TextDocument(const protocol::TextDocumentItem& item)
    : snapshot_(std::make_shared<TextSnap>(this, item.Text.value_or(std::u16string()), item.Version)),
      uri_(item.Uri.value_or(std::u16string())) {
    PublishLatestSnapshot(snapshot_);
}

std::shared_ptr<ITextSnap> TextDocument::Snapshot() const {
    std::lock_guard lock(lock_);
    return snapshot_;
}

void TextDocument::SetSnapshot(std::shared_ptr<ITextSnap> snapshot) {
    if (!snapshot)
        throw ArgumentNullException("snapshot");
    std::lock_guard lock(lock_);
    snapshot_.swap(snapshot);
    PublishLatestSnapshot(snapshot_);
}

ClientUri TextDocument::Uri() const {
    std::lock_guard lock(lock_);
    return uri_;
}

void TextDocument::SetUri(ClientUri uri) {
    std::lock_guard lock(lock_);
    uri_ = std::move(uri);
}

bool TextDocument::ApplyChanges(int32_t version,
                                std::span<const protocol::TextDocumentContentChangeEvent> contentChanges) {
    if (contentChanges.empty())
        return false;
    for (const protocol::TextDocumentContentChangeEvent& change : contentChanges) {
        std::shared_ptr<ITextSnap> current = Snapshot();
        // Without a range the change is the whole new text.
        Span span = change.HasRange() ? SpanOfRange(*current, *change.range) : Span(0, current->TextLength());
        TextSnapChange edit(span, change.Text.value_or(std::u16string()));
        if (span.IsEmpty() && edit.NewText().empty())
            continue;
        SetSnapshot(current->CreateNext(std::span<const TextSnapChange>(&edit, 1), version));
        lastEditBase_ = std::move(current);
    }
    return true;
}

int32_t TextDocument::DetermineFirstChange(const ITextSnap* first, const ITextSnap* second) {
    if (!first)
        throw ArgumentNullException("first");
    if (!second)
        throw ArgumentNullException("second");
    int32_t n = std::min(first->TextLength(), second->TextLength());
    if (first->Owner() != nullptr && first->Owner() == second->Owner()) {
        if (first == second)
            return n;
        // Every recorded edit on the way starts at or after the first offset
        // that can differ; the changes of a snapshot are sorted by start.
        auto lower = [&n](const std::vector<TextSnapChange>& changes) {
            if (!changes.empty())
                n = std::min(n, changes.front().Span().Start());
        };
        if (const auto* at = dynamic_cast<const TextSnap*>(first)) {
            at->WalkChanges(second, [&](const std::vector<TextSnapChange>& changes, bool) { lower(changes); });
            if (const auto* last = dynamic_cast<const TextSnap*>(second))
                lower(*last->Changes());
        }
        return n;
    }
    std::u16string a = TextOf(*first);
    std::u16string b = TextOf(*second);
    auto limit = static_cast<std::size_t>(std::min<int32_t>(n, static_cast<int32_t>(std::min(a.size(), b.size()))));
    auto differs = std::mismatch(a.begin(), a.begin() + limit, b.begin()).first;
    return static_cast<int32_t>(differs - a.begin());
}

} // namespace quorvale::languageserver::textdocument
