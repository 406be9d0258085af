// Every embedded book read with the stub read options and written with the stub writer reads
// back equal, and PHP's json_decode sees the same document in both texts (members whose value is
// the default of its kind aside, since the writer leaves them out).
#include "library/manual/ManualProvider.h"
#include "library/manual/model/ContentJsonContext.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "text/Utf.h"

#include "../project/TempFolder.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quorvale::php::library;
using namespace quorvale::php::manual;
using quorvale::text::Utf16ToUtf8;

using quorvale::testing::ReadCommandOutput;

TEST(StubBooksOracleTest, BooksRoundTripThroughTheStubWriter) {
    if (ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null") != "8")
        QV_ORACLE_UNAVAILABLE("php 8 is not installed");
    quorvale::testing::TempFolder temp;
    std::ofstream list(temp / "pairs.txt");
    int books = 0;
    for (const std::u16string& name : ManualProvider::GetBookNames()) {
        std::string book = ManualProvider::GetManualJsonStream(name)->ReadToEnd();
        auto strict = model::ContentJsonContext::Default().Read(book);
        auto content = LibraryNodeContentContext::ReadContent(book);
        ASSERT_TRUE(content) << Utf16ToUtf8(name);
        EXPECT_EQ(content, strict) << Utf16ToUtf8(name); // the lenient read of a plain book is the same
        std::string written = LibraryNodeContentContext::Write(*content);
        EXPECT_EQ(LibraryNodeContentContext::ReadContent(written), content) << Utf16ToUtf8(name);
        EXPECT_EQ(LibraryNodeContentContext::Write(*LibraryNodeContentContext::ReadContent(written)), written);
        std::string file = Utf16ToUtf8(name);
        temp.Write(file + ".book.json", book);
        temp.Write(file + ".written.json", written);
        list << file << '\t' << (temp / (file + ".book.json")).string() << '\t'
             << (temp / (file + ".written.json")).string() << '\n';
        ++books;
    }
    // A pair that differs, so that a script that finds everything the same cannot pass.
    temp.Write("check.a.json", R"({"f":[{"n":"a","r":false}]})");
    temp.Write("check.b.json", R"({"f":[{"n":"b"}]})");
    list << "self-check\t" << (temp / "check.a.json").string() << '\t' << (temp / "check.b.json").string() << '\n';
    list.close();
    EXPECT_GT(books, 100);
    std::string out =
        ReadCommandOutput("php -d memory_limit=2G " + std::string(QV_SOURCE_DIR) +
                          "/tests/library/StubBooksOracle.php " + (temp / "pairs.txt").string() + " 2>&1");
    int same = 0, differs = 0;
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        std::string line = out.substr(start, end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        if (line.rfind("same ", 0) == 0)
            ++same;
        else if (line.rfind("differs self-check /{}/f/0/{}/n ", 0) == 0)
            ++differs;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(same, books);
    EXPECT_EQ(differs, 1);
}
