// An open document: its identity and its current text snapshot. Edits from
// the editor replace the snapshot; each old snapshot keeps the changes that
// led to its successor, so that work done on an older text can tell where the
// newer one may differ.
#pragma once

#include "protocol/TextDocumentContentChangeEvent.h"
#include "protocol/TextDocumentItem.h"
#include "support/ClientUri.h"
#include "text/ITextSnap.h"
#include "text/ITextSnapOwner.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace quorvale::languageserver::textdocument {

class TextDocument : public text::snapshot::ITextSnapOwner {
public:
    /// A missing snapshot fails with ArgumentNullException("snapshot").
    TextDocument(ClientUri uri, std::shared_ptr<text::snapshot::ITextSnap> snapshot);
    /// A new snapshot owned by this document with the item's text (empty when
    /// absent) and version (a negative one fails naming "version").
    explicit TextDocument(const protocol::TextDocumentItem& item);
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;
    ~TextDocument() override = default;

    /// The current snapshot. Replaced as a whole, so a reader on another
    /// thread sees either the old or the new one.
    std::shared_ptr<text::snapshot::ITextSnap> Snapshot() const;
    ClientUri Uri() const;
    void SetUri(ClientUri uri);

    /// Applies the editor's edits in order, each against the text the ones
    /// before it produced, making one snapshot per effective edit with
    /// `version`. A change without a range replaces the whole text. A
    /// character past its line's end means the line's end (before the line
    /// break); a line outside the text, or a range ending before it starts,
    /// fails, and the edits before it stay applied. Returns whether the list
    /// held any change.
    virtual bool ApplyChanges(int32_t version,
                              std::span<const protocol::TextDocumentContentChangeEvent> contentChanges);

    /// The text the last applied edit was made on, held from `ApplyChanges`
    /// until this call, so that the step from it to the current snapshot is
    /// that edit alone while the change is handled (a version no one holds
    /// joins its step with the one before). The document loop's own.
    std::shared_ptr<text::snapshot::ITextSnap> TakeLastEditBase() noexcept { return std::move(lastEditBase_); }

    /// Releases what the document holds; the object stays usable.
    virtual void Dispose() {}

    /// The smallest offset at which `second` may differ from `first`: along
    /// the chain of recorded edits when both belong to one document, by
    /// comparing the texts otherwise. Missing snapshots fail with
    /// ArgumentNullException.
    static int32_t DetermineFirstChange(const text::snapshot::ITextSnap* first,
                                        const text::snapshot::ITextSnap* second);

protected:
    void SetSnapshot(std::shared_ptr<text::snapshot::ITextSnap> snapshot);

private:
    // The document loop writes, background work reads.
    mutable std::mutex lock_;
    std::shared_ptr<text::snapshot::ITextSnap> snapshot_;
    std::shared_ptr<text::snapshot::ITextSnap> lastEditBase_;
    ClientUri uri_;
};

} // namespace quorvale::languageserver::textdocument
