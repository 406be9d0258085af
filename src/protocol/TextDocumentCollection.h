// The table of the documents the editor has open, keyed by their identity.
// It answers the editor's "textDocument/didOpen", "didChange" and "didClose",
// keeps each document's snapshot in step with the editor's edits and tells
// the server through three events. Lookups, enumeration and renames may come
// from any thread; the notifications arrive on the worker loop.
#pragma once

#include "text/EventSource.h"
#include "protocol/CommonLanguageServer.h"
#include "protocol/DefaultTextDocumentFactory.h"
#include "protocol/DidChangeTextDocumentParams.h"
#include "protocol/DidCloseTextDocumentParams.h"
#include "protocol/DidOpenTextDocumentParams.h"
#include "protocol/ITextDocumentFactory.h"
#include "protocol/TextDocument.h"
#include "protocol/TextDocumentEditEventArgs.h"
#include "protocol/TextDocumentEventArgs.h"

#include <functional>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace quorvale::php::lsp::text {

class TextDocumentCollection {
public:
    using TextDocument = quorvale::languageserver::textdocument::TextDocument;
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;
    using DocumentEvent = utils::EventSource<TextDocumentCollection&, const TextDocumentEventArgs&>;
    using EditEvent = utils::EventSource<TextDocumentCollection&, const TextDocumentEditEventArgs&>;

    /// The factory, when given, must outlive the collection; without one
    /// plain documents are made.
    explicit TextDocumentCollection(ITextDocumentFactory* factory = nullptr);
    TextDocumentCollection(const TextDocumentCollection&) = delete;
    TextDocumentCollection& operator=(const TextDocumentCollection&) = delete;
    ~TextDocumentCollection();

    /// Adds the three document notifications to the server's method table.
    /// The collection must outlive the server's dispatching.
    void HookRPC(quorvale::languageserver::CommonLanguageServer& server);

    /// Stores the document under its uri, replacing (without an event or
    /// disposal) one open under an equal uri, and raises DocumentOpened. A
    /// missing document fails with ArgumentNullException("document").
    std::shared_ptr<TextDocument> AddDocument(std::shared_ptr<TextDocument> document);
    /// Removes the document open under `uri`, raises DocumentClosed, disposes
    /// it and hands it out. False, with nothing handed out, when none is open.
    bool CloseDocument(const ClientUri& uri, std::shared_ptr<TextDocument>& document);
    bool CloseDocument(const ClientUri& uri);
    /// Moves the document open under `oldUri` to `newUri`, raising
    /// DocumentClosed and then DocumentOpened for the same live document. False
    /// when both uris are the same text or nothing is open under `oldUri`.
    bool RenameDocument(const ClientUri& oldUri, const ClientUri& newUri);
    /// Calls `action` for every open document on the caller's thread; the
    /// table is not locked meanwhile, so the action may use the collection.
    void ForEachDocument(const std::function<void(const std::shared_ptr<TextDocument>&)>& action) const;
    /// The document open under `uri`, or null.
    std::shared_ptr<TextDocument> operator[](const ClientUri& uri) const;
    /// Forgets every document, without events and without disposing them.
    void Dispose();

    DocumentEvent DocumentOpened;
    DocumentEvent DocumentClosed;
    EditEvent DocumentChanged;

private:
    void OnDidOpen(const quorvale::languageserver::protocol::DidOpenTextDocumentParams& params);
    void OnDidChange(const quorvale::languageserver::protocol::DidChangeTextDocumentParams& params);
    void OnDidClose(const quorvale::languageserver::protocol::DidCloseTextDocumentParams& params);
    void Store(std::shared_ptr<TextDocument> document);
    std::shared_ptr<TextDocument> Remove(const ClientUri& uri);

    mutable std::shared_mutex lock_;
    std::unordered_map<ClientUri, std::shared_ptr<TextDocument>> documents_;
    DefaultTextDocumentFactory defaultFactory_;
    ITextDocumentFactory* factory_;
};

} // namespace quorvale::php::lsp::text
