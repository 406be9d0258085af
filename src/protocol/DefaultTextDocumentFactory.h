// The factory used when the server brings none: plain documents.
#pragma once

#include "protocol/ITextDocumentFactory.h"

namespace quorvale::php::lsp::text {

class DefaultTextDocumentFactory final : public ITextDocumentFactory {
public:
    std::shared_ptr<quorvale::languageserver::textdocument::TextDocument>
    Create(const quorvale::languageserver::protocol::TextDocumentItem& item) override {
        return std::make_shared<quorvale::languageserver::textdocument::TextDocument>(item);
    }
};

} // namespace quorvale::php::lsp::text
