// One immutable version of an edited text. Each edit makes a new snapshot;
// the old one keeps the changes that led to it and a link to it, so that
// positions can be carried between versions.
#pragma once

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
    TextSnap(ITextSnapOwner* owner, std::u16string text, int32_t version,
             std::unique_ptr<php::syntax::LineBreaks> lineBreaks);
    ~TextSnap() override;
    TextSnap(const TextSnap&) = delete;
    TextSnap& operator=(const TextSnap&) = delete;

    ITextSnapOwner* Owner() const noexcept override { return owner_; }
    const std::u16string& Text() const noexcept { return text_; }
    int32_t Version() const noexcept { return version_; }
    const php::syntax::LineBreaks& LineMap() const noexcept { return *lineBreaks_; }

    /// The changes that turn this snapshot into `Next()`, sorted by start;
    /// empty until `CreateNext` succeeded with changes. Never null.
    std::shared_ptr<const std::vector<TextSnapChange>> Changes() const;
    /// The snapshot made from this one, or null.
    std::shared_ptr<TextSnap> Next() const;

    /// With no changes: forgets any successor and returns this snapshot.
    std::shared_ptr<ITextSnap> CreateNext(std::span<const TextSnapChange> changes, int32_t version) override;

    int32_t Count() const override { return lineBreaks_->Count(); }
    int32_t TextLength() const override { return static_cast<int32_t>(text_.size()); }
    int32_t EndOfLineBreak(int32_t index) const override { return lineBreaks_->EndOfLineBreak(index); }
    bool TryGetLineAtPosition(int32_t position, int32_t& line) const override {
        return lineBreaks_->TryGetLineAtPosition(position, line);
    }

private:
    struct Successor;
    std::shared_ptr<const Successor> LoadSuccessor() const;
    std::shared_ptr<const Successor> ExchangeSuccessor(std::shared_ptr<const Successor> successor);

    struct Successor {
        std::vector<TextSnapChange> changes;
        std::shared_ptr<TextSnap> next;
    };

    ITextSnapOwner* owner_;
    std::u16string text_;
    std::unique_ptr<php::syntax::LineBreaks> lineBreaks_;
    // Set by the editing thread and read by any thread. A mutex rather than
    // std::atomic<std::shared_ptr>: libstdc++'s lock-bit form of the latter is
    // opaque to the thread sanitiser.
    mutable std::mutex successorLock_;
    std::shared_ptr<const Successor> successor_;
    int32_t version_;
};

} // namespace quorvale::text::snapshot
