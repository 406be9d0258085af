// "quorvale/phpRangeFormatting" runs on the thread pool while the editor's
// edits arrive on the loop thread: every answer must fit one version of the
// text, the one its run read.
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using quorvale::php::languageserver::testing::ServerFixture;

namespace {

constexpr int kVersions = 24;

// Version k holds k unformatted assignments; formatted, each gets its spaces.
std::string Version(int k, bool formatted) {
    std::string text = "<?php\n";
    for (int i = 0; i < k; ++i)
        text += "$a" + std::to_string(i) + (formatted ? " = " : "=") + std::to_string(i) + ";\n";
    return text;
}

struct Edit {
    int StartLine, StartCharacter, EndLine, EndCharacter;
    std::string NewText;
};

// The edits of one answer: ranges and texts of spaces and line breaks.
std::vector<Edit> ParseEdits(const std::string& body) {
    static const std::regex edit(
        R"re(\{"range":\{"start":\{"line":(\d+),"character":(\d+)\},"end":\{"line":(\d+),"character":(\d+)\}\},"newText":"([^"\\]*(?:\\.[^"\\]*)*)"\})re");
    std::vector<Edit> edits;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), edit); it != std::sregex_iterator(); ++it) {
        std::string text;
        std::string raw = (*it)[5];
        for (std::size_t i = 0; i < raw.size(); ++i)
            text += raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n' ? (++i, '\n') : raw[i];
        edits.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), text});
    }
    return edits;
}

std::size_t Offset(const std::string& text, int line, int character) {
    std::size_t offset = 0;
    for (int l = 0; l < line; ++l)
        offset = text.find('\n', offset) + 1;
    return offset + static_cast<std::size_t>(character);
}

std::string Apply(std::string text, const std::vector<Edit>& edits) {
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        std::size_t start = Offset(text, it->StartLine, it->StartCharacter);
        std::size_t end = Offset(text, it->EndLine, it->EndCharacter);
        if (start > text.size() || end > text.size() || end < start)
            return "(edit outside the text)";
        text.replace(start, end - start, it->NewText);
    }
    return text;
}

std::string Request(int id, const std::string& uri) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"method":"quorvale/phpRangeFormatting","params":{"textDocument":{"uri":")" + uri +
           R"("},"range":{"start":{"line":0,"character":0},"end":{"line":10000,"character":0}},"options":{"tabSize":4,"insertSpaces":true},"htmlEdits":[]}})";
}

// The bodies of the answers to the ids, waiting for the pool to finish.
std::map<int, std::string> Answers(ServerFixture& fixture, const std::set<int>& ids) {
    std::map<int, std::string> answers;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answers.size() < ids.size() && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& body : fixture.output.Bodies())
            for (int id : ids)
                if (body.find("\"id\":" + std::to_string(id) + ",") != std::string::npos &&
                    body.find("\"result\"") != std::string::npos)
                    answers[id] = body;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A handler finishes after its answer went out; the server must not go
    // before it.
    while (fixture.server.PendingRequestCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return answers;
}

TEST(FormattingConcurrencyTest, AnswersFitTheVersionTheyWereComputedOn) {
    ServerFixture fixture;
    fixture.Initialize();
    const std::string uri = "file:///concurrent/format.php";
    fixture.Open(uri, Version(1, false));
    std::set<int> ids;
    for (int k = 2; k <= kVersions; ++k) {
        fixture.Send(Request(100 + k, uri));
        ids.insert(100 + k);
        fixture.ReplaceText(uri, k, Version(k, false));
    }
    std::map<int, std::string> answers = Answers(fixture, ids);
    ASSERT_EQ(answers.size(), ids.size());
    for (const auto& [id, body] : answers) {
        std::vector<Edit> edits = ParseEdits(body);
        ASSERT_FALSE(edits.empty()) << body;
        bool fits = false;
        for (int k = 1; k <= kVersions && !fits; ++k)
            fits = Apply(Version(k, false), edits) == Version(k, true);
        EXPECT_TRUE(fits) << "answer " << id << " fits no version: " << body;
    }
}

} // namespace
