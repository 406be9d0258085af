/*
 * Keeps the open documents by uri and turns the editor's open, change and close notifications into
 * updates of that map, followed by events. The map is guarded by a reader-writer lock that is held
 * just for the map access itself; events and callbacks run after it is released, so they can call
 * back into the collection. Renaming is built from the same steps as closing and opening, but
 * without disposing the document.
 */
#include "protocol/TextDocumentCollection.h"

#include "text/Exceptions.h"

#include <vector>

namespace quorvale::php::lsp::text {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::protocol::DidChangeTextDocumentParams;
using lsp::protocol::DidCloseTextDocumentParams;
using lsp::protocol::DidOpenTextDocumentParams;
using Read = lsp::CommonLanguageServer::ReadInstance;

// The snapshots of an edit carry the editor's version plus one; wraps rather
// than overflowing at the top of the range.
int32_t NextVersion(int32_t version) noexcept {
    // Unsigned arithmetic wraps by definition: 7 gives 8, and 2147483647 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(version) + 1u);
}

} // namespace

// A factory passed in is used by address and must outlive the collection; null selects the
// built-in one.
TextDocumentCollection::TextDocumentCollection(ITextDocumentFactory* factory)
    : factory_(factory ? factory : &defaultFactory_) {}

TextDocumentCollection::~TextDocumentCollection() = default;

// The handlers capture this, so the collection must stay alive as long as the server can call
// them.
void TextDocumentCollection::HookRPC(lsp::CommonLanguageServer& server) {
    using lsp::jsonrpc::MethodDescriptor;
    server.AddMethod(MethodDescriptor::CreateNotificationHandler<Read, DidOpenTextDocumentParams>(
        server, u"textDocument/didOpen",
        [this](const DidOpenTextDocumentParams& params, std::stop_token) { OnDidOpen(params); }));
    server.AddMethod(MethodDescriptor::CreateNotificationHandler<Read, DidChangeTextDocumentParams>(
        server, u"textDocument/didChange",
        [this](const DidChangeTextDocumentParams& params, std::stop_token) { OnDidChange(params); }));
    server.AddMethod(MethodDescriptor::CreateNotificationHandler<Read, DidCloseTextDocumentParams>(
        server, u"textDocument/didClose",
        [this](const DidCloseTextDocumentParams& params, std::stop_token) { OnDidClose(params); }));
}

void TextDocumentCollection::OnDidOpen(const DidOpenTextDocumentParams& params) {
    // Params without a document read as an item without a uri.
    if (!params.TextDocument.Uri)
        return;
    AddDocument(factory_->Create(params.TextDocument));
}

void TextDocumentCollection::OnDidChange(const DidChangeTextDocumentParams& params) {
    // The order of checks matters: a missing list fails, but an empty one returns before the uri
    // is looked at.
    if (!params.ContentChanges)
        throw ArgumentNullException("contentChanges");
    if (params.ContentChanges->empty())
        return;
    if (!params.TextDocument.Uri)
        throw ArgumentNullException("textDocument");
    std::shared_ptr<TextDocument> document = (*this)[ClientUri(*params.TextDocument.Uri)];
    // A change for a document that is not open is ignored.
    if (!document)
        return;
    // Taken before any edit, so the event spans the whole notification. With edits leading from S0
    // to S1 to S2, this is S0, while the document's last edit base is S1.
    std::shared_ptr<quorvale::text::snapshot::ITextSnap> before = document->Snapshot();
    // Held while the handlers run (they read the last edit), let go after.
    struct ReleaseEditBase {
        TextDocument& document;
        // Dropping the returned pointer empties the document's member, on a normal return and on
        // an exception alike.
        ~ReleaseEditBase() { document.TakeLastEditBase(); }
    } release{*document};
    bool changed = false;
    try {
        changed = document->ApplyChanges(NextVersion(params.TextDocument.Version), *params.ContentChanges);
    } catch (...) {
        // The edits before the failing one stay applied: whoever derives state
        // from the text must hear of them before the failure is reported.
        std::shared_ptr<quorvale::text::snapshot::ITextSnap> reached = document->Snapshot();
        // Equal pointers mean that no edit took effect. If the third of three effective edits
        // fails, the event covers the first two.
        if (reached != before)
            DocumentChanged.Raise(*this, TextDocumentEditEventArgs(document, before, reached));
        throw;
    }
    // TextDocument::ApplyChanges returns true for any non-empty list, so an event can carry the
    // same snapshot as before and after.
    if (changed && !DocumentChanged.Empty())
        DocumentChanged.Raise(*this, TextDocumentEditEventArgs(document, before, document->Snapshot()));
}

void TextDocumentCollection::OnDidClose(const DidCloseTextDocumentParams& params) {
    if (!params.textDocument.Uri)
        throw ArgumentNullException("textDocument");
    CloseDocument(ClientUri(*params.textDocument.Uri));
}

void TextDocumentCollection::Store(std::shared_ptr<TextDocument> document) {
    // Read before locking, so the document's own lock is not taken inside the collection's.
    ClientUri uri = document->Uri();
    std::unique_lock lock(lock_);
    // Erased first so that the key is the new document's own uri text.
    documents_.erase(uri);
    documents_.emplace(std::move(uri), std::move(document));
}

std::shared_ptr<TextDocumentCollection::TextDocument> TextDocumentCollection::Remove(const ClientUri& uri) {
    std::unique_lock lock(lock_);
    auto entry = documents_.find(uri);
    if (entry == documents_.end())
        return nullptr;
    // Moved out before the erase, so the caller holds the document after its entry is gone.
    std::shared_ptr<TextDocument> document = std::move(entry->second);
    documents_.erase(entry);
    return document;
}

std::shared_ptr<TextDocumentCollection::TextDocument>
TextDocumentCollection::AddDocument(std::shared_ptr<TextDocument> document) {
    if (!document)
        throw ArgumentNullException("document");
    // Stored before the event, so a handler looking up the uri finds the new document.
    Store(document);
    if (!DocumentOpened.Empty())
        DocumentOpened.Raise(*this, TextDocumentEventArgs(document));
    return document;
}

bool TextDocumentCollection::CloseDocument(const ClientUri& uri, std::shared_ptr<TextDocument>& document) {
    document = Remove(uri);
    if (!document)
        return false;
    // Handlers run after the removal but before Dispose: a lookup no longer finds the document,
    // yet its content is still intact.
    if (!DocumentClosed.Empty())
        DocumentClosed.Raise(*this, TextDocumentEventArgs(document));
    document->Dispose();
    return true;
}

bool TextDocumentCollection::CloseDocument(const ClientUri& uri) {
    std::shared_ptr<TextDocument> document;
    return CloseDocument(uri, document);
}

bool TextDocumentCollection::RenameDocument(const ClientUri& oldUri, const ClientUri& newUri) {
    // Compared as exact text, so a mere difference in spelling still counts as a rename.
    if (oldUri.ToString() == newUri.ToString())
        return false;
    // Moved, not closed: the document stays alive and undisposed, since the
    // server goes on using it under its new name.
    std::shared_ptr<TextDocument> document = Remove(oldUri);
    if (!document)
        return false;
    if (!DocumentClosed.Empty())
        DocumentClosed.Raise(*this, TextDocumentEventArgs(document));
    // Must come after the closed event, whose handlers should still see the old uri, and before
    // AddDocument, which takes the map key from the document. Going from a.php to b.php raises
    // closed with a.php, then opened with b.php.
    document->SetUri(newUri);
    AddDocument(std::move(document));
    return true;
}

void TextDocumentCollection::ForEachDocument(
    const std::function<void(const std::shared_ptr<TextDocument>&)>& action) const {
    // The copied pointers keep the documents alive, so the action may close or open documents
    // without disturbing the loop.
    std::vector<std::shared_ptr<TextDocument>> documents;
    {
        std::shared_lock lock(lock_);
        documents.reserve(documents_.size());
        for (const auto& entry : documents_)
            documents.push_back(entry.second);
    }
    for (const std::shared_ptr<TextDocument>& document : documents)
        action(document);
}

std::shared_ptr<TextDocumentCollection::TextDocument> TextDocumentCollection::operator[](const ClientUri& uri) const {
    std::shared_lock lock(lock_);
    auto entry = documents_.find(uri);
    // The caller gets shared ownership, so a concurrent close cannot destroy the document under
    // it.
    return entry == documents_.end() ? nullptr : entry->second;
}

void TextDocumentCollection::Dispose() {
    std::unique_lock lock(lock_);
    // Lets go of the documents without raising DocumentClosed; those held elsewhere live on.
    documents_.clear();
}

} // namespace quorvale::php::lsp::text
