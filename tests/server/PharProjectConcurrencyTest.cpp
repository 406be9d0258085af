// An archive's entries are parsed on the shared pool while the manual
// selection the archive sees changes and lookups read through its references.
#include "ManualBooksSupport.h"
#include "PharArchiveBuilder.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "project/phar/PharFile.h"
#include "server/manual/PhpManualCollection.h"
#include "server/phar/PharProject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

using namespace quorvale::php::languageserver;

// The lookups and selection changes have no fixed order, so what matters here is that the run ends
// with every entry in place, not what a single lookup returns.
TEST(PharProjectConcurrency, EntriesParseWhileTheSelectionChanges) {
    quorvale::php::library::LibraryNodesProvider provider(&quorvale::php::languageserver::testing::ReadTinyBooks);
    quorvale::php::library::PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-phar-concurrency");
    PhpManualCollection manual(provider, cache);
    // The selection is filled before the threads start, so the first change made by the selector
    // already replaces something.
    manual.SetStubs({u"tiny"}, false);
    std::vector<quorvale::testing::PharArchiveEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back({"src/F" + std::to_string(i) + ".php",
                           "<?php\nfunction f" + std::to_string(i) + "() { return tiny_len(); }\n"});
    std::string bytes = quorvale::testing::BuildPharArchive("<?php __HALT_COMPILER(); ?>\r\n", entries);
    auto file = quorvale::phar::PharFile::OpenPharFile(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), u"/ws/many.phar");

    std::atomic<bool> done{false};
    // Round 0 selects "other", round 1 "tiny", and so on. Each call names a different selection
    // than the one before it, which matters because repeating the same names without force would
    // rebuild nothing.
    std::jthread selector([&] {
        for (int i = 0; !done.load(std::memory_order_acquire); ++i)
            manual.SetStubs({i % 2 ? u"tiny" : u"other"}, false);
    });
    auto project = PharProject::Create(file, std::chrono::system_clock::now(), manual);
    using quorvale::php::syntax::QualifiedName;
    // The result is dropped on purpose: tiny_len is found or not depending on which selection is
    // current at that moment.
    std::jthread reader([&] {
        for (int i = 0; i < 200; ++i)
            (void)project->Tables()->GetFunction(QualifiedName::Parse(u"tiny_len", true));
    });
    // The reader is joined first so that the selection keeps changing while lookups run. The flag
    // must be set before the selector is joined, since its loop has no other end.
    reader.join();
    done.store(true, std::memory_order_release);
    selector.join();
    // The stub and every entry.
    EXPECT_EQ(project->Files().size(), 201u);
    EXPECT_EQ(project->GetPharEntryContent(u"src/F7.php"), u"<?php\nfunction f7() { return tiny_len(); }\n");
    project->Dispose();
}
