// One immutable version of an edited text. Each edit makes a new snapshot;
// the versions form a chain of light links (the changes from one version to
// the next), so that positions can be carried between versions. The chain
// does not hold the texts: a snapshot lives as long as someone holds it, and
// an old one held (by a parsed tree, say) keeps only the changes after it.
// A version no one holds leaves the chain as it goes: its changes join the
// step before it, so an old snapshot held over a long typing session keeps
// one step per version still held, whose changes grow with the text typed,
// not with the keystrokes.
// The text itself is a `ChunkedText`: an edit shares every piece it does not
// touch with the snapshot before it, so a keystroke costs the edit, not the
// file.
#pragma once

#include "text/ChunkedText.h"
#include "text/ITextSnap.h"
#include "text/LineBreaks.h"
#include "text/TextSnapChange.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::text::snapshot {

class TextSnap final : public ITextSnap, public std::enable_shared_from_this<TextSnap> {
public:
    /// A negative version fails with an out-of-range error naming "version".
    /// Make snapshots with `std::make_shared`: `CreateNext` may return the
    /// snapshot itself.
    TextSnap(ITextSnapOwner* owner, std::u16string text, int32_t version);
    /// The same with the text's line table made already (`CreateNext`).
    TextSnap(std::shared_ptr<const TextSnapOwnerHandle> owner, ChunkedText text, int32_t version,
             std::unique_ptr<php::syntax::LineBreaks> lineBreaks);
    ~TextSnap() override;
    TextSnap(const TextSnap&) = delete;
    TextSnap& operator=(const TextSnap&) = delete;

    const TextSnapOwnerHandle* Owner() const noexcept override { return owner_.get(); }
    /// The whole text as one string. A text made by edits is spread over
    /// pieces: it is joined on the first call and kept with the snapshot, so
    /// readers that can take a part or a copy use `Chars`, `At`, `GetText`
    /// or `CopyText` instead.
    const std::u16string& Text() const;
    /// The text in its pieces, read without joining them.
    const ChunkedText& Chars() const noexcept { return text_; }
    /// The unit at `position`, which must lie in the text.
    char16_t At(int32_t position) const { return text_.At(position); }
    /// The units of `span`, which must lie in the text.
    std::u16string GetText(php::syntax::Span span) const { return text_.Substring(span.Start(), span.Length()); }
    /// A new string with the whole text (the joined text when there is one).
    std::u16string CopyText() const;
    int32_t Version() const noexcept { return version_; }
    const php::syntax::LineBreaks& LineMap() const noexcept { return *lineBreaks_; }

    /// The changes that turn this snapshot into the next version, sorted by
    /// start; empty until `CreateNext` succeeded with changes. Never null.
    std::shared_ptr<const std::vector<TextSnapChange>> Changes() const;
    /// The snapshot made from this one while someone holds it, or null (also
    /// when the versions between are gone and their steps joined).
    std::shared_ptr<TextSnap> Next() const;

    /// Calls `visit(changes, reachesTo)` for each step from this version
    /// towards `to`'s, oldest first (to the newest version when `to` is null
    /// or not a later version of this chain); `reachesTo` tells the step
    /// that ends at `to`. Works also when the snapshots between are gone: a
    /// step then covers every version no one held.
    template <class Visit>
    void WalkChanges(const ITextSnap* to, Visit&& visit) const {
        const Link* target = LinkOf(to);
        std::shared_ptr<const Link> hold; // keeps the link being read alive
        for (const Link* link = link_.get(); link && link != target;) {
            std::shared_ptr<const Successor> step = link->Load();
            if (!step)
                break;
            visit(static_cast<const std::vector<TextSnapChange>&>(step->changes), step->next.get() == target);
            hold = step->next;
            link = hold.get();
        }
    }

    /// With no changes: forgets any successor and returns this snapshot.
    std::shared_ptr<ITextSnap> CreateNext(std::span<const TextSnapChange> changes, int32_t version) override;

    int32_t Count() const override { return lineBreaks_->Count(); }
    int32_t TextLength() const override { return text_.Length(); }
    int32_t EndOfLineBreak(int32_t index) const override { return lineBreaks_->EndOfLineBreak(index); }
    bool TryGetLineAtPosition(int32_t position, int32_t& line) const override {
        return lineBreaks_->TryGetLineAtPosition(position, line);
    }

private:
    struct Link;
    struct Successor {
        std::vector<TextSnapChange> changes;
        std::shared_ptr<const Link> next;
        std::weak_ptr<TextSnap> snapshot;
    };
    // One version of the chain: what leads from it to the next one. Set by
    // the editing thread and read by any thread. A mutex rather than
    // std::atomic<std::shared_ptr>: libstdc++'s lock-bit form of the latter
    // is opaque to the thread sanitiser.
    struct Link {
        Link() = default;
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        ~Link();
        std::shared_ptr<const Successor> Load() const {
            std::lock_guard guard(lock);
            return successor;
        }
        std::shared_ptr<const Successor> Exchange(std::shared_ptr<const Successor> value) const {
            std::lock_guard guard(lock);
            successor.swap(value);
            return value; // released by the caller, outside the lock
        }
        mutable std::mutex lock;
        mutable std::shared_ptr<const Successor> successor;
        // The link whose step leads here, so that this version can leave the
        // chain when it goes (guarded by `ChainLock`).
        mutable std::weak_ptr<const Link> previous;
    };
    // Orders the joins of steps; any thread may let a snapshot go.
    static std::mutex& ChainLock() noexcept;
    // Joins the step into this version with the one out of it, when a held
    // older version leads here and a newer one follows.
    void LeaveChain() noexcept;
    static const Link* LinkOf(const ITextSnap* snap) noexcept {
        const auto* text = dynamic_cast<const TextSnap*>(snap);
        return text ? text->link_.get() : nullptr;
    }

    // Shared by the chain; never the owner itself, which may go first.
    std::shared_ptr<const TextSnapOwnerHandle> owner_;
    ChunkedText text_;
    // The joined text, made once on demand (`Text`) when the text has pieces.
    mutable std::once_flag joinOnce_;
    mutable std::u16string joined_;
    std::unique_ptr<php::syntax::LineBreaks> lineBreaks_;
    std::shared_ptr<const Link> link_;
    int32_t version_;
};

} // namespace quorvale::text::snapshot
