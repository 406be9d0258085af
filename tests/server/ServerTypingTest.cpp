/*
 * Types into an open document through change messages and checks what the server sends to the
 * client unasked: a request to show suggestions, or a snippet with a doc comment. Each test opens
 * a text, drops the output so far, makes one edit and then counts the messages of the expected
 * kind. The client has to announce the matching feature at the start, so the tests also cover
 * clients that do not. The expected results depend on the exact column, so a changed text needs
 * its position counted again.
 */
#include "ServerFixture.h"

#include <gtest/gtest.h>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

TEST(ServerTypingTest, ADollarWhereAVariableMayFollowAsksForSuggestions) {
    // The position is zero-based and lies in the text before the edit; `typed` is inserted there.
    struct Case {
        std::string text;
        int line;
        int character;
        std::string typed;
        bool suggest;
    };
    // In the first row "$b = " takes columns 0 to 4, so the "$" at 5 lands right before the "a"
    // and makes it a variable. The last-but-one row types the same place but two characters at
    // once, which must not count as typing a dollar.
    for (const Case& c : std::vector<Case>{
             {"<?php\n$b = a;\n", 1, 5, "$", true},        // $a
             {"<?php\necho \"x \";\n", 1, 8, "$", true},   // "x $"
             {"<?php\necho \"x {}\";\n", 1, 9, "$", true}, // "{$}"
             {"<?php\necho 'x ';\n", 1, 8, "$", false},    // 'x $'
             {"<?php\necho 1 + ;\n", 1, 9, "$", false},    // a lone $
             {"<?php\n$b = a;\n", 1, 5, "$x", false},      // not one "$"
             {"<div>{{ a }}</div>", 0, 8, "$", true},      // in a template (below)
         }) {
        ServerFixture s;
        s.Initialize(
            R"({"capabilities":{},"initializationOptions":{"clientFeatures":["quorvale/triggerSuggestion"]}})");
        // The template row needs the ".blade.php" ending, since the uri is what tells the two
        // kinds of file apart here.
        std::string uri = c.text.starts_with("<div>") ? "file:///t.blade.php" : "file:///t.php";
        s.Open(uri, c.text);
        s.Take();
        std::string at =
            R"({"line":)" + std::to_string(c.line) + R"(,"character":)" + std::to_string(c.character) + "}";
        // Start and end are the same position, so nothing is replaced and the text is only
        // inserted.
        s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
               R"(","version":2},"contentChanges":[{"range":{"start":)" + at + R"(,"end":)" + at + R"(},"text":)" +
               ServerFixture::Quote(c.typed) + "}]}}");
        EXPECT_EQ(s.Take("quorvale/triggerSuggestion").size(), c.suggest ? 1u : 0u) << c.text << " + " << c.typed;
        EXPECT_TRUE(s.Take("telemetry").empty()) << c.text;
    }
    // Without the client feature nothing is sent.
    ServerFixture s;
    // The edit below is that of the first row, which did ask for suggestions; only the announced
    // feature differs.
    s.Initialize();
    s.Open("file:///t.php", "<?php\n$b = a;\n");
    s.Take();
    s.Send(
        R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///t.php","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":5},"end":{"line":1,"character":5}},"text":"$"}]}})");
    EXPECT_TRUE(s.Take("quorvale/triggerSuggestion").empty());
}

/// Types `typed` at (line, character) of the open "file:///t.php".
void Type(ServerFixture& s, int line, int character, const std::string& typed) {
    // The version is always 2, which fits one edit after Open with its default version 1.
    std::string at = R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
    s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///t.php","version":2},)"
           R"("contentChanges":[{"range":{"start":)" +
           at + R"(,"end":)" + at + R"(},"text":)" + ServerFixture::Quote(typed) + "}]}}");
}

TEST(ServerTypingTest, ALetterStartingADocCommentTypeAsksForSuggestions) {
    struct Case {
        std::string text;
        int character;
        std::string typed;
        bool suggest;
        int line = 1;
    };
    for (const Case& c : std::vector<Case>{
             {"<?php\n/** @param  $x */\nfunction f($x) {}\n", 11, "i", true},             // the type
             {"<?php\n/** @param int|  $x */\nfunction f($x) {}\n", 15, "s", true},        // after "|"
             {"<?php\n/** @param in $x */\nfunction f($x) {}\n", 13, "t", false},          // after a letter
             {"<?php\n/** @param int $x  */\nfunction f($x) {}\n", 18, "d", false},        // the description
             {"<?php\n/** @param int $x */\nfunction f($x) { $a = ; }\n", 15, "b", false}, // not a comment
             {"<?php\n/**\n * @param  $x\n */\nfunction f($x) {}\n", 10, "i", true, 2},    // a later line
             {"<?php\n/**\n * @param  $x\n */\n$y = 1;\n", 5, "i", false, 4},              // after it
         }) {
        ServerFixture s;
        s.Initialize(
            R"({"capabilities":{},"initializationOptions":{"clientFeatures":["quorvale/triggerSuggestion"]}})");
        s.Open("file:///t.php", c.text);
        s.Take();
        Type(s, c.line, c.character, c.typed);
        EXPECT_EQ(s.Take("quorvale/triggerSuggestion").size(), c.suggest ? 1u : 0u) << c.text << " + " << c.typed;
        EXPECT_TRUE(s.Take("telemetry").empty()) << c.text;
    }
}

TEST(ServerTypingTest, TheStarThatCompletesADocCommentOpeningSendsTheBlock) {
    const std::string text = "<?php\n    /*\n    function f(int $a) {}\n";
    // Runs one edit on a new server and returns the snippet messages. `features` is spliced into a
    // JSON array, so an empty text announces none, and empty `settings` send no change at all.
    const auto typed = [&](const std::string& features, const std::string& settings, const std::string& star) {
        ServerFixture s;
        s.Initialize(R"({"capabilities":{},"initializationOptions":{"clientFeatures":[)" + features + "]}}");
        if (!settings.empty())
            s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":)" + settings + "}}");
        s.Open("file:///t.php", text);
        s.Take();
        Type(s, 1, 6, star);
        std::vector<std::string> snippets;
        // One Take serves both the telemetry check and the search for snippets, as it empties the
        // output.
        for (std::string& body : s.Take()) {
            EXPECT_EQ(body.find("telemetry"), std::string::npos) << body;
            if (body.find("workspace/applySnippet") != std::string::npos)
                snippets.push_back(std::move(body));
        }
        return snippets;
    };
    const std::vector<std::string> sent = typed(R"("workspace/applySnippet")", "", "*");
    // ASSERT stops the test here, because the lines below read sent[0].
    ASSERT_EQ(sent.size(), 1u);
    // The range covers the whole typed line with its line end, so the snippet has to bring its own
    // indentation.
    EXPECT_NE(sent[0].find(R"("range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}})"),
              std::string::npos)
        << sent[0];
    // The body is JSON, so \r\n stand as escapes and the double backslash is a single one in the
    // snippet. That one keeps "$a" from being read as a snippet variable. The name and the type
    // come from the function below the comment.
    EXPECT_NE(sent[0].find(R"(    /**\r\n     * ${1:Summary of f}\r\n     * @param ${2:int} \\$a\r\n)"),
              std::string::npos)
        << sent[0];
    EXPECT_EQ(typed(R"("workspace/applySnippet")", "", "* */").size(), 1u);
    // Without the feature, or with either of the two settings off, the same star sends nothing.
    EXPECT_TRUE(typed("", "", "*").empty());
    EXPECT_TRUE(typed(R"("workspace/applySnippet")", R"({"php.completion.docblock":false})", "*").empty());
    EXPECT_TRUE(typed(R"("workspace/applySnippet")", R"({"php.docblock.functionSnippet":false})", "*").empty());
}

} // namespace
