// Wire form of the document, workspace and diagnostics messages.
#include "protocol/CommonRpcContext.h"
#include "protocol/RpcContext.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
using PhpRpcContext = quorvale::php::languageserver::protocol::RpcContext;

namespace {

using Reading = JsonSerializer<CommonRpcContext::ReadInstance>;
using Writing = JsonSerializer<CommonRpcContext::WriteInstance>;
using PhpReading = JsonSerializer<PhpRpcContext::ReadInstance>;
using PhpWriting = JsonSerializer<PhpRpcContext::WriteInstance>;

// The same range as `kR` in wire form. The two must change together, since tests write one and
// expect the other.
const std::string kRange = R"({"start":{"line":1,"character":2},"end":{"line":3,"character":4}})";
const Range kR(Position(1, 2), Position(3, 4));

// Sets the code and range only, so the other members show their defaults: null source and message,
// severity 0 and no tags.
Diagnostic MakeDiagnostic(std::optional<std::u16string> code, Range range = kR) {
    Diagnostic d;
    d.Code = std::move(code);
    d.Range = range;
    return d;
}

// Key order is fixed and a missing code, source or message is written as null, while tags are left
// out when there are none. Both contexts must give the same bytes.
TEST(DiagnosticTest, WriterIsByteExact) {
    struct Case {
        const char* name;
        Diagnostic diagnostic;
        std::string json;
    };
    Diagnostic full = MakeDiagnostic(u"PHP0406");
    full.Source = u"quorvale";
    full.Message = u"Call to \"f\" <x>";
    full.Severity = DiagnosticSeverity::Warning;
    full.Tags = std::vector{DiagnosticTag::Unnecessary, DiagnosticTag::Deprecated};
    Diagnostic emptyTags = MakeDiagnostic(std::nullopt);
    // Makes the list present but empty. It is expected to be left out just like an absent one.
    emptyTags.Tags.emplace();
    // An empty code is written as an empty string and stays distinct from the null of a missing
    // code.
    Diagnostic ignored = MakeDiagnostic(u"");
    ignored.Severity = DiagnosticSeverity::Ignored;
    const Case cases[] = {
        {"bare", MakeDiagnostic(std::nullopt),
         R"({"range":)" + kRange + R"(,"code":null,"source":null,"message":null,"severity":0})"},
        {"empty tags", emptyTags,
         R"({"range":)" + kRange + R"(,"code":null,"source":null,"message":null,"severity":0})"},
        {"ignored", ignored, R"({"range":)" + kRange + R"(,"code":"","source":null,"message":null,"severity":127})"},
        {"full", full,
         R"({"range":)" + kRange +
             R"(,"code":"PHP0406","source":"quorvale","message":"Call to \u0022f\u0022 \u003Cx\u003E","severity":2,"tags":[1,2]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Writing::Serialize(c.diagnostic), c.json) << c.name;
        EXPECT_EQ(PhpWriting::Serialize(c.diagnostic), c.json) << c.name;
        // Inside a list the element writer is the same.
        EXPECT_EQ(Writing::Serialize(std::vector{c.diagnostic}), "[" + c.json + "]") << c.name;
    }
}

// Members may come in any order, and ones the type does not hold, such as `data` and
// `codeDescription`, are skipped whatever their shape.
TEST(DiagnosticTest, ReaderTakesClientShapes) {
    auto d = Reading::Deserialize<Diagnostic>(
        R"({"message":"m","code":1234,"relatedInformation":[{"x":1}],"data":{"a":[1]},"range":)" + kRange +
        R"(,"tags":[2],"codeDescription":{"href":"h"}})");
    ASSERT_TRUE(d);
    // A numeric code is kept as its text, so 1234 and "1234" read alike.
    EXPECT_EQ(d->Code, u"1234");
    EXPECT_EQ(d->Message, u"m");
    EXPECT_EQ(d->Range, kR);
    // An absent severity reads as 0, the same number the writer gives for a diagnostic whose
    // severity was never set.
    EXPECT_EQ(d->Severity, DiagnosticSeverity{0});
    EXPECT_EQ(d->Tags, std::vector{DiagnosticTag::Deprecated});
    EXPECT_FALSE(d->Source);
    // No member is required: a lone severity is enough for a successful read.
    auto p = PhpReading::Deserialize<Diagnostic>(R"({"severity":3})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Severity, DiagnosticSeverity::Information);
    // Enumerations travel as numbers only.
    EXPECT_FALSE(PhpReading::Deserialize<Diagnostic>(R"({"severity":"3"})"));
}

// Message, severity and source play no part in equality, so two diagnostics with the same code and
// range are equal even when their texts differ.
TEST(DiagnosticTest, EqualityIsCodeAndRange) {
    Diagnostic a = MakeDiagnostic(u"X"), b = MakeDiagnostic(u"X");
    a.Message = u"one";
    b.Message = u"two";
    b.Severity = DiagnosticSeverity::Error;
    b.Source = u"s";
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(MakeDiagnostic(std::nullopt).Equals(MakeDiagnostic(std::nullopt)));
    // A missing code differs from an empty one. It is checked in both directions because either
    // side could be the missing one.
    EXPECT_FALSE(MakeDiagnostic(std::nullopt).Equals(MakeDiagnostic(u"")));
    EXPECT_FALSE(MakeDiagnostic(u"").Equals(MakeDiagnostic(std::nullopt)));
    EXPECT_FALSE(MakeDiagnostic(u"x").Equals(MakeDiagnostic(u"X")));
    // A difference of one character in the end position is enough to make them unequal.
    EXPECT_FALSE(MakeDiagnostic(u"X").Equals(MakeDiagnostic(u"X", Range(Position(1, 2), Position(3, 5)))));
}

// A negative version means "none" and is left out, while 0 is a real version and is written.
TEST(PublishDiagnosticsParamsTest, WriterIsByteExact) {
    PublishDiagnosticsParams p;
    p.Uri = u"file:///a.php";
    p.Version = -1;
    p.Diagnostics = std::vector{MakeDiagnostic(u"C")};
    const std::string diag = R"({"range":)" + kRange + R"(,"code":"C","source":null,"message":null,"severity":0})";
    EXPECT_EQ(Writing::Serialize(p), R"({"uri":"file:///a.php","diagnostics":[)" + diag + "]}");
    // The same object with version 0 now carries the member, between the uri and the diagnostics.
    p.Version = 0;
    EXPECT_EQ(PhpWriting::Serialize(p), R"({"uri":"file:///a.php","version":0,"diagnostics":[)" + diag + "]}");
    PublishDiagnosticsParams fresh;
    // The default version is 0, not negative, so an untouched object does write it.
    EXPECT_EQ(fresh.Version, 0);
    EXPECT_EQ(Writing::Serialize(fresh), R"({"uri":null,"version":0,"diagnostics":null})");
    fresh.Version = -7;
    // Here an empty list differs from an absent one: it is written as [] where the absent one gave
    // null. Diagnostic tags, by contrast, are omitted when empty.
    fresh.Diagnostics.emplace();
    EXPECT_EQ(Writing::Serialize(std::vector{fresh}), R"([{"uri":null,"diagnostics":[]}])");
    // Read back by its table.
    auto back =
        Reading::Deserialize<PublishDiagnosticsParams>(R"({"diagnostics":[)" + diag + R"(],"uri":"u","version":"5"})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Uri, u"u");
    // The version arrived as the text "5", and the members came in another order than the writer
    // uses.
    EXPECT_EQ(back->Version, 5);
    ASSERT_TRUE(back->Diagnostics);
    EXPECT_EQ(back->Diagnostics->at(0).Code, u"C");
}

// The four changes are one without a range, an insertion at the very start, a real replacement and
// one whose range is null.
TEST(DocumentSyncTest, ChangeEventsKnowWhetherTheyCarriedARange) {
    auto params = Reading::Deserialize<DidChangeTextDocumentParams>(
        R"({"textDocument":{"uri":"file:///a.php","version":"7"},"contentChanges":[)"
        R"({"text":"whole"},)"
        R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"text":"ins"},)"
        R"({"range":)" +
        kRange + R"(,"rangeLength":5,"text":"x"},)" + R"({"range":null,"text":""}]})");
    ASSERT_TRUE(params);
    // The version was sent as text. Digits in quotes are accepted for integer members.
    EXPECT_EQ(params->TextDocument.Version, 7);
    EXPECT_EQ(params->TextDocument.Uri, u"file:///a.php");
    ASSERT_TRUE(params->ContentChanges);
    const auto& changes = *params->ContentChanges;
    ASSERT_EQ(changes.size(), 4u);
    // A whole-document change reads as the empty range at the start, but is
    // told apart from an insertion there.
    EXPECT_FALSE(changes[0].HasRange());
    EXPECT_EQ(changes[0].RangeOrEmpty(), Range());
    // An absent length reads as 0, so it cannot be told from a length of 0 that was sent.
    EXPECT_EQ(changes[0].rangeLength, 0);
    EXPECT_EQ(changes[0].Text, u"whole");
    // Same empty range as the first change, yet this one was sent. A caller that looked only at
    // `RangeOrEmpty` would confuse replacing the whole text with inserting at the start.
    EXPECT_TRUE(changes[1].HasRange());
    EXPECT_EQ(changes[1].RangeOrEmpty(), Range());
    EXPECT_EQ(changes[2].RangeOrEmpty(), kR);
    EXPECT_EQ(changes[2].rangeLength, 5);
    // A range of null counts as no range, so this change replaces the whole document with empty
    // text.
    EXPECT_FALSE(changes[3].HasRange());

    // Text that is not a number fails the whole message instead of leaving the version at 0.
    EXPECT_FALSE(Reading::Deserialize<DidChangeTextDocumentParams>(R"({"textDocument":{"version":"seven"}})"));
}

TEST(DocumentSyncTest, OpenCloseAndIdentifiers) {
    auto open = Reading::Deserialize<DidOpenTextDocumentParams>(
        R"({"textDocument":{"uri":"file:///a.php","languageId":"php","version":3,"text":"<?php\n"}})");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->TextDocument.LanguageId, u"php");
    EXPECT_EQ(open->TextDocument.Version, 3);
    EXPECT_EQ(open->TextDocument.Text, u"<?php\n");

    auto close = Reading::Deserialize<DidCloseTextDocumentParams>(R"({"textDocument":{"uri":"file:///a.php"}})");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->textDocument.Uri, u"file:///a.php");
    // The close message names only the uri. The language and text stay empty and the version 0, so
    // code handling a close must not rely on them.
    EXPECT_FALSE(close->textDocument.LanguageId);
    EXPECT_FALSE(close->textDocument.Text);
    EXPECT_EQ(close->textDocument.Version, 0);

    VersionedTextDocumentIdentifier id;
    id.Uri = u"u";
    id.Version = 2;
    // The version is written before the uri, although the uri is assigned first here.
    EXPECT_EQ(Writing::Serialize(id), R"({"version":2,"uri":"u"})");
    EXPECT_EQ(PhpWriting::Serialize(id), R"({"version":2,"uri":"u"})");
}

// Types 1 to 3 map to kinds 0 to 2, one less each, and the types outside that range tried here, 0
// and 4, give -1 instead of an error.
TEST(WorkspaceMessagesTest, FileEventsMapToFolderChanges) {
    struct Case {
        int type;
        std::u16string uri;
        int kind;
        std::u16string path;
    };
    // A file uri becomes a local path with its escapes decoded, so "my%20b.php" turns into "my
    // b.php". Other schemes keep their full uri as the path.
    const Case cases[] = {
        {1, u"file:///home/u/a.php", 0, u"/home/u/a.php"},
        {2, u"file:///home/u/my%20b.php", 1, u"/home/u/my b.php"},
        {3, u"file:///home/u/c.php", 2, u"/home/u/c.php"},
        {4, u"file:///home/u/d.php", -1, u"/home/u/d.php"},
        {0, u"untitled:Untitled-1", -1, u"untitled:Untitled-1"},
        {1, u"vscode-remote://ssh/x.php", 0, u"vscode-remote://ssh/x.php"},
    };
    for (const Case& c : cases) {
        FileEvent e{c.uri, FileChangeType(c.type)};
        auto args = e.ToFolderContentChangedEventArgs();
        EXPECT_EQ(args.ChangeKind, c.kind) << c.type;
        EXPECT_EQ(args.FullPath, c.path) << c.type;
    }
    // A default event, which has no uri set, is refused instead of being mapped to an empty path.
    EXPECT_THROW(FileEvent{}.ToFolderContentChangedEventArgs(), quorvale::ArgumentException);

    auto params = PhpReading::Deserialize<DidChangeWatchedFilesParams>(
        R"({"changes":[{"uri":"file:///a","type":3},{"type":1,"uri":"file:///b"}]})");
    ASSERT_TRUE(params && params->Changes);
    ASSERT_EQ(params->Changes->size(), 2u);
    EXPECT_EQ(params->Changes->at(0).Type, FileChangeType::Deleted);
    EXPECT_EQ(params->Changes->at(1).Uri, u"file:///b");
    // The type goes back out as its number, 3 for a deletion.
    EXPECT_EQ(PhpWriting::Serialize(params->Changes->at(0)), R"({"uri":"file:///a","type":3})");
}

// `Effective` chooses each list separately: the one inside `event` wins, and the top-level one
// fills in only where `event` has none. In the third case removed comes from the event and added
// from the top level; in the fourth the event's added hides the top-level one.
TEST(WorkspaceMessagesTest, WorkspaceFolderChangesReadFromEventOrTopLevel) {
    struct Case {
        const char* json;
        std::vector<std::u16string> added, removed;
        // Kept apart from the lists because a list sent as [] is present while one never sent is
        // not, and both would compare as empty.
        bool hasAdded, hasRemoved;
    };
    const Case cases[] = {
        {R"({"event":{"added":[{"uri":"file:///a","name":"a"}],"removed":[]}})", {u"file:///a"}, {}, true, true},
        {R"({"added":[{"uri":"file:///t"}]})", {u"file:///t"}, {}, true, false},
        {R"({"event":{"removed":[{"uri":"file:///r"}]},"added":[{"uri":"file:///t"}]})",
         {u"file:///t"},
         {u"file:///r"},
         true,
         true},
        {R"({"event":{"added":[{"uri":"file:///e"}]},"added":[{"uri":"file:///t"}]})", {u"file:///e"}, {}, true, false},
        {R"({})", {}, {}, false, false},
    };
    for (const Case& c : cases) {
        auto params = PhpReading::Deserialize<DidChangeWorkspaceFoldersParams>(c.json);
        ASSERT_TRUE(params) << c.json;
        WorkspaceFoldersChangeEvent e = params->Effective();
        // Presence is checked before the loops, where `value_or` makes an absent list look like an
        // empty one.
        ASSERT_EQ(e.added.has_value(), c.hasAdded) << c.json;
        ASSERT_EQ(e.removed.has_value(), c.hasRemoved) << c.json;
        std::vector<std::u16string> added, removed;
        // `value_or` returns a copy, which the range-for keeps alive until the loop ends.
        for (const auto& f : e.added.value_or(std::vector<WorkspaceFolder>{}))
            added.push_back(f.uri.value_or(u""));
        for (const auto& f : e.removed.value_or(std::vector<WorkspaceFolder>{}))
            removed.push_back(f.uri.value_or(u""));
        EXPECT_EQ(added, c.added) << c.json;
        EXPECT_EQ(removed, c.removed) << c.json;
    }
}

// Each argument becomes text by its kind: strings lose their quotes, numbers keep their digits,
// and objects and arrays keep their JSON.
TEST(WorkspaceMessagesTest, CommandArgumentsArriveAsText) {
    auto params = PhpReading::Deserialize<ExecuteCommandParams>(
        R"({"command":"quorvale:formatCode","arguments":[{"a": 1},true,false,12,"s",null,[1,2]]})");
    ASSERT_TRUE(params && params->arguments);
    const auto& args = *params->arguments;
    // The null argument keeps its place, so positions match those the client sent.
    ASSERT_EQ(args.size(), 7u);
    // The blank after the colon survives, which shows that the source text is kept and not written
    // anew.
    EXPECT_EQ(args[0], u"{\"a\": 1}");
    // Booleans come out capitalised, unlike their JSON form, so a command comparing with "true"
    // would not match.
    EXPECT_EQ(args[1], u"True");
    EXPECT_EQ(args[2], u"False");
    EXPECT_EQ(args[3], u"12");
    EXPECT_EQ(args[4], u"s");
    // Null gives an empty optional, not the text "null", so a command must test for a value before
    // reading the argument.
    EXPECT_FALSE(args[5]);
    EXPECT_EQ(args[6], u"[1,2]");
}

} // namespace
