// The TODO markers against PHP's own tokenizer: over 200 corpus files that
// mention "todo", the markers `tools/oracles/todo_markers.php` finds in the
// comments `token_get_all` gives are the ones found here, on the same lines,
// with the same tags and the same first line of content.
#include "services/ToDoProvider.h"

#include "../CorpusFiles.h"
#include "text/LineBreaks.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

// Binary mode keeps line endings as they are, so positions and lines match the file. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// "path \t line \t tag \t first line of the content" per marker.
std::multiset<std::string> Ours(const std::string& path) {
    const std::u16string text = Utf8ToUtf16(Read(path));
    std::vector<ToDoEntry> entries;
    ToDoProvider::CollectToDoLocations(text, quorvale::php::syntax::LanguageFeatures::PhpLevel84, entries);
    const auto lines = quorvale::php::syntax::LineBreaks::Create(text);
    std::multiset<std::string> rows;
    for (const ToDoEntry& entry : entries) {
        // Lines count from 0 here, and the row adds 1 to agree with PHP's numbering.
        int32_t line = 0;
        lines->TryGetLineAtPosition(entry.TagSpan.Start(), line);
        std::u16string content = entry.Content;
        // Without a line break the search gives npos, and substr then keeps the whole content.
        content = content.substr(0, content.find_first_of(u"\r\n"));
        rows.insert(path + "\t" + std::to_string(line + 1) + "\t" + Utf16ToUtf8(entry.Tag) + "\t" +
                    Utf16ToUtf8(quorvale::text::TrimWhiteSpace(content)));
    }
    return rows;
}

TEST(ToDoOracleTest, MarkersAgreeWithPhpsTokenizer) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "php is not installed";
    std::vector<std::string> mentioning;
    for (const std::string& file : quorvale::testing::CorpusFiles()) {
        const std::string text = Read(file);
        if (quorvale::text::ContainsIgnoreAsciiCase(Utf8ToUtf16(text), u"todo"))
            mentioning.push_back(file);
    }
    ASSERT_GE(mentioning.size(), 200u);
    std::vector<std::string> sample;
    // Spreads the picks evenly over the list: of 1000 files it takes numbers 0, 5, 10 and so on up
    // to 995. The check for at least 200 files makes sure that no file is taken twice.
    for (std::size_t i = 0; i < 200; ++i)
        sample.push_back(mentioning[i * mentioning.size() / 200]);

    const std::string list = ::testing::TempDir() + "todo-files.txt";
    {
        // The stream lives in its own block, so the list is flushed and closed before PHP reads
        // it.
        std::ofstream out(list);
        for (const std::string& file : sample)
            out << file << "\n";
    }
    // QV_SOURCE_DIR must be a string literal, since it is joined to its neighbours at compile
    // time. The quotes keep a space in the temporary path from splitting it in the shell.
    const std::string command = "php " QV_SOURCE_DIR "/tools/oracles/todo_markers.php < '" + list + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until the end of the output before closing the pipe, so PHP is not stopped by a full
    // pipe while it still writes.
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    ASSERT_EQ(::pclose(pipe), 0) << output;
    std::multiset<std::string> theirs;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        theirs.insert(line);

    std::multiset<std::string> ours;
    // Merging into a multiset keeps equal rows, so two identical markers on one line count as two.
    for (const std::string& file : sample)
        ours.merge(Ours(file));
    std::vector<std::string> onlyOurs, onlyTheirs;
    // Both sets iterate in sorted order, as set_difference requires. It also respects counts: a
    // row found twice here and once by PHP is reported once.
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
    std::string shown;
    for (const std::string& row : onlyOurs)
        shown += "ours only: " + row + "\n";
    for (const std::string& row : onlyTheirs)
        shown += "PHP only: " + row + "\n";
    EXPECT_TRUE(shown.empty()) << shown;
    // Two empty results would agree as well, so the comparison means something only with enough
    // markers.
    EXPECT_GE(theirs.size(), 100u) << "the sample should hold many markers";
    std::cout << sample.size() << " files, " << theirs.size() << " markers by PHP, " << ours.size() << " here\n";
}

} // namespace
} // namespace quorvale::languageserver::services
