// The document table used from background threads while the worker loop
// applies edits: lookups, snapshot reads, enumeration and case-only renames.
#include "OpenDocumentsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorvale::php::lsp::text::testing {
namespace {

TEST_F(DocumentsFixture, BackgroundReadersAndRenamesDuringEdits) {
    // The fixture's record of events is for one thread.
    documents.DocumentOpened.Clear();
    documents.DocumentClosed.Clear();
    documents.DocumentChanged.Clear();
    Dispatch(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/a.php","text":""}}})");
    Dispatch(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/b.php","text":"b"}}})");
    std::atomic<bool> done{false};
    std::atomic<int> renames{0};
    std::jthread readers([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (auto document = Find(u"file:///w/a.php")) {
                std::shared_ptr<ITextSnap> snapshot = document->Snapshot();
                // Every snapshot is a whole one: the text only grows by "x".
                EXPECT_EQ(TextOf(snapshot).find_first_not_of('x'), std::string::npos);
                (void)document->Uri();
            }
            documents.ForEachDocument([](const std::shared_ptr<TextDocument>& d) { (void)d->Snapshot(); });
        }
    });
    std::jthread renamer([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (documents.RenameDocument(ClientUri(u"file:///w/b.php"), ClientUri(u"file:///w/B.php")))
                renames.fetch_add(1);
            documents.RenameDocument(ClientUri(u"file:///w/B.php"), ClientUri(u"file:///w/b.php"));
        }
    });
    for (int i = 0; i < 2000; ++i)
        Dispatch(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/a.php",)"
                 R"("version":1},"contentChanges":[{"range":{"start":{"line":0,"character":0},)"
                 R"("end":{"line":0,"character":0}},"text":"x"}]}})");
    // On a loaded machine the edits can end before the renamer ran once.
    while (renames.load() == 0)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    readers.join();
    renamer.join();
    EXPECT_EQ(Text(u"file:///w/a.php"), std::string(2000, 'x'));
    EXPECT_GT(renames.load(), 0);
    EXPECT_TRUE(Find(u"file:///w/b.php") || Find(u"file:///w/B.php"));
}

} // namespace
} // namespace quorvale::php::lsp::text::testing
