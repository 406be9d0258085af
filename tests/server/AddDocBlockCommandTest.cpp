// "quorvale:adddocblock" through the server: the declarations a range touches
// get their missing doc comments, one edit each.
#include "ServerFixture.h"

#include "server/commands/AddDocBlockCommand.h"

#include <gtest/gtest.h>

namespace quorvale::php::languageserver::testing {
namespace {

constexpr const char* Uri = "file:///test/docs.php";
const std::string Code = "<?php\nclass A {\n    public function f(int $x) {\n        return $x;\n    }\n}\n"
                         "/** Documented. */\nfunction g() {}\n";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(AddDocBlockCommandTest, DocumentsWhatTheRangeTouches) {
    struct Row {
        const char* From; // the range runs from the first occurrence of From
        const char* To;   // to the end of the first occurrence of To after it
        std::size_t Blocks;
        const char* Expected; // in the edit, or null
    };
    const Row rows[] = {
        // Inside the class body only: the method, not the class.
        {"public function", "$x;", 1, R"("range":{"start":{"line":2,"character":0},"end":{"line":2,"character":0}})"},
        // From the heading: the class and its method.
        {"class A", "$x;", 2, R"("range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}})"},
        // A function with its doc comment already.
        {"function g", "{}", 0, nullptr},
    };
    for (const Row& row : rows) {
        ServerFixture s;
        s.Initialize();
        s.Open(Uri, Code);
        s.Take();
        const std::size_t start = Code.find(row.From);
        const std::size_t end = Code.find(row.To, start) + std::string(row.To).size();
        s.Send(
            R"({"id":4,"method":"workspace/executeCommand","params":{"command":"quorvale:adddocblock","arguments":[")" +
            std::string(Uri) + R"(",")" + std::to_string(start) + ":" + std::to_string(end) + R"("]}})");
        const auto sent = s.Take("workspace/applyEdit");
        ASSERT_EQ(sent.size(), 1u) << row.From;
        EXPECT_NE(sent[0].find(R"("label":"Add missing /** ...")"), std::string::npos) << sent[0];
        EXPECT_EQ(Count(sent[0], "\"newText\""), row.Blocks) << sent[0];
        if (row.Expected) {
            EXPECT_NE(sent[0].find(row.Expected), std::string::npos) << sent[0];
        }
        // The method's block is indented as the method and names its parameter.
        if (row.Blocks > 0) {
            EXPECT_NE(
                sent[0].find(
                    R"("newText":"    /**\r\n     * Summary of f\r\n     * @param int $x\r\n     * @return mixed\r\n     */\r\n")"),
                std::string::npos)
                << sent[0];
        }
    }
}

TEST(AddDocBlockCommandTest, SnippetsAndRefusals) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"initializationOptions":{"clientFeatures":["workspace/applySnippet"]}})");
    s.Open(Uri, Code);
    s.Take();
    const std::string range = std::to_string(Code.find("public")) + ":" + std::to_string(Code.find("$x;"));
    s.Send(R"({"id":5,"method":"workspace/executeCommand","params":{"command":"quorvale:adddocblock","arguments":[")" +
           std::string(Uri) + R"(",")" + range + R"("]}})");
    EXPECT_EQ(s.Take("workspace/applySnippet").size(), 1u);
    s.Send(R"({"id":6,"method":"workspace/executeCommand","params":{"command":"quorvale:adddocblock","arguments":[")" +
           std::string(Uri) + R"("]}})");
    EXPECT_FALSE(s.Take("quorvale:adddocblock expects 2 arguments.").empty());
    s.Send(R"({"id":7,"method":"workspace/executeCommand","params":{"command":"quorvale:adddocblock","arguments":[")" +
           std::string(Uri) + R"(","12"]}})");
    EXPECT_FALSE(s.Take(R"("error":)").empty());
    s.Send(R"({"id":8,"method":"workspace/executeCommand","params":{"command":"quorvale:adddocblock","arguments":[)"
           R"("file:///test/none.php","1:2"]}})");
    EXPECT_FALSE(s.Take("is unexpected.").empty());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
