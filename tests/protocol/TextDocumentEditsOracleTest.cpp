// Differential test of incremental edits: random edit scripts, generated and
// applied by the editor's own text-document library, are replayed as
// didOpen/didChange notifications through the method table; after each
// notification the document's text must equal the library's.
#include "OpenDocumentsFixture.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace quorvale::php::lsp::text::testing {
namespace {

struct Expected {
    std::optional<std::u16string> uri;
    std::optional<std::u16string> text;
    static constexpr auto JsonMembers() {
        return std::tuple{lsp::jsonrpc::Member("uri", &Expected::uri), lsp::jsonrpc::Member("text", &Expected::text)};
    }
};

int32_t FirstDifference(const std::u16string& a, const std::u16string& b) {
    std::size_t n = std::min(a.size(), b.size());
    return static_cast<int32_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

const std::u16string& PlainText(const std::shared_ptr<ITextSnap>& snapshot) {
    return std::dynamic_pointer_cast<TextSnap>(snapshot)->Text();
}

TEST_F(DocumentsFixture, IncrementalEditsMatchTheEditorsLibrary) {
    const std::string root = std::string(QV_SOURCE_DIR) + "/tools/node";
    if (!std::filesystem::exists(root + "/node_modules/vscode-languageserver-textdocument"))
        QV_ORACLE_UNAVAILABLE("vscode-languageserver-textdocument is not installed under tools/node");
    for (int seed : {1, 2, 3}) {
        std::string script =
            ::quorvale::testing::ReadCommandOutput("node " + root + "/textdocument-edits.js " + std::to_string(seed) + " 150 30 2>&1");
        ASSERT_NE(script.find("\nE "), std::string::npos) << "node gave: " << script.substr(0, 2000);
        std::istringstream lines(script);
        std::string line;
        std::size_t notifications = 0, compared = 0;
        while (std::getline(lines, line)) {
            ASSERT_GT(line.size(), 2u) << line;
            if (line.starts_with("S ")) {
                events.clear();
                Dispatch(line.substr(2));
                ++notifications;
                continue;
            }
            ASSERT_TRUE(line.starts_with("E ")) << line;
            auto expected = JsonSerializer<GeneratedSerializerOptions>::Deserialize<Expected>(line.substr(2));
            ASSERT_TRUE(expected && expected->uri && expected->text) << line;
            std::shared_ptr<TextDocument> document = documents[ClientUri(*expected->uri)];
            ASSERT_TRUE(document) << line;
            ASSERT_EQ(Text(*expected->uri), quorvale::text::Utf16ToUtf8(*expected->text))
                << "seed " << seed << ", after notification " << notifications << ": " << line;
            // The offset reported as the first that may differ never lies
            // past the first that does.
            ASSERT_EQ(events.size(), 1u) << line;
            const std::u16string& before = PlainText(events[0].before);
            const std::u16string& after = PlainText(events[0].after);
            ASSERT_LE(TextDocument::DetermineFirstChange(events[0].before.get(), events[0].after.get()),
                      FirstDifference(before, after))
                << line;
            ++compared;
        }
        EXPECT_EQ(compared, 150u * 30u) << "seed " << seed;
        // Nothing failed: a failure would have been reported as telemetry.
        EXPECT_TRUE(Bodies().empty()) << Bodies().front();
        documents.Dispose();
    }
}

} // namespace
} // namespace quorvale::php::lsp::text::testing
