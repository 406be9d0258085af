#include "server/documents/DirtyDocumentsSet.h"
#include "server/documents/PhpTextDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::protocol::TextDocumentContentChangeEvent;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::DirtyDocumentsSet;
using quorvale::php::languageserver::PhpTextDocument;
using quorvale::php::languageserver::VersionStamp;

// Edits on one thread, lazy and request parses on two others: every edit is
// kept, and the last parse sees the last text.
TEST(PhpTextDocumentConcurrencyTest, EditsAndParsesInterleave) {
    auto document =
        std::make_shared<PhpTextDocument>(nullptr, ClientUri(u"file:///w/a.php"), std::u16string(u"<?php\n"),
                                          quorvale::php::syntax::LanguageFeatures::PhpLevel82, VersionStamp::Now(1));
    // Every reading of the clock is a second later, so a parse is always due.
    std::atomic<int64_t> seconds{0};
    DirtyDocumentsSet set([&] { return DirtyDocumentsSet::Clock::time_point(std::chrono::seconds(seconds++)); });
    std::atomic<bool> done{false};
    constexpr int edits = 200;

    std::thread editor([&] {
        for (int i = 0; i < edits; ++i) {
            TextDocumentContentChangeEvent change;
            int32_t line = i / 2 + 1;
            int32_t character = i % 2 == 0 ? 0 : 5;
            change.range = Range(Position(line, character), Position(line, character));
            // Every other edit breaks the text for a moment.
            change.Text = i % 2 == 0 ? u"$a = " : u"1;\n";
            document->ApplyChanges(i + 2, std::span(&change, 1));
            set.Add(document);
        }
        done = true;
    });
    std::thread lazy([&] {
        while (!done)
            set.TryParseLazily();
    });
    std::thread request([&] {
        while (!done) {
            document->ParseDirty(u"request");
            if (auto unit = document->CurrentUnit()) {
                EXPECT_NE(unit->Ast(), nullptr);
            }
        }
    });
    editor.join();
    lazy.join();
    request.join();

    document->ParseDirty(u"final");
    std::u16string text;
    ASSERT_TRUE(document->CurrentUnit()->TryGetSnapshot(text));
    std::u16string expected = u"<?php\n";
    for (int i = 0; i < edits / 2; ++i)
        expected += u"$a = 1;\n";
    EXPECT_EQ(text, expected);
}

} // namespace
