// The inline compose completion and the debugger's inline values, through
// the server's handlers.
#include "server/CodeSenseHandlers.h"
#include "ServerFixture.h"
#include "server/ComposeTokensCache.h"
#include "server/documents/PhpTextDocument.h"
#include "support/OperationCanceledException.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using quorvale::languageserver::protocol::Position;
using text::Utf16ToUtf8;

// "line:start-end" of the suggestion's range, "-" for none.
std::string Item(std::u16string_view text, Position position, const std::u16string& content) {
    // Builds the snapshot straight from the content with no document behind it, so the rows below
    // reach CreateItem without a running server.
    text::snapshot::TextSnap snapshot(nullptr, content, 0);
    auto item = CodeSenseHandlers::CreateItem(text, position, snapshot);
    if (!item)
        return "-";
    EXPECT_EQ(item->Value, std::u16string(text));
    // The returned string holds the start line only, so a range that ran over a line break would
    // otherwise look like a correct one.
    EXPECT_EQ(item->Range.Start.Line, item->Range.End.Line);
    return std::to_string(item->Range.Start.Line) + ":" + std::to_string(item->Range.Start.Character) + "-" +
           std::to_string(item->Range.End.Character);
}

// The suggestion " Src\Mail;" is ten characters long and begins with the space, so every match
// starts at column 9, right behind "namespace". With the caret at 13 in "namespace Src\Mail;" the
// text on both sides belongs to it, giving 9-19. In "namespace Src\Mai;" the caret at 17 is
// followed by ";" where the suggestion goes on with "l", so the range ends at the caret. A column
// past the line's end is pulled back to it, before a "\r" too, a negative one becomes 0, and a
// line past the last gives no item.
TEST(CodeSenseHandlersTest, TheSuggestionReplacesWhatIsTypedOfItOnBothSides) {
    const struct {
        std::u16string content;
        Position position;
        std::string expected;
    } rows[] = {
        {u"<?php\nnamespace\n", {1, 9}, "1:9-9"},
        {u"<?php\nnamespace \n", {1, 10}, "1:9-10"},
        {u"<?php\nnamespace Sr\n", {1, 12}, "1:9-12"},
        {u"<?php\nnamespace Src\\Mail;\n", {1, 13}, "1:9-19"},
        {u"<?php\nnamespace Src\\Mail\n", {1, 18}, "1:9-18"},
        {u"<?php\nnamespace Src\\Mai;\n", {1, 17}, "1:9-17"},
        {u"<?php\nnamespace S;\n", {1, 11}, "1:9-11"},
        {u"<?php\nnamespace X;\n", {1, 10}, "1:9-10"},
        {u"<?php\nnamespace\r\n", {1, 40}, "1:9-9"},
        {u"<?php\nnamespace\n", {1, -3}, "1:0-0"},
        {u"<?php\nnamespace\n", {2, 0}, "2:0-0"},
        {u"<?php\nnamespace\n", {3, 0}, "-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Item(u" Src\\Mail;", row.position, row.content), row.expected)
            << Utf16ToUtf8(row.content) << " at " << row.position.Line << ":" << row.position.Character;
    // The caret is a valid one from the first row, so it is the empty suggestion alone that gives
    // no item.
    EXPECT_EQ(Item(u"", {1, 9}, u"<?php\nnamespace\n"), "-");
}

class CodeSenseServerTest : public ::testing::Test {
protected:
    // The root folder decides the namespaces expected below: a file in src/Mail under it belongs
    // to Src\Mail.
    void SetUp() override { s.Initialize(R"({"capabilities":{},"rootUri":"file:///qv-compose/app"})"); }

    // Opens the text and asks in one step. No answer, an answer without a list and an empty list
    // all come back as "-"; otherwise the result is the value and its columns, without the line.
    std::string Compose(const std::string& uri, const std::string& text, Position position,
                        std::stop_token cancel = {}) {
        s.Open(uri, text);
        protocol::custom::ComposeInlineCompletionParams params;
        params.TextDocument.Uri = text::Utf8ToUtf16(uri);
        params.Position = position;
        // The handler is called directly rather than by a message, so a test can pass its own stop
        // token and see the exception itself.
        auto answer = CodeSenseHandlers::ComposeInlineCompletion(s.server, params, cancel);
        if (!answer || !answer->Suggestions || answer->Suggestions->empty())
            return "-";
        EXPECT_EQ(answer->Suggestions->size(), 1u);
        const auto& item = answer->Suggestions->front();
        return Utf16ToUtf8(item.Value.value_or(u"")) + "@" + std::to_string(item.Range.Start.Character) + "-" +
               std::to_string(item.Range.End.Character);
    }

    testing::ServerFixture s;
};

TEST_F(CodeSenseServerTest, ComposesForAnOpenDocument) {
    // The caret stands behind a typed space, which is also the suggestion's first character, so
    // the range takes it in: 9-10, not 10-10.
    EXPECT_EQ(Compose("file:///qv-compose/app/src/Mail/user-profile.php", "<?php\nnamespace \n", {1, 10}),
              " Src\\Mail;@9-10");
    // The "-" of the file name cannot stand in a class name and becomes "_", and the first letter
    // is raised.
    EXPECT_EQ(Compose("file:///qv-compose/app/src/Mail/user-profile.php", "<?php\nfinal class \n", {1, 12}),
              "User_profile@12-12");
    // The "$" at column 24 is part of the suggested name and is replaced, while the ")" after the
    // caret stays.
    EXPECT_EQ(Compose("file:///qv-compose/app/a.php", "<?php function f(Mailer $)", {0, 25}), "$mailer@24-25");
    // Outside every workspace folder the folder names no namespace; the file
    // name still names the class.
    EXPECT_EQ(Compose("file:///elsewhere/src/Mail/x.php", "<?php\nnamespace\n", {1, 9}), "-");
    EXPECT_EQ(Compose("file:///elsewhere/src/Mail/x.php", "<?php\nclass \n", {1, 6}), "X@6-6");
    EXPECT_EQ(Compose("file:///qv-compose/app/b.php", "<?php\nclass \n", {7, 0}), "-");
    // This document is open, but its text is empty, so there is nothing to complete.
    EXPECT_EQ(Compose("file:///qv-compose/app/closed.php", "", {0, 0}), "-");
    // A document that is not open is not read.
    protocol::custom::ComposeInlineCompletionParams params;
    params.TextDocument.Uri = u"file:///qv-compose/app/src/Mail/never-opened.php";
    // Compose would open the document first, so the request is made by hand here. The answer
    // itself is missing, not just its list.
    EXPECT_FALSE(CodeSenseHandlers::ComposeInlineCompletion(s.server, params, {}));
}

TEST_F(CodeSenseServerTest, ComposesOverTheNewestTextAfterEdits) {
    const std::string uri = "file:///qv-compose/app/src/Mail/user-profile.php";
    // Unlike Compose this does not open the document again, so whatever the server keeps between
    // requests has to survive the edits.
    auto ask = [&](Position position) {
        protocol::custom::ComposeInlineCompletionParams params;
        params.TextDocument.Uri = text::Utf8ToUtf16(uri);
        params.Position = position;
        auto answer = CodeSenseHandlers::ComposeInlineCompletion(s.server, params, {});
        return answer ? Utf16ToUtf8(answer->Suggestions->front().Value.value_or(u"")) : std::string("-");
    };
    // Sends one ranged change within a single line. Columns count from 0, and the version rises
    // with each call.
    auto edit = [&](int version, int line, int from, int to, const std::string& text) {
        s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri + R"(","version":)" +
               std::to_string(version) + R"(},"contentChanges":[{"range":{"start":{"line":)" + std::to_string(line) +
               R"(,"character":)" + std::to_string(from) + R"(},"end":{"line":)" + std::to_string(line) +
               R"(,"character":)" + std::to_string(to) + R"(}},"text":)" + testing::ServerFixture::Quote(text) +
               "}]}}");
    };
    s.Open(uri, "<?php\n$a = 1;\nclass \n");
    EXPECT_EQ(ask({2, 6}), "User_profile");
    // A kept token buffer must follow each edit, from the line it changed on.
    edit(2, 2, 0, 5, "function f(Mailer");
    // Replacing "class" leaves its trailing space, so the line is now "function f(Mailer " and the
    // caret at 18 is its end. Without a "$" no parameter name is offered yet.
    EXPECT_EQ(ask({2, 18}), "-");
    edit(3, 2, 17, 18, " $");
    EXPECT_EQ(ask({2, 19}), "$mailer");
    edit(4, 1, 0, 7, "");
    EXPECT_EQ(ask({2, 19}), "$mailer");
    // Another document in between, then this one again.
    EXPECT_EQ(Compose("file:///qv-compose/app/other.php", "<?php\ninterface \n", {1, 10}), "Other@10-10");
    // Replaces all 19 characters of "function f(Mailer $", turning the line into a type
    // declaration again.
    edit(5, 2, 0, 19, "trait ");
    EXPECT_EQ(ask({2, 6}), "User_profile");
}

TEST_F(CodeSenseServerTest, AKeptTokenBufferIsCarriedToAnOlderTextToo) {
    const std::string uri = "file:///qv-compose/app/kept.php";
    s.Open(uri, "<?php\n$a = 1;\n$b = 2;\n$c = 3;\n");
    std::shared_ptr<PhpTextDocument> document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
    ASSERT_TRUE(document);
    // Taken before the edits and held, so the text of version 1 can still be asked for after
    // version 3.
    auto older = document->ContentSnap();
    s.Send(
        R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
        R"(","version":2},"contentChanges":[{"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":7}},)"
        R"("text":"/* gone */"}]}})");
    // Two edits, the later one before the earlier: the way back passes both.
    s.Send(
        R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
        R"(","version":3},"contentChanges":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},)"
        R"("text":"'x';"}]}})");
    auto newer = document->ContentSnap();
    // Both directions below would prove nothing if the two snapshots were the same object.
    ASSERT_NE(older, newer);
    // Lexes a snapshot from scratch as the yardstick, and copies the tokens out because the buffer
    // ends with the call.
    auto lexed = [&](const std::shared_ptr<text::snapshot::ITextSnap>& snapshot) {
        codesense::parser::TokensBuffer fresh(snapshot, document->LanguageFeatures());
        auto all = fresh.AllTokens();
        return std::vector<codesense::parser::TokenInfo>(all.begin(), all.end());
    };
    ComposeTokensCache cache;
    // The first pair carries the buffer forward over both edits, the second carries it back.
    for (const auto& [first, second] : {std::pair{older, newer}, std::pair{newer, older}}) {
        auto tokens = cache.Take(document, first);
        // Reads all tokens before the buffer is handed back, so it is kept with the first text's
        // tokens already asked for.
        tokens->AllTokens();
        cache.Give(document, tokens);
        auto carried = cache.Take(document, second);
        // Compares pointers: a newly made buffer would also hold the right tokens, and the
        // carrying would go untested.
        EXPECT_EQ(carried, tokens) << "the kept buffer is taken again";
        auto all = carried->AllTokens();
        EXPECT_EQ(std::vector<codesense::parser::TokenInfo>(all.begin(), all.end()), lexed(second));
        cache.Give(nullptr, nullptr);
    }
}

TEST_F(CodeSenseServerTest, ACancelledComposeFailsAtOnce) {
    std::stop_source source;
    // The stop is requested before the call, so the outcome does not depend on timing. The folder
    // does name a namespace, so the missing suggestion can only come from the stop.
    source.request_stop();
    EXPECT_THROW(
        Compose("file:///qv-compose/app/src/Mail/user-profile.php", "<?php\nnamespace\n", {1, 9}, source.get_token()),
        quorvale::languageserver::jsonrpc::OperationCanceledException);
}

TEST_F(CodeSenseServerTest, InlineValuesOfAStop) {
    s.Open("file:///qv-compose/app/v.php", "<?php\nfunction f($a) {\n    $b = $a + 1;\n    echo $b;\n}\n");
    s.Take();
    // Every request uses id 7, which works because each answer is taken before the next request
    // goes out. Any count other than one is returned as text, so the checks fail and show it.
    auto ask = [&](int line) {
        s.Send(R"({"id":7,"method":"quorvale/resolveAutos","params":{"uri":"file:///qv-compose/app/v.php",)"
               R"("position":{"line":)" +
               std::to_string(line) + R"(,"character":0}}})");
        std::vector<std::string> answers = s.Take(R"("id":7)");
        return answers.size() == 1 ? answers[0] : "answers: " + std::to_string(answers.size());
    };
    const std::string stop = ask(3);
    EXPECT_NE(stop.find(R"("result":[{"range":{"start":{"line":1,"character":11},"end":{"line":1,"character":13}},)"
                        R"("expression":"$a"},)"),
              std::string::npos)
        << stop;
    EXPECT_NE(stop.find(R"({"range":{"start":{"line":3,"character":9},"end":{"line":3,"character":11}},)"
                        R"("expression":"$b"}])"),
              std::string::npos)
        << stop;
    // The debugger's line after an edit may lie past the end.
    EXPECT_NE(ask(40).find(R"("result":[])"), std::string::npos);
    // A line before the start is answered with an empty list as well, not with an error.
    EXPECT_NE(ask(-1).find(R"("result":[])"), std::string::npos);
    s.Send(R"({"id":7,"method":"quorvale/resolveAutos","params":{"uri":"file:///qv-compose/app/none.php",)"
           R"("position":{"line":0,"character":0}}})");
    const std::vector<std::string> none = s.Take(R"("id":7)");
    // Has to end the test on failure, since the next line reads the first element.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_NE(none[0].find(R"("result":[])"), std::string::npos) << none[0];
}

} // namespace
} // namespace quorvale::php::languageserver
