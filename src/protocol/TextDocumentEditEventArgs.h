// The argument of the changed event: the document with the snapshots before
// and after the edits (the same snapshot when the edits changed nothing).
#pragma once

#include "protocol/TextDocument.h"
#include "text/Exceptions.h"

#include <memory>

namespace quorvale::php::lsp::text {

class TextDocumentEditEventArgs {
public:
    /// A missing old snapshot fails with ArgumentNullException("oldSnapshot"),
    /// a missing new one with one naming "newSnapshot".
    TextDocumentEditEventArgs(std::shared_ptr<quorvale::languageserver::textdocument::TextDocument> document,
                              std::shared_ptr<quorvale::text::snapshot::ITextSnap> oldSnapshot,
                              std::shared_ptr<quorvale::text::snapshot::ITextSnap> newSnapshot)
        : document_(std::move(document)), oldSnapshot_(std::move(oldSnapshot)), newSnapshot_(std::move(newSnapshot)) {
        if (!oldSnapshot_)
            throw ArgumentNullException("oldSnapshot");
        if (!newSnapshot_)
            throw ArgumentNullException("newSnapshot");
    }

    const std::shared_ptr<quorvale::languageserver::textdocument::TextDocument>& Document() const noexcept {
        return document_;
    }
    const std::shared_ptr<quorvale::text::snapshot::ITextSnap>& OldSnapshot() const noexcept { return oldSnapshot_; }
    const std::shared_ptr<quorvale::text::snapshot::ITextSnap>& NewSnapshot() const noexcept { return newSnapshot_; }

private:
    std::shared_ptr<quorvale::languageserver::textdocument::TextDocument> document_;
    std::shared_ptr<quorvale::text::snapshot::ITextSnap> oldSnapshot_;
    std::shared_ptr<quorvale::text::snapshot::ITextSnap> newSnapshot_;
};

} // namespace quorvale::php::lsp::text
