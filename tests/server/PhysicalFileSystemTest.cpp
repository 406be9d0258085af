/*
 * Checks path conversion, directory listing and file reading against real files on disk. Tests
 * that need files build a temporary folder, fill it, and pass its paths to the file system as
 * UTF-16. Results are checked through both the returned count and the caller's container, which a
 * failed call must leave unchanged.
 */
#include "server/PhysicalFileSystem.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace fs = std::filesystem;

namespace {

// The name holds only the process id, so tests in one process reuse the same path; removal in the
// destructor lets the next one start empty.
struct TempFolder {
    fs::path root = fs::temp_directory_path() / ("qv-fs-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(root); }
    ~TempFolder() { fs::remove_all(root); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test reads it.
        std::ofstream(root / name, std::ios::binary) << text;
    }
};

TEST(PhysicalFileSystemTest, LocalPaths) {
    std::u16string local;
    EXPECT_TRUE(PhysicalFileSystem::TryGetLocalPath(u"C:\\work\\a.php", local));
    EXPECT_EQ(local, u"C:\\work\\a.php");
    EXPECT_TRUE(PhysicalFileSystem::TryGetLocalPath(u"file:///tmp/a%20b.php", local));
    EXPECT_EQ(local, u"/tmp/a b.php");
    EXPECT_FALSE(PhysicalFileSystem::TryGetLocalPath(u"https://example.org/a.php", local));
}

TEST(PhysicalFileSystemTest, ReadDirectoryListsFilesBeforeFolders) {
    TempFolder temp;
    temp.Write("a.php", "<?php");
    temp.Write("b.txt", "");
    fs::create_directory(temp.root / "sub");
    fs::create_directory(temp.root / "target");
    fs::create_directory_symlink(temp.root / "target", temp.root / "link");
    PhysicalFileSystem files;
    std::vector<FileSystemEntry> entries{FileSystemEntry{u"kept", true}};
    // Two files plus `sub`, `target` and `link` give 5; the entry already present is kept but not
    // counted.
    EXPECT_EQ(files.ReadDirectory(entries, Utf8ToUtf16(temp.root.string())), 5);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].Path, u"kept");
    EXPECT_TRUE(entries[1].IsFile && entries[2].IsFile);
    std::vector<std::u16string> folders;
    for (std::size_t i = 3; i < entries.size(); ++i) {
        EXPECT_FALSE(entries[i].IsFile);
        folders.push_back(entries[i].Path);
    }
    std::sort(folders.begin(), folders.end());
    std::u16string target = Utf8ToUtf16(fs::canonical(temp.root / "target").string());
    // The link resolves to its target folder.
    EXPECT_EQ(std::count(folders.begin(), folders.end(), target), 2);
    EXPECT_EQ(files.ReadDirectory(entries, Utf8ToUtf16((temp.root / "missing").string())), 0);
    EXPECT_EQ(entries.size(), 6u);
}

TEST(PhysicalFileSystemTest, ReadFile) {
    TempFolder temp;
    temp.Write("empty.php", "");
    temp.Write("a.php", "<?php echo 1;");
    PhysicalFileSystem files;
    std::vector<char> buffer{'x', 'y'};
    // -1 marks a missing file, while 0 below is a successful read of an empty one.
    EXPECT_EQ(files.ReadFile(Utf8ToUtf16((temp.root / "missing.php").string()), buffer), -1);
    EXPECT_EQ(buffer.size(), 2u);
    EXPECT_EQ(files.ReadFile(Utf8ToUtf16((temp.root / "a.php").string()), buffer), 13);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "<?php echo 1;");
    EXPECT_EQ(files.ReadFile(u"file://" + Utf8ToUtf16((temp.root / "empty.php").string()), buffer), 0);
    EXPECT_TRUE(buffer.empty());
}

} // namespace
