// Compares the hand-written inline-tag and web-address matchers of the doc
// text parser with preg_match_all over the same two patterns (flags "iu"), on
// every distinct doc comment of the corpus and on a table of hard cases.
#include "OracleAvailability.h"
#include "OracleRecords.h"
#include "phpdoc/DocBlockTextParser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

// A span of UTF-16 units as UTF-8 "start length".
std::string Bytes(const std::u16string& text, Span span) {
    // Spans count UTF-16 units while preg offsets count bytes, so the text before the span is
    // re-encoded and its size taken as the start. After "aé", unit 2 becomes byte 3.
    const auto start = Utf16ToUtf8(std::u16string_view(text).substr(0, span.Start())).size();
    const auto length = Utf16ToUtf8(std::u16string_view(text).substr(span.Start(), span.Length())).size();
    return std::to_string(start) + "\t" + std::to_string(length);
}

// The result is compared with a PHP record as one whole string, so the line order (header, inline
// tags, then addresses), the tabs and the final line break all count.
std::string Ours(const std::u16string& text) {
    std::string out = "T\n";
    for (const auto& m : DocBlockTextParser::MatchInlineTags(text))
        out += "I\t" + Bytes(text, m.Whole) + "\t" + Bytes(text, m.Name) + "\t" + Bytes(text, m.Target) + "\t" +
               Bytes(text, m.Description) + "\n";
    for (Span m : DocBlockTextParser::MatchUrls(text))
        out += "U\t" + Bytes(text, m) + "\n";
    return out;
}

TEST(DocTextOracleTest, MatchesAgreeWithPcre) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::vector<std::string> texts = {
        "{@link Foo::bar() the method}",
        "{@see Foo}",
        "{@SEE  'Foo'  x }",
        "{@LINK\u00a0x}",
        "{@link\u180ex y}",
        "{@\u017fee x}",
        "{@lin\u212a x}",
        "{@link x",
        "{@link x {@see y}",
        "{@link}",
        "{@link  }",
        "{@link 'x' 'y'}",
        "{@link \"x\"}",
        "{@link x\"y z}",
        "a {@link x}{@see y} b",
        "http://a",
        "HTTPS://Example.COM/a/b?c=d&e#f.",
        "http://a-.b_c.-d:0-90-9:/x",
        "http://a\u00e9b/c",
        "http://\u00e9",
        "https://x.y/\u212a\u017f",
        "ahttp://x http:/x http://-x",
        "see http://a.b.c... and https://d.e/f,g'h\\i+j&k%l$m#n_o!",
        "http://\xf0\x9d\x90\x80x http://a\xf0\x9d\x90\x80"
        "b",
    };
    const std::string dir = QV_BINARY_DIR "/phpdoc_text";
    std::filesystem::create_directories(dir);
    // The corpus texts: the doc comments the comment oracle collected, when it ran.
    {
        // If the file does not exist the stream starts out failed, the loop runs zero times, and
        // the small count sends the test to the collector below.
        std::ifstream comments(QV_BINARY_DIR "/phpdoc_comments/comments.txt", std::ios::binary);
        std::string line;
        while (std::getline(comments, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                texts.push_back(quorvale::testing::UnescapeField(std::string_view(line).substr(tab + 1)));
        }
    }
    // The hard cases count towards the 1000. Texts already loaded stay and collected ones are
    // appended, so a text may occur twice; pairing by index still holds.
    if (texts.size() < 1000) {
        const std::string collect = "php " QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_comments.php collect " + dir +
                                    " 1000000 /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
        ASSERT_EQ(std::system(collect.c_str()), 0) << collect;
        std::ifstream comments(dir + "/comments.txt", std::ios::binary);
        std::string line;
        while (std::getline(comments, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                texts.push_back(quorvale::testing::UnescapeField(std::string_view(line).substr(tab + 1)));
        }
    }
    {
        // The inner scope closes the stream, and so flushes it, before PHP opens the file.
        // Escaping keeps a multi-line comment on one line.
        std::ofstream in(dir + "/texts.txt", std::ios::binary);
        for (const auto& t : texts)
            in << quorvale::testing::EscapeField(t) << "\n";
    }
    const std::string command =
        "php " QV_SOURCE_DIR "/tests/phpdoc/oracle/doc_text_matches.php " + dir + "/texts.txt " + dir + "/pcre.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream pcre(dir + "/pcre.txt", std::ios::binary);
    std::string line, record;
    std::vector<std::string> records;
    while (std::getline(pcre, line)) {
        // A "T" line closes the previous record, so the last record has no successor to close it
        // and is pushed after the loop.
        if (line == "T" && !record.empty()) {
            records.push_back(record);
            record.clear();
        }
        record += line + "\n";
    }
    if (!record.empty())
        records.push_back(record);
    // Texts and records are paired by index alone; a lost or extra record would shift every later
    // comparison or run past the end.
    ASSERT_EQ(records.size(), texts.size());
    size_t differences = 0, matches = 0;
    std::string examples;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto ours = Ours(Utf8ToUtf16(texts[i]));
        ASSERT_EQ(records[i].find("E\n"), std::string::npos) << "PCRE gave up on: " << texts[i];
        // The header line is not a match: "T\nI...\nU...\n" has three line breaks and counts as
        // two matches.
        matches += std::count(ours.begin(), ours.end(), '\n') - 1;
        if (ours != records[i]) {
            // Every difference is counted, but only the first ten are printed, with each text cut
            // to 300 bytes.
            if (++differences <= 10)
                examples += "text: " + texts[i].substr(0, 300) + "\nours:\n" + ours + "pcre:\n" + records[i] + "\n";
        }
    }
    std::printf("%zu texts, %zu matches\n", texts.size(), matches);
    EXPECT_EQ(differences, 0u) << examples;
}

} // namespace
