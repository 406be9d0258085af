// Makes the document object for a document the editor opens, so that the
// server can keep its own state with each document.
#pragma once

#include "protocol/TextDocument.h"
#include "protocol/TextDocumentItem.h"

#include <memory>

namespace quorvale::php::lsp::text {

class ITextDocumentFactory {
public:
    virtual ~ITextDocumentFactory() = default;
    virtual std::shared_ptr<quorvale::languageserver::textdocument::TextDocument>
    Create(const quorvale::languageserver::protocol::TextDocumentItem& item) = 0;
};

} // namespace quorvale::php::lsp::text
