// The walk of a real package tree against GNU find: the non-empty PHP files
// the walker yields, with the default ignored folders left out, are the files
// `find -L` reaches, each counted once by its canonical path. find counts a
// folder reached through two links twice (mediawiki's "extensions" links into
// "extensions-core"); the walker must not.
#include "ScriptOutput.h"

#include "server/PhysicalFileSystem.h"
#include "server/workspace/FolderEnumerator.h"
#include "services/ExcludeCollection.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/PathUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace fs = std::filesystem;

namespace {

// The length is compared first because the subtraction is unsigned and would wrap around for a
// text shorter than the suffix.
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           quorvale::text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Compares the last part of the path exactly, case included, as find's -name does with the same
// list of names.
bool IsIgnoredName(std::u16string_view path) {
    std::u16string_view name = quorvale::php::controlflow::PathUtils::GetFileName(path);
    for (const std::u16string& ignored : utils::ExcludeCollection::DefaultIgnoredNames())
        if (name == ignored)
            return true;
    return false;
}

// A path that can't be resolved is kept as given, so it still takes part in the comparison instead
// of vanishing from it.
std::string Canonical(const std::string& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? path : canonical.string();
}

// `listed` is never less than the size of `files`; the difference is the number of paths that lead
// to a file already counted.
struct FindResult {
    std::size_t listed = 0;      // with the copies reached through a second link
    std::set<std::string> files; // canonical paths
};

// Folders with an ignored name are pruned, so nothing below them is listed. The folder goes into
// the shell command between single quotes and must not contain one itself.
FindResult RunFind(const std::string& dir) {
    std::string names;
    // Two names a and b give `-name 'a' -o -name 'b'`, which the parentheses in the command hold
    // together as one condition for -prune.
    for (const std::u16string& name : utils::ExcludeCollection::DefaultIgnoredNames())
        names += (names.empty() ? "-name '" : " -o -name '") + Utf16ToUtf8(name) + "'";
    std::string output = quorvale::testing::ReadCommandOutput(
        "find -L '" + dir + "' -type d \\( " + names +
        " \\) -prune -o -type f -size +0 \\( -iname '*.php' -o -iname '*.phtml' \\) -print0 2>/dev/null");
    FindResult result;
    // Paths end with a zero byte because a file name may contain a newline. Each pass takes the
    // text up to the next zero byte, and empty output gives no pass at all.
    for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
        ++result.listed;
        result.files.insert(Canonical(output.substr(start, end - start)));
    }
    return result;
}

// What find reached, after comparing it with the walk.
FindResult CompareWithFind(const std::string& dir) {
    FindResult expected = RunFind(dir);
    // Two empty sets would be equal, so a find that failed or found nothing has to be reported
    // separately.
    EXPECT_FALSE(expected.files.empty()) << "find printed nothing for " << dir;

    PhysicalFileSystem fileSystem;
    FolderEnumerator::Hooks hooks;
    // The same names that find prunes, otherwise the two sides would walk different trees.
    hooks.IsIgnoredFileName = IsIgnoredName;
    std::vector<std::string> errors;
    hooks.LogError = [&](std::u16string_view line) { errors.push_back(Utf16ToUtf8(line)); };
    FolderEnumerator enumerator(fileSystem, hooks);
    std::size_t yielded = 0;
    std::map<std::string, int> reached; // canonical path → times yielded
    FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
    enumerator.EnumerateFilesInFolder(
        Utf8ToUtf16(dir),
        [&](std::u16string_view file) {
            // This and the size check repeat find's own conditions, since the walker yields other
            // files too. On failure file_size returns a huge value rather than zero, so the error
            // code is tested as well.
            if (!EndsWithIgnoreCase(file, u".php") && !EndsWithIgnoreCase(file, u".phtml"))
                return;
            std::error_code error;
            std::string path = Utf16ToUtf8(file);
            if (fs::file_size(path, error) == 0 || error)
                return;
            ++yielded;
            // Two links to one file share a canonical path, so a second visit raises this count
            // instead of adding an entry.
            ++reached[Canonical(path)];
        },
        false, *visited);

    std::set<std::string> actual;
    std::vector<std::string> twice;
    for (const auto& [path, times] : reached) {
        actual.insert(path);
        if (times > 1)
            twice.push_back(path);
    }
    std::cout << dir << ": walker " << yielded << " files in " << visited->Count() << " folders; find -L "
              << expected.listed << " listed, " << expected.files.size() << " distinct\n";
    // The message after a gtest check is evaluated only when the check fails, so front() is not
    // called on an empty vector here or below.
    EXPECT_TRUE(twice.empty()) << twice.size() << " files yielded more than once, e.g. " << twice.front();
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> missing, extra;
    // set_difference needs both ranges sorted in the same order, which iterating a std::set
    // provides.
    std::set_difference(expected.files.begin(), expected.files.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.files.begin(), expected.files.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " files only find reaches, e.g. " << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " files only the walker reaches, e.g. " << extra.front();
    // The caller gets find's result, not the walker's, to look at how many copies the links
    // produced.
    return expected;
}

// These tests read whatever packages the machine has, so they are skipped, not failed, where the
// folder is absent.
TEST(FolderEnumeratorOracleTest, PhpLibraries) {
    if (!fs::is_directory("/usr/share/php")) {
        GTEST_SKIP() << "not installed";
    }
    CompareWithFind("/usr/share/php");
}

TEST(FolderEnumeratorOracleTest, WordPress) {
    if (!fs::is_directory("/usr/share/wordpress")) {
        GTEST_SKIP() << "not installed";
    }
    CompareWithFind("/usr/share/wordpress");
}

TEST(FolderEnumeratorOracleTest, MediaWikiExtensionsAreCountedOnce) {
    if (!fs::is_directory("/usr/share/mediawiki")) {
        GTEST_SKIP() << "not installed";
    }
    FindResult found = CompareWithFind("/usr/share/mediawiki");
    // find -L lists the extensions twice, under extensions-core and through
    // the links of "extensions"; the walk above yielded each file once.
    if (fs::is_directory("/usr/share/mediawiki/extensions-core")) {
        // One file listed under two paths adds 2 to `listed` and 1 to `files`. Without such a copy
        // the test would not show that the walker avoids counting twice.
        EXPECT_GT(found.listed, found.files.size());
    }
}

} // namespace
