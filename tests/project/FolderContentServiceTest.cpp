#include "TempFolder.h"

#include "project/filesystem/EncodingDetector.h"
#include "project/nodes/FolderContentService.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace quorvale::php::nodes::project;
using namespace quorvale::utils::filesystem;
using quorvale::testing::TempFolder;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
using namespace std::chrono_literals;

namespace {

std::vector<std::u16string> All(FileSequence files) {
    return {files.begin(), files.end()};
}

std::vector<std::string> Relative(const TempFolder& dir, const std::vector<std::u16string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(Utf16ToUtf8(p).substr(dir.Path().string().size() + 1));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(FolderContentService, WalkSkipsExcludedFoldersAndSurvivesLinks) {
    TempFolder dir;
    for (const char* f : {"a.php", "src/b.php", "src/c.txt", ".Git/x.php", ".VSCode/y.php", ".github/w.php", "$t/t.php",
                          "$TFStore/s.php", "src/.git/z.php"})
        dir.Write(f, "<?php");
    std::filesystem::create_directory_symlink(dir.Path(), dir / "src/loop");
    std::filesystem::create_directory_symlink("/", dir / "src/disk");
    std::filesystem::create_directory_symlink(dir / "src", dir / "again");
    TempFolder outside;
    outside.Write("lib/o.php", "<?php");
    std::filesystem::create_directory_symlink(outside / "lib", dir / "linked");

    FolderContentService service(Utf8ToUtf16(dir.Path().string()), false);
    std::vector<std::string> expected = {"$t/t.php", ".github/w.php", "a.php", "src/b.php"};
    std::vector<std::string> viaPhp = Relative(dir, All(service.EnumerateFiles(u"php")));
    // The linked folder outside is followed once, under its target's path.
    std::vector<std::u16string> all = All(service.EnumerateFiles(u".php"));
    EXPECT_EQ(std::count(all.begin(), all.end(), Utf8ToUtf16((outside / "lib/o.php").string())), 1);
    all.erase(std::remove(all.begin(), all.end(), Utf8ToUtf16((outside / "lib/o.php").string())), all.end());
    EXPECT_EQ(Relative(dir, all), expected);
    EXPECT_EQ(viaPhp.size(), expected.size() + 1);

    // The callback form takes the pattern as given.
    std::vector<std::u16string> exact;
    service.EnumerateFiles([&](const std::u16string& p) { exact.push_back(p); }, std::nullopt, u"php", nullptr, {});
    EXPECT_TRUE(exact.empty());
    std::vector<std::u16string> inSrc;
    service.EnumerateFiles([&](const std::u16string& p) { inSrc.push_back(p); }, Utf8ToUtf16((dir / "src").string()),
                           u".php", [](const std::u16string& p) { return p.find(u"b.") != std::u16string::npos; }, {});
    EXPECT_EQ(Relative(dir, inSrc), std::vector<std::string>{"src/b.php"});
    std::vector<std::u16string> outsideStart;
    service.EnumerateFiles([&](const std::u16string& p) { outsideStart.push_back(p); },
                           Utf8ToUtf16(outside.Path().string()), u"*", nullptr, {});
    EXPECT_TRUE(outsideStart.empty());
    std::stop_source stop;
    stop.request_stop();
    std::vector<std::u16string> cancelled;
    service.EnumerateFiles([&](const std::u16string& p) { cancelled.push_back(p); }, std::nullopt, u"*", nullptr,
                           stop.get_token());
    EXPECT_TRUE(cancelled.empty());
}

TEST(FolderContentService, IncludedNamesAndArguments) {
    EXPECT_FALSE(FolderContentService::IsIncludedFolder(u"/r/.Git"));
    EXPECT_FALSE(FolderContentService::IsIncludedFolder(u"C:\\r\\.vs"));
    EXPECT_FALSE(FolderContentService::IsIncludedFolder(u"/r/"));
    EXPECT_TRUE(FolderContentService::IsIncludedFolder(u"/r/.gitx"));
    FolderContentService service(u"/root", false);
    EXPECT_TRUE(service.IsIncludedFile(u"/root/a.php"));
    EXPECT_FALSE(service.IsIncludedFile(u"/root/.git/a.php"));
    EXPECT_TRUE(service.IsIncludedFile(u"/root/src/.git/a.php"));
    EXPECT_FALSE(service.IsIncludedFile(u"/root"));
    EXPECT_EQ(service.EnsureFsWatcher(), nullptr);
    try {
        FolderContentService(u"", true);
        FAIL();
    } catch (const quorvale::ArgumentException& ex) {
        EXPECT_EQ(ex.ParamName(), "path");
        EXPECT_EQ(ex.Message(), "Cannot be empty.");
    }
}

TEST(FolderContentService, WatcherRaisesFilteredEvents) {
    TempFolder dir;
    dir.Write("src/a.php", "1");
    dir.Write(".git/HEAD", "x");
    FolderContentService service(Utf8ToUtf16(dir.Path().string()), true);
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> seen;
    service._file_event().Add([&](FolderContentService&, const FolderContentChangedEventArgs& e) {
        std::lock_guard lock(mutex);
        seen.push_back(std::to_string(e.ChangeKind) + " " +
                       Utf16ToUtf8(e.FullPath).substr(dir.Path().string().size() + 1));
        cv.notify_all();
    });
    service._file_event().Add([](FolderContentService&, const FolderContentChangedEventArgs&) {
        throw std::runtime_error("a failing handler is dropped");
    });
    auto waitFor = [&](const std::string& line) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 5s, [&] { return std::find(seen.begin(), seen.end(), line) != seen.end(); });
    };
    auto watcher = service.EnsureFsWatcher();
    ASSERT_TRUE(watcher);
    EXPECT_EQ(service.EnsureFsWatcher(), watcher);
    watcher.reset();
    dir.Write(".git/index", "y");
    dir.Write("src/.git/inner", "z");
    EXPECT_TRUE(waitFor("0 src/.git/inner"));
    std::filesystem::rename(dir / "src/a.php", dir / "src/b.php");
    EXPECT_TRUE(waitFor("2 src/a.php"));
    EXPECT_TRUE(waitFor("0 src/b.php"));
    {
        std::lock_guard lock(mutex);
        auto del = std::find(seen.begin(), seen.end(), "2 src/a.php");
        auto add = std::find(seen.begin(), seen.end(), "0 src/b.php");
        EXPECT_LT(del, add);
        for (const std::string& line : seen)
            EXPECT_EQ(line.find(".git/index"), std::string::npos) << line;
    }
    service.Dispose();
    EXPECT_EQ(service.EnsureFsWatcher(), nullptr);
}

TEST(EncodingDetector, Table) {
    auto win1252 = Encoding::GetEncoding(1252);
    ASSERT_TRUE(win1252);
    auto shiftJis = Encoding::GetEncoding(932);
    ASSERT_TRUE(shiftJis);
    EXPECT_EQ(Encoding::GetEncoding(28591)->Name(), "iso-8859-1");
    EXPECT_EQ(Encoding::GetEncoding(65001)->CodePage(), 65001);
    struct Case {
        std::string bytes;
        const Encoding* fallback;
        int codePage;
        std::u16string text;
    };
    const Case cases[] = {
        {"", nullptr, 65001, u""},
        {"\xEF\xBB\xBFh\xC3\xA9", nullptr, 65001, u"h\u00e9"},
        {std::string("\xFF\xFE\x00\x00h\x00\x00\x00", 8), nullptr, 12000, u"h"},
        {std::string("\xFF\xFEh\x00", 4), nullptr, 1200, u"h"},
        {std::string("\xFE\xFF\x00h", 4), nullptr, 1201, u"h"},
        {std::string("\x00\x00\xFE\xFF\x00\x00\x00h", 8), nullptr, 12001, u"h"},
        {"\xE2\x80\x8B\xEF\xBB\xBFx", nullptr, 65001, u"x"}, // leading U+200B and U+FEFF dropped
        {"caf\xE9", nullptr, 65001, u"caf\uFFFD"},
        {"caf\xE9", win1252.get(), 1252, u"caf\u00e9"},
        {"caf\xE9", &Encoding::UTF8(), 65001, u"caf\uFFFD"},
        {"h\xC3\xA9", win1252.get(), 65001, u"h\u00e9"},
        // A byte sequence the fallback cannot decode falls through to UTF-8.
        {"a\x81\x20", shiftJis.get(), 65001, u"a\uFFFD "},
    };
    for (const Case& c : cases) {
        std::optional<std::u16string> text;
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        const Encoding* e = EncodingDetector::Instance().GetTextEncoding(bytes, text, c.fallback);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->CodePage(), c.codePage) << c.bytes;
        EXPECT_EQ(*text, c.text) << c.bytes;
    }
}
