// Round trips of local paths through the editor's own URI library
// (npm vscode-uri): our URI of a path must parse back to that path there,
// and the editor's URI of a path must decode to that path here.
#include "support/ClientUri.h"
#include "support/JsonReader.h"
#include "support/JsonSerializer.h"
#include "support/JsonWriter.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quorvale::languageserver::jsonrpc;
using quorvale::languageserver::textdocument::ClientUri;

namespace {

struct Row {
    std::u16string path;
    // Where the platforms differ (Windows-style paths on Linux): what each
    // side gives back instead of the path; empty when the path round-trips.
    std::u16string editorPathOfOurs;
    std::u16string ourPathOfEditors;
};

const Row kRows[] = {
    {u"/home/u/x.php", u"", u""},
    {u"/home/u/my files/a b.php", u"", u""},
    {u"/home/u/a#b.php", u"", u""},
    {u"/home/u/100%.php", u"", u""},
    {u"/home/u/100%25.php", u"", u""},
    {u"/home/u/what?.php", u"", u""},
    {u"/home/u/#?% &+;=@[]!$'(),~.php", u"", u""},
    {u"/home/u/\u00e4\u00f6\u00fc/\u65e5\u672c/\U0001F600.php", u"", u""},
    {u"/tmp/a%20b/c.php", u"", u""},
    {u"/C:/not-a-drive-on-linux.php", u"c:/not-a-drive-on-linux.php", u"c:/not-a-drive-on-linux.php"},
    // Windows-style paths: on Linux the editor's library keeps backslashes and
    // lower-cases the drive letter.
    {u"C:\\src\\a b.php", u"c:/src/a b.php", u"c:\\src\\a b.php"},
    {u"C:/src/x.php", u"c:/src/x.php", u"c:/src/x.php"},
};

TEST(ClientUriOracleTest, PathsRoundTripWithTheEditorsLibrary) {
    const std::string module = std::string(QV_SOURCE_DIR) + "/tools/node/node_modules/vscode-uri";
    if (!std::filesystem::exists(module))
        QV_ORACLE_UNAVAILABLE("vscode-uri is not installed under tools/node");

    // Input: [[path, our uri of it], ...]; output: [[editor's uri of path,
    // editor's path of our uri], ...].
    std::string input;
    {
        JsonWriter writer(input);
        writer.WriteStartArray();
        for (const Row& row : kRows) {
            writer.WriteStartArray();
            writer.WriteStringValue(row.path);
            writer.WriteStringValue(ClientUri::FromLocalPath(row.path).ToUriString());
            writer.WriteEndArray();
        }
        writer.WriteEndArray();
    }
    const std::string script = "const { URI } = require(" + std::string("'") + module + "');\n" + R"(
const rows = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
process.stdout.write(JSON.stringify(rows.map(([path, ours]) => [URI.file(path).toString(), URI.parse(ours).fsPath])));
)";
    std::string output = quorvale::testing::RunNodeScript("uri-oracle", script, input);
    auto results =
        JsonSerializer<GeneratedSerializerOptions>::Deserialize<std::vector<std::vector<std::u16string>>>(output);
    ASSERT_TRUE(results) << "node gave: " << output;
    ASSERT_EQ(results->size(), std::size(kRows));

    for (std::size_t i = 0; i < results->size(); ++i) {
        const Row& row = kRows[i];
        const auto& result = (*results)[i];
        ASSERT_EQ(result.size(), 2u);
        std::string label = quorvale::text::Utf16ToUtf8(row.path);
        EXPECT_EQ(result[1], row.editorPathOfOurs.empty() ? row.path : row.editorPathOfOurs) << label;
        std::u16string ourPath;
        EXPECT_TRUE(ClientUri(result[0]).TryGetLocalPath(ourPath)) << label;
        EXPECT_EQ(ourPath, row.ourPathOfEditors.empty() ? row.path : row.ourPathOfEditors)
            << label << " from " << quorvale::text::Utf16ToUtf8(result[0]);
    }
}

} // namespace
