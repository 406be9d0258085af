#include "ServerFixture.h"

#include <gtest/gtest.h>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

TEST(ServerTypingTest, ADollarWhereAVariableMayFollowAsksForSuggestions) {
    struct Case {
        std::string text;
        int line;
        int character;
        std::string typed;
        bool suggest;
    };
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
        std::string uri = c.text.starts_with("<div>") ? "file:///t.blade.php" : "file:///t.php";
        s.Open(uri, c.text);
        s.Take();
        std::string at =
            R"({"line":)" + std::to_string(c.line) + R"(,"character":)" + std::to_string(c.character) + "}";
        s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri +
               R"(","version":2},"contentChanges":[{"range":{"start":)" + at + R"(,"end":)" + at + R"(},"text":)" +
               ServerFixture::Quote(c.typed) + "}]}}");
        EXPECT_EQ(s.Take("quorvale/triggerSuggestion").size(), c.suggest ? 1u : 0u) << c.text << " + " << c.typed;
        EXPECT_TRUE(s.Take("telemetry").empty()) << c.text;
    }
    // Without the client feature nothing is sent.
    ServerFixture s;
    s.Initialize();
    s.Open("file:///t.php", "<?php\n$b = a;\n");
    s.Take();
    s.Send(
        R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///t.php","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":5},"end":{"line":1,"character":5}},"text":"$"}]}})");
    EXPECT_TRUE(s.Take("quorvale/triggerSuggestion").empty());
}

} // namespace
