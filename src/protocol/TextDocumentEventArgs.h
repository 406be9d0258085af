// The argument of the opened and closed events: the document.
#pragma once

#include "protocol/TextDocument.h"
#include "text/Exceptions.h"

#include <memory>

namespace quorvale::php::lsp::text {

class TextDocumentEventArgs {
public:
    /// A missing document fails with ArgumentNullException("document").
    explicit TextDocumentEventArgs(std::shared_ptr<quorvale::languageserver::textdocument::TextDocument> document)
        : document_(std::move(document)) {
        if (!document_)
            throw ArgumentNullException("document");
    }

    const std::shared_ptr<quorvale::languageserver::textdocument::TextDocument>& Document() const noexcept {
        return document_;
    }

private:
    std::shared_ptr<quorvale::languageserver::textdocument::TextDocument> document_;
};

} // namespace quorvale::php::lsp::text
