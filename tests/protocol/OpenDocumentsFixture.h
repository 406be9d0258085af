// A server whose method table holds the open-document notifications, over
// in-memory streams, with a record of the collection's events.
#pragma once

#include "jsonrpc/ChannelStreams.h"
#include "protocol/CommonLanguageServer.h"
#include "protocol/TextDocumentCollection.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::lsp::text::testing {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::GeneratedSerializerOptions;
using lsp::jsonrpc::JsonSerializer;
using lsp::jsonrpc::MessageStreamReader;
using lsp::jsonrpc::MessageStreamWriter;
using lsp::jsonrpc::RpcRequest;
using lsp::textdocument::ClientUri;
using lsp::textdocument::TextDocument;
using quorvale::text::snapshot::ITextSnap;
using quorvale::text::snapshot::TextSnap;

// A server with just enough behaviour to dispatch notifications: the overrides it must supply do
// nothing or return an empty result. It refers to the collection without owning it, so the
// collection has to outlive it.
class DocumentServer final : public lsp::CommonLanguageServer {
public:
    DocumentServer(MessageStreamReader* reader, MessageStreamWriter* writer, TextDocumentCollection& documents)
        : CommonLanguageServer(reader, writer), documents_(documents) {
        // The call sits in this constructor because a virtual call made from the base constructor
        // would not reach the override here. The common methods are registered first, then the
        // collection hooks its own handlers into the same server.
        RegisterMethods();
        documents_.HookRPC(*this);
    }
    void Dispose() override {}

protected:
    void RegisterMethods() override { RegisterCommonLanguageServerMethods(); }
    void OnInitialized(std::stop_token) override {}
    lsp::protocol::InitializeResult Initialize(const lsp::protocol::InitializeParams&) override { return {}; }

private:
    TextDocumentCollection& documents_;
};

/// Counts disposals, which a plain document has nothing to show for.
class CountingDocument final : public TextDocument {
public:
    using TextDocument::TextDocument;
    // Only counts the call, so a test holding the document can tell a close (1) from a rename or a
    // replacement (0).
    void Dispose() override { ++Disposals; }
    int Disposals = 0;
};

// The collection creates its documents through this factory. That is what makes it valid for the
// tests to cast an opened document to CountingDocument.
class CountingFactory final : public ITextDocumentFactory {
public:
    std::shared_ptr<TextDocument> Create(const lsp::protocol::TextDocumentItem& item) override {
        return std::make_shared<CountingDocument>(item);
    }
};

/// The text of a plain snapshot.
inline std::string TextOf(const std::shared_ptr<ITextSnap>& snapshot) {
    // A null snapshot or one of another kind gives a marker text, so a comparison fails with a
    // readable message instead of a crash.
    auto plain = std::dynamic_pointer_cast<TextSnap>(snapshot);
    return plain ? quorvale::text::Utf16ToUtf8(plain->Text()) : std::string("<not a plain snapshot>");
}

struct DocumentsFixture : ::testing::Test {
    struct Event {
        std::string kind; // "open", "close", "change"
        std::shared_ptr<TextDocument> document;
        std::shared_ptr<ITextSnap> before, after;
        // A value of 0 shows that the event came before any message was sent, which is how the
        // order of an event and a failure report is checked.
        std::size_t bodiesWritten; // messages already sent when it was raised
        // Of a change: the changes of the step that reached the new text, as
        // the handlers saw them.
        std::vector<quorvale::text::snapshot::TextSnapChange> lastStep = {};
    };

    // The declaration order matters: the writer points to the output, the reader uses the input
    // and the writer, and the server uses all of these and the documents. Members are built in
    // this order and destroyed in reverse.
    lsp::jsonrpc::testing::StringInput in{""};
    lsp::jsonrpc::testing::CaptureOutput output;
    MessageStreamWriter writer{&output};
    MessageStreamReader reader{&in, writer, false};
    CountingFactory factory;
    TextDocumentCollection documents{&factory};
    DocumentServer server{&reader, &writer, documents};
    std::vector<Event> events;

    // The handlers are added in the body, when all members exist, the list they append to
    // included.
    DocumentsFixture() {
        documents.DocumentOpened.Add([this](TextDocumentCollection&, const TextDocumentEventArgs& e) {
            events.push_back({"open", e.Document(), nullptr, nullptr, output.Bodies().size()});
        });
        documents.DocumentClosed.Add([this](TextDocumentCollection&, const TextDocumentEventArgs& e) {
            events.push_back({"close", e.Document(), nullptr, nullptr, output.Bodies().size()});
        });
        documents.DocumentChanged.Add([this](TextDocumentCollection&, const TextDocumentEditEventArgs& e) {
            events.push_back({"change", e.Document(), e.OldSnapshot(), e.NewSnapshot(), output.Bodies().size()});
            // The steps are recorded while the event is being raised, because the snapshots
            // between may be gone afterwards. If the old snapshot is not a plain one, the last
            // step stays empty.
            if (const auto* before = dynamic_cast<const quorvale::text::snapshot::TextSnap*>(e.OldSnapshot().get()))
                before->WalkChanges(e.NewSnapshot().get(), [&](const auto& changes, bool reachesNew) {
                    if (reachesNew)
                        events.back().lastStep = changes;
                });
        });
    }

    // Sends one message through the method table as the server would receive it. A failed ASSERT
    // here leaves only this function, so the calling test goes on with its next line.
    void Dispatch(const std::string& json) {
        RpcRequest request;
        ASSERT_TRUE(JsonSerializer<GeneratedSerializerOptions>::TryDeserialize(json, request)) << json;
        ASSERT_TRUE(server.ProcessRequest(&request)) << json;
    }
    std::vector<std::string> Bodies() const { return output.Bodies(); }

    std::shared_ptr<TextDocument> Find(std::u16string_view uri) const { return documents[ClientUri(uri)]; }
    // A document that is not open gives a marker and not an empty string, so it cannot be mistaken
    // for an open document without text.
    std::string Text(std::u16string_view uri) const {
        auto document = Find(uri);
        return document ? TextOf(document->Snapshot()) : std::string("<not open>");
    }
};

} // namespace
} // namespace quorvale::php::lsp::text::testing
