// The local paths of "file://" addresses against the editor's own URI library
// (npm vscode-uri, `URI.parse(uri).fsPath`): the addresses it writes for Unix
// paths, and addresses written by hand, must give the same path here.
#include "types/PathUtils.h"

#include "support/JsonSerializer.h"
#include "support/JsonWriter.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace quorvale::languageserver::jsonrpc;
using quorvale::php::controlflow::PathUtils;
using quorvale::text::Utf16ToUtf8;

// Paths the editor turns into addresses itself.
const std::u16string kPaths[] = {
    u"/home/u/x.php",
    u"/home/u/my files/a b.php",
    u"/home/u/a#b.php",
    u"/home/u/100%.php",
    u"/home/u/100%25.php",
    u"/home/u/what?.php",
    u"/home/u/#?% &+;=@[]!$'(),~.php",
    u"/home/u/\u00e4\u00f6\u00fc/\u65e5\u672c/\U0001F600.php",
    u"/tmp/a%20b/c.php",
    u"/",
};

struct Address {
    std::u16string uri;
    // What we give where the platforms differ; empty when we agree.
    std::u16string ours;
};

// Addresses as other clients write them.
const Address kAddresses[] = {
    {u"file:///home/u/a b.php", u""},
    {u"file:///home/u/a%20b.php", u""},
    {u"file:///home/u/%C3%A4%e2%82%ac.php", u""},
    {u"file:///home/u/a%23b.php?x=1#frag", u""},
    {u"file:///home/u/a.php#L10", u""},
    {u"file:///home/u/a.php?query", u""},
    {u"file:///home/u/%3Fq.php", u""},
    {u"file:///home/u/\u00e4 \u65e5.php", u""},
    {u"FILE:///home/u/a.php", u""},
    // A host: the editor's library writes a UNC-style "//localhost/..."; this
    // machine's name stands for a local file here.
    {u"file://localhost/home/u/a.php", u"/home/u/a.php"},
    // Windows drives: the editor's library lower-cases the drive letter; we keep it.
    {u"file:///C:/work/a.php", u"C:/work/a.php"},
    {u"file:///c%3A/work/a%20b.php", u""},
    {u"file:///D:/x%20y/z.php", u"D:/x y/z.php"},
};

TEST(PathUtilsOracleTest, TrimFileSchemeAgreesWithTheEditorsLibrary) {
    const std::string module = std::string(QV_SOURCE_DIR) + "/tools/node/node_modules/vscode-uri";
    if (!std::filesystem::exists(module))
        QV_ORACLE_UNAVAILABLE("vscode-uri is not installed under tools/node");

    // Input: [[paths...], [addresses...]]; output: [[[uri, fsPath], ...], [fsPath, ...]].
    std::string input;
    {
        JsonWriter writer(input);
        writer.WriteStartArray();
        writer.WriteStartArray();
        for (const std::u16string& path : kPaths)
            writer.WriteStringValue(path);
        writer.WriteEndArray();
        writer.WriteStartArray();
        for (const Address& address : kAddresses)
            writer.WriteStringValue(address.uri);
        writer.WriteEndArray();
        writer.WriteEndArray();
    }
    const std::string script = "const { URI } = require('" + module + "');\n" + R"(
const [paths, uris] = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const made = paths.map(p => { const u = URI.file(p).toString(); return [u, URI.parse(u).fsPath]; });
process.stdout.write(JSON.stringify([made.map(([u]) => u), made.map(([, f]) => f), uris.map(u => URI.parse(u).fsPath)]));
)";
    std::string output = quorvale::testing::RunNodeScript("path-oracle", script, input);
    auto results =
        JsonSerializer<GeneratedSerializerOptions>::Deserialize<std::vector<std::vector<std::u16string>>>(output);
    ASSERT_TRUE(results) << "node gave: " << output;
    ASSERT_EQ(results->size(), 3u);
    const auto& madeUris = (*results)[0];
    const auto& madePaths = (*results)[1];
    const auto& parsedPaths = (*results)[2];
    ASSERT_EQ(madeUris.size(), std::size(kPaths));
    ASSERT_EQ(parsedPaths.size(), std::size(kAddresses));

    for (std::size_t i = 0; i < madeUris.size(); ++i) {
        EXPECT_EQ(madePaths[i], kPaths[i]) << Utf16ToUtf8(madeUris[i]); // the library round-trips its own
        EXPECT_EQ(Utf16ToUtf8(PathUtils::TrimFileScheme(madeUris[i])), Utf16ToUtf8(madePaths[i]))
            << Utf16ToUtf8(madeUris[i]);
    }
    for (std::size_t i = 0; i < parsedPaths.size(); ++i) {
        const Address& address = kAddresses[i];
        std::u16string ours = PathUtils::TrimFileScheme(address.uri);
        if (address.ours.empty()) {
            EXPECT_EQ(Utf16ToUtf8(ours), Utf16ToUtf8(parsedPaths[i])) << Utf16ToUtf8(address.uri);
        } else {
            EXPECT_EQ(Utf16ToUtf8(ours), Utf16ToUtf8(address.ours)) << Utf16ToUtf8(address.uri);
            EXPECT_NE(ours, parsedPaths[i]) << "no longer a difference: " << Utf16ToUtf8(address.uri);
        }
    }
}

} // namespace
