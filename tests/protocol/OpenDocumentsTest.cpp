// The open-document table: didOpen, didChange and didClose through the
// method table, the events, renames, position clamping and the first offset
// at which two snapshots may differ.
#include "OpenDocumentsFixture.h"

#include "text/Exceptions.h"
#include "text/ReadOnlyTextSnap.h"

#include <gtest/gtest.h>

namespace quorvale::php::lsp::text::testing {
namespace {

using lsp::protocol::Position;
using lsp::protocol::Range;
using lsp::protocol::TextDocumentContentChangeEvent;
using lsp::protocol::TextDocumentItem;

// The text is pasted into the JSON as it is, so callers escape it themselves: "\\n" in a test's
// source reaches the server as one line break.
std::string Open(const std::string& uri, const std::string& text, int version = 1) {
    return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
           R"(","languageId":"php","version":)" + std::to_string(version) + R"(,"text":")" + text + R"("}}})";
}

// The changes must be a complete JSON array with its brackets, which also lets a test send an
// empty list or a hand-written change.
std::string Change(const std::string& uri, int version, const std::string& changes) {
    return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
           R"(","version":)" + std::to_string(version) + R"(},"contentChanges":)" + changes + "}}";
}

std::string Close(const std::string& uri) {
    return R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" + uri + R"("}}})";
}

// One element for the array given to Change, covering the text from line l1, character c1 up to
// line l2, character c2. Lines and characters count from 0, and equal ends make an insertion.
std::string Edit(int l1, int c1, int l2, int c2, const std::string& text) {
    return R"({"range":{"start":{"line":)" + std::to_string(l1) + R"(,"character":)" + std::to_string(c1) +
           R"(},"end":{"line":)" + std::to_string(l2) + R"(,"character":)" + std::to_string(c2) + R"(}},"text":")" +
           text + R"("})";
}

// The cast result is used without a check, so this is only for plain snapshots.
int32_t VersionOf(const std::shared_ptr<ITextSnap>& snapshot) {
    return std::dynamic_pointer_cast<TextSnap>(snapshot)->Version();
}

// A notification gets no response in JSON-RPC, so a failure in its handler shows up as a telemetry
// message instead. The tests count these.
bool IsTelemetry(const std::string& body) {
    return body.find(R"("method":"telemetry/event")") != std::string::npos;
}

TEST_F(DocumentsFixture, OpenChangeCloseKeepTheTextAndRaiseEvents) {
    Dispatch(Open("file:///C:/A.php", "<?php\\necho 1;", 3));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "open");
    // Holding the document here keeps it alive after the close further down, so its disposal count
    // can still be read.
    std::shared_ptr<TextDocument> document = Find(u"file:///C:/A.php");
    ASSERT_TRUE(document);
    EXPECT_EQ(events[0].document, document);
    EXPECT_EQ(document->Snapshot()->Owner(), document->SnapOwnerHandle().get());
    EXPECT_EQ(VersionOf(document->Snapshot()), 3);
    // The drive letter compares ignoring case.
    EXPECT_EQ(Find(u"file:///c:/A.php"), document);

    // The second edit is placed in the text the first produced.
    std::shared_ptr<ITextSnap> opened = document->Snapshot();
    // The first edit turns "echo 1;" into "echo 22;", which is 8 characters long. Character 8 of
    // the second edit is the end of that new line; in the old line, 7 long, it would lie past the
    // end.
    Dispatch(Change("file:///c:/A.php", 4, "[" + Edit(1, 5, 1, 6, "22") + "," + Edit(1, 8, 1, 8, " // x") + "]"));
    EXPECT_EQ(Text(u"file:///C:/A.php"), "<?php\necho 22; // x");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, "change");
    EXPECT_EQ(events[1].before, opened);
    EXPECT_EQ(events[1].after, document->Snapshot());
    // The handlers see the last edit as the step into the new text.
    EXPECT_EQ(events[1].lastStep, (std::vector<quorvale::text::snapshot::TextSnapChange>{
                                      quorvale::text::snapshot::TextSnapChange(quorvale::php::syntax::Span(14, 0), u" // x")}));
    // After them the version between is gone (no one holds it) and its step
    // joined the one before: one step with both edits, to the snapshot with
    // the editor's version.
    std::vector<std::size_t> steps;
    bool reached = false;
    // The walk starts at the snapshot held since the opening. Each call receives the changes of
    // one step, and the flag tells whether that step arrives at the target.
    std::dynamic_pointer_cast<TextSnap>(opened)->WalkChanges(
        document->Snapshot().get(),
        [&](const std::vector<quorvale::text::snapshot::TextSnapChange>& changes, bool reachesTo) {
            steps.push_back(changes.size());
            reached = reachesTo;
        });
    EXPECT_EQ(steps, (std::vector<std::size_t>{2}));
    EXPECT_TRUE(reached);
    EXPECT_EQ(std::dynamic_pointer_cast<TextSnap>(opened)->Next(), nullptr);
    EXPECT_EQ(VersionOf(document->Snapshot()), 5);

    Dispatch(Close("file:///C:/a.php")); // another file on a case-sensitive system
    EXPECT_EQ(events.size(), 2u);
    Dispatch(Close("file:///C:/A.php"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, "close");
    EXPECT_EQ(events[2].document, document);
    // The close event and the disposal each happen once, and the document is out of the table
    // afterwards.
    EXPECT_EQ(static_cast<CountingDocument&>(*document).Disposals, 1);
    EXPECT_FALSE(Find(u"file:///C:/A.php"));
    EXPECT_TRUE(Bodies().empty());
}

// A change without a range, or with a null one, replaces the whole text. Both forms occur here,
// since editors may send either.
TEST_F(DocumentsFixture, ChangeWithoutRangeReplacesTheWholeText) {
    Dispatch(Open("file:///a.php", "old\\ntext"));
    Dispatch(Change("file:///a.php", 2, R"([{"text":"new"}])"));
    EXPECT_EQ(Text(u"file:///a.php"), "new");
    // Both kinds mix in one batch: "newer" is in place when the insertion runs, so character 5 is
    // its end.
    Dispatch(Change("file:///a.php", 3, R"([{"range":null,"text":"newer"},)" + Edit(0, 5, 0, 5, "!") + "]"));
    EXPECT_EQ(Text(u"file:///a.php"), "newer!");
    // Emptying an empty document changes nothing.
    Dispatch(Change("file:///a.php", 4, R"([{"text":""},{"text":""}])"));
    EXPECT_EQ(Text(u"file:///a.php"), "");
    EXPECT_TRUE(Bodies().empty());
}

// Separates what is reported without effect from what is ignored without a trace. In none of these
// cases may a message be sent.
TEST_F(DocumentsFixture, NoOpAndIgnoredNotifications) {
    Dispatch(Open("file:///a.php", "abc"));
    std::shared_ptr<ITextSnap> opened = Find(u"file:///a.php")->Snapshot();
    // An empty range with an empty text keeps the snapshot, yet is reported.
    Dispatch(Change("file:///a.php", 2, "[" + Edit(0, 1, 0, 1, "") + "]"));
    ASSERT_EQ(events.size(), 2u);
    // Handlers can thus be called with the same snapshot as old and new, and must not assume that
    // a change event means changed text.
    EXPECT_EQ(events[1].before, opened);
    EXPECT_EQ(events[1].after, opened);
    EXPECT_FALSE(std::dynamic_pointer_cast<TextSnap>(opened)->Next());
    // An empty list, and changes or closes of documents not open, do nothing.
    Dispatch(Change("file:///a.php", 3, "[]"));
    Dispatch(Change("file:///b.php", 3, "[" + Edit(0, 0, 0, 0, "x") + "]"));
    Dispatch(Close("file:///b.php"));
    // An opening without parameters, or without a document in them, is dropped silently. A close
    // without a document is treated differently and counts as a failure in the next test.
    Dispatch(R"({"jsonrpc":"2.0","method":"textDocument/didOpen"})");
    Dispatch(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})");
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(Bodies().empty());
    // A second opening replaces the document without a closing event.
    std::shared_ptr<TextDocument> first = Find(u"file:///a.php");
    Dispatch(Open("file:///a.php", "again"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, "open");
    EXPECT_NE(Find(u"file:///a.php"), first);
    // The replaced document is not disposed either. It merely leaves the table, and this test
    // still holds it.
    EXPECT_EQ(static_cast<CountingDocument&>(*first).Disposals, 0);
    EXPECT_EQ(Text(u"file:///a.php"), "again");
}

// A batch is not undone when one of its edits fails: the edits before it stay, and the event
// describes the text they led to.
TEST_F(DocumentsFixture, FailedBatchReportsTheTextReachedThenTheFailure) {
    Dispatch(Open("file:///a.php", "one two"));
    std::shared_ptr<ITextSnap> opened = Find(u"file:///a.php")->Snapshot();
    // The second edit's range ends before it starts.
    Dispatch(Change("file:///a.php", 2, "[" + Edit(0, 0, 0, 3, "1") + "," + Edit(0, 4, 0, 2, "x") + "]"));
    EXPECT_EQ(Text(u"file:///a.php"), "1 two");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, "change");
    EXPECT_EQ(events[1].before, opened);
    EXPECT_EQ(events[1].after, Find(u"file:///a.php")->Snapshot());
    EXPECT_EQ(events[1].bodiesWritten, 0u); // raised before the failure was reported
    std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(IsTelemetry(bodies[0])) << bodies[0];
    // The report names the exception type, which ties the message to the reversed range and not to
    // some other failure.
    EXPECT_NE(bodies[0].find("ArgumentOutOfRangeException"), std::string::npos) << bodies[0];

    // A batch failing at its first edit changed nothing and raises nothing.
    Dispatch(Change("file:///a.php", 3, "[" + Edit(9, 0, 9, 0, "x") + "]"));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(Bodies().size(), 2u);
    // Missing parts are failures too; none changes the text.
    Dispatch(
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///a.php"}}})");
    Dispatch(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"contentChanges":[{"text":"x"}]}})");
    Dispatch(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{}})");
    // A negative version is refused, and the document must not stay behind in the table.
    Dispatch(Open("file:///n.php", "x", -1));
    bodies = Bodies();
    // Two failed batches from above and the four incomplete or refused notifications make six
    // messages.
    ASSERT_EQ(bodies.size(), 6u);
    for (const std::string& body : bodies)
        EXPECT_TRUE(IsTelemetry(body)) << body;
    EXPECT_FALSE(Find(u"file:///n.php"));
    EXPECT_EQ(Text(u"file:///a.php"), "1 two");
    EXPECT_EQ(events.size(), 2u);
}

// A rename keeps the document object, its text and its life, and changes only the name it is found
// under. Listeners see it as a close followed by an open.
TEST_F(DocumentsFixture, RenameMovesTheLiveDocument) {
    Dispatch(Open("file:///w/a.php", "text"));
    std::shared_ptr<TextDocument> document = Find(u"file:///w/a.php");
    // Drops the event of the opening, so that the two counted below come from the rename alone.
    events.clear();
    // The names differ only in the case of one letter, which is still a rename because paths
    // compare with case.
    ASSERT_TRUE(documents.RenameDocument(ClientUri(u"file:///w/a.php"), ClientUri(u"file:///w/A.php")));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "close");
    EXPECT_EQ(events[1].kind, "open");
    EXPECT_EQ(events[0].document, document);
    EXPECT_EQ(events[1].document, document);
    // The close event here does not mean the end of the document, so a listener cannot take it as
    // a sign that the object was disposed.
    EXPECT_EQ(static_cast<CountingDocument&>(*document).Disposals, 0);
    EXPECT_FALSE(Find(u"file:///w/a.php"));
    EXPECT_EQ(Find(u"file:///w/A.php"), document);
    EXPECT_EQ(document->Uri().ToString(), u"file:///w/A.php");
    // It goes on taking edits under its new name.
    Dispatch(Change("file:///w/A.php", 2, "[" + Edit(0, 4, 0, 4, "!") + "]"));
    EXPECT_EQ(Text(u"file:///w/A.php"), "text!");

    events.clear();
    // Renaming to the same name, or renaming a document that is not open, returns false and raises
    // nothing.
    EXPECT_FALSE(documents.RenameDocument(ClientUri(u"file:///w/A.php"), ClientUri(u"file:///w/A.php")));
    EXPECT_FALSE(documents.RenameDocument(ClientUri(u"file:///w/b.php"), ClientUri(u"file:///w/c.php")));
    EXPECT_TRUE(events.empty());
}

TEST_F(DocumentsFixture, EnumerationLookupAndDisposal) {
    Dispatch(Open("file:///a.php", "a"));
    Dispatch(Open("file:///b.php", "b"));
    Dispatch(Open("file:///c.php", "c"));
    std::vector<std::string> seen;
    // The action may close documents while the table is walked.
    documents.ForEachDocument([&](const std::shared_ptr<TextDocument>& document) {
        seen.push_back(TextOf(document->Snapshot()));
        documents.CloseDocument(document->Uri());
    });
    // The walk promises no order that this test could rely on, so the texts are sorted before they
    // are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(Find(u"file:///b.php"));

    Dispatch(Open("file:///d.php", "d"));
    std::shared_ptr<TextDocument> d = Find(u"file:///d.php");
    std::shared_ptr<TextDocument> out;
    // When nothing is closed, the result is false and the out parameter holds no document.
    EXPECT_FALSE(documents.CloseDocument(ClientUri(u"file:///x.php"), out));
    EXPECT_FALSE(out);
    events.clear();
    // Disposing the collection empties the table, but unlike a close it raises no event and does
    // not dispose the documents.
    documents.Dispose();
    EXPECT_FALSE(Find(u"file:///d.php"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(static_cast<CountingDocument&>(*d).Disposals, 0);

    // The constructors and AddDocument refuse null at once, so event handlers need not check for a
    // missing document or snapshot.
    EXPECT_THROW(documents.AddDocument(nullptr), ArgumentNullException);
    EXPECT_THROW(TextDocument(ClientUri(u"file:///a.php"), nullptr), ArgumentNullException);
    EXPECT_THROW(TextDocumentEditEventArgs(d, nullptr, d->Snapshot()), ArgumentNullException);
    EXPECT_THROW(TextDocumentEventArgs(nullptr), ArgumentNullException);
}

// Only the character is clamped, to between 0 and the end of the line before its break. A line
// number outside the text is an error.
TEST(TextDocumentTest, PositionsAreClampedToTheirLine) {
    // Lines: "ab" ended by CR LF, "cd" ended by LF, "e" ended by a lone CR, "fg".
    const std::u16string text = u"ab\r\ncd\ne\rfg";
    struct Case {
        Range range;
        const char16_t* newText;
        const char* expected; // null: the edit fails
    };
    // Offsets in the first two lines: "ab" is 0 to 1, CR 2, LF 3, "cd" 4 to 5, LF 6. The range
    // from (0,1) to (1,99) is thus 1 to 6 and leaves "a" and the LF. Order is checked after
    // clamping: (0,9) to (0,2) is empty at 2 and passes, but (0,9) to (0,1) runs from 2 back to 1
    // and fails.
    const Case cases[] = {
        {{{0, 2}, {0, 2}}, u"X", "abX\r\ncd\ne\rfg"},
        // Past a line's end means the end before its line break, of every kind.
        {{{0, 3}, {0, 3}}, u"X", "abX\r\ncd\ne\rfg"}, // between CR and LF
        {{{0, 9}, {0, 9}}, u"X", "abX\r\ncd\ne\rfg"},
        {{{1, 9}, {1, 9}}, u"X", "ab\r\ncdX\ne\rfg"},
        {{{2, 9}, {2, 9}}, u"X", "ab\r\ncd\neX\rfg"},
        {{{3, 9}, {3, 9}}, u"X", "ab\r\ncd\ne\rfgX"},
        {{{0, -5}, {0, 1}}, u"X", "Xb\r\ncd\ne\rfg"},
        {{{0, 1}, {1, 99}}, u"", "a\ne\rfg"},
        {{{0, 99}, {1, 0}}, u"", "abcd\ne\rfg"},    // joins the lines
        {{{0, 9}, {0, 2}}, u"", "ab\r\ncd\ne\rfg"}, // both clamp to one place
        // Lines outside the text and ranges that end before they start.
        {{{4, 0}, {4, 0}}, u"X", nullptr},
        {{{-1, 0}, {0, 0}}, u"X", nullptr},
        {{{1, 1}, {0, 1}}, u"", nullptr},
        {{{0, 2}, {0, 1}}, u"", nullptr},
        {{{0, 9}, {0, 1}}, u"", nullptr},
    };
    // Each case gets a fresh document, so an edit or a failure cannot affect the next one.
    for (const Case& c : cases) {
        TextDocumentItem item;
        item.Uri = u"file:///a.php";
        item.Text = text;
        TextDocument document(item);
        TextDocumentContentChangeEvent change;
        change.range = c.range;
        change.Text = c.newText;
        std::string label = quorvale::text::Utf16ToUtf8(c.range.ToString());
        if (!c.expected) {
            EXPECT_ANY_THROW(document.ApplyChanges(2, std::span(&change, 1))) << label;
            // A failed edit must leave the text exactly as it was, so the exception alone is not
            // enough.
            EXPECT_EQ(TextOf(document.Snapshot()), quorvale::text::Utf16ToUtf8(text)) << label;
            continue;
        }
        // The result is true whenever there was a change to apply, even for the case whose clamped
        // range is empty and leaves the text as it is.
        EXPECT_TRUE(document.ApplyChanges(2, std::span(&change, 1))) << label;
        EXPECT_EQ(TextOf(document.Snapshot()), c.expected) << label;
    }
}

// Positions are turned into a span before the order is checked, so the error names "span" and not
// the range the client sent.
TEST(TextDocumentTest, ReversedRangeNamesTheSpan) {
    TextDocumentItem item;
    item.Text = u"abc";
    TextDocument document(item);
    TextDocumentContentChangeEvent change;
    change.range = Range(Position(0, 2), Position(0, 1));
    try {
        document.ApplyChanges(1, std::span(&change, 1));
        // Reached only when nothing was thrown, and then the test fails instead of passing without
        // a check.
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "span");
    }
    // An empty list of changes returns false, which separates it from an edit that leaves the text
    // alone.
    EXPECT_FALSE(document.ApplyChanges(1, {}));
}

TEST(TextDocumentTest, DetermineFirstChange) {
    using quorvale::text::snapshot::ReadOnlyTextSnap;
    // Applies one edit within a single line and returns the resulting snapshot. A length of 0
    // inserts, and with an empty text it does nothing.
    auto apply = [](TextDocument& document, int line, int character, int length, const char16_t* newText) {
        TextDocumentContentChangeEvent change;
        change.range = Range(Position(line, character), Position(line, character + length));
        change.Text = newText;
        document.ApplyChanges(0, std::span(&change, 1));
        return document.Snapshot();
    };
    TextDocumentItem item;
    item.Text = u"hello wide world";
    TextDocument document(item);
    std::shared_ptr<ITextSnap> s0 = document.Snapshot();
    // In "hello wide world" the last word starts at 11, so replacing it puts the first possible
    // difference at 11.
    std::shared_ptr<ITextSnap> s1 = apply(document, 0, 11, 5, u"earth");
    EXPECT_EQ(TextDocument::DetermineFirstChange(s0.get(), s1.get()), 11);
    // This edit starts at 6, before the previous one. Going from s0 to s2 crosses both, and the
    // lower of 11 and 6 counts.
    std::shared_ptr<ITextSnap> s2 = apply(document, 0, 6, 4, u"big");
    std::shared_ptr<ITextSnap> s3 = apply(document, 0, 0, 0, u""); // no edit, no snapshot
    EXPECT_EQ(s3, s2);

    TextDocumentItem otherItem;
    otherItem.Text = u"hello";
    TextDocument other(otherItem);
    // These snapshots have no owner and no edits linking them, so the answer has to come from
    // comparing their texts.
    auto plain = [](const char16_t* text) { return std::make_shared<TextSnap>(nullptr, text, 0); };
    // Without any difference the answer is the length of the text, 16 for the first case. When one
    // text begins the other, it is the shorter length: "hello big earth" against "hello" gives 5.
    const struct {
        const char* name;
        std::shared_ptr<ITextSnap> first, second;
        int32_t expected;
    } cases[] = {
        {"same snapshot", s1, s1, 16},
        {"two edits: the lowest start", s0, s2, 6},
        {"later edit only", s1, s2, 6},
        // Texts of different documents are compared.
        {"different documents", plain(u"abcd"), plain(u"abxd"), 2},
        {"one text begins the other", plain(u"abc"), plain(u"abcdef"), 3},
        {"equal texts", plain(u"abc"), plain(u"abc"), 3},
        {"empty text", plain(u""), plain(u"abc"), 0},
        {"other document", s2, other.Snapshot(), 5},
        {"read-only text", std::make_shared<ReadOnlyTextSnap>(u"abcd"), plain(u"abzd"), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextDocument::DetermineFirstChange(c.first.get(), c.second.get()), c.expected) << c.name;

    // A whole-text replacement may differ from the start.
    TextDocumentContentChangeEvent replace;
    replace.Text = u"hello wide world";
    document.ApplyChanges(0, std::span(&replace, 1));
    // The texts share "hello ", yet the answer is 0, because the replacement is one edit starting
    // at 0. The result marks where the snapshots may begin to differ, so everything before it is
    // equal but the character at it need not differ.
    EXPECT_EQ(TextDocument::DetermineFirstChange(s2.get(), document.Snapshot().get()), 0);
    EXPECT_THROW(TextDocument::DetermineFirstChange(nullptr, s0.get()), ArgumentNullException);
    EXPECT_THROW(TextDocument::DetermineFirstChange(s0.get(), nullptr), ArgumentNullException);
}

} // namespace
} // namespace quorvale::php::lsp::text::testing
