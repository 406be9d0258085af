// The vendor tree of Debian's MediaWiki indexed as a workspace's composer
// packages, against composer's own class map (read by PHP): every mapped
// class of a package is found through the project's view while the packages
// are live and after they were stored and merged; a second start loads them
// all from the cache; two runs from sources write the same stubs.
#include "ComposerPackagesSupport.h"
#include "OracleAvailability.h"
#include "TempFolder.h"

#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPackageProject.h"
#include "types/PathUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

using namespace quorvale::php;
using namespace std::chrono_literals;
using nodes::project::ComposerReferencesSetup;
using nodes::project::testing::Indexing;
using nodes::project::testing::U16;
namespace fs = std::filesystem;

namespace {

const fs::path Root = "/usr/share/mediawiki";

/// Composer's class map: class name to file, as PHP reads it.
std::vector<std::pair<std::string, std::string>> ClassMap() {
    std::vector<std::pair<std::string, std::string>> map;
    // The shell's single quotes keep `$c` and `$f` for PHP. Each entry becomes one line, name,
    // tab, path. `realpath` resolves links so that paths compare with the package folders, and a
    // path it cannot resolve is printed as it stands.
    const std::string command = "php -r 'foreach (require \"" +
                                (Root / "vendor/composer/autoload_classmap.php").string() +
                                "\" as $c => $f) echo $c, \"\\t\", realpath($f) ?: $f, \"\\n\";' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return map;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    ::pclose(pipe);
    std::size_t start = 0;
    // Only text that ends in a newline is taken as a line, which holds for each entry echoed
    // above. Anything without a tab, such as a message from PHP, is skipped.
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = output.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            map.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return map;
}

// Maps each file's path relative to the cache folder to its bytes, so that the contents of two
// runs can be compared. A folder that does not exist sets the error code and gives an empty map.
std::map<std::string, std::string> StubFiles(const fs::path& cache) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        files[it->path().lexically_relative(cache).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class ComposerPackagesMediawikiOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Root / "vendor/composer/installed.json"))
            QV_ORACLE_UNAVAILABLE("no MediaWiki vendor tree");
        timings_.emplace(cache_.Path());
    }
    void TearDown() override { timings_.reset(); }

    /// The mapped classes whose file lies in one of the packages.
    std::vector<std::string> PackageClasses(const Indexing& indexing) const {
        // Reads the packages from the live node, so it has to be called before they are stored and
        // merged; after that the list is empty and no class would match.
        std::vector<std::u16string> folders;
        for (const auto& package : indexing.references->AllNodeReferences().at(0)->Packages())
            folders.push_back(package->FullPath());
        std::vector<std::string> classes;
        for (const auto& [name, file] : ClassMap()) {
            std::u16string relative;
            for (const std::u16string& folder : folders) {
                if (controlflow::PathUtils::IsSubPath(folder, U16(file), relative,
                                                      quorvale::text::StringComparison::Ordinal)) {
                    classes.push_back(name);
                    // One match is enough: a file inside nested package folders would otherwise
                    // list its class twice.
                    break;
                }
            }
        }
        return classes;
    }

    // Returns the names and not a count, so that a failed comparison with the empty list prints
    // the classes that were not found.
    std::vector<std::string> Missing(const Indexing& indexing, const std::vector<std::string>& classes) const {
        std::vector<std::string> missing;
        for (const std::string& name : classes)
            if (!indexing.Finds(U16(name)))
                missing.push_back(name);
        return missing;
    }

    // Declared before `timings_`, so the folder outlives the settings that point to it.
    quorvale::testing::TempFolder cache_;
    std::optional<nodes::project::testing::ShortTimings> timings_;
};

} // namespace

TEST_F(ComposerPackagesMediawikiOracleTest, IndexesCachesAndReloadsEveryPackage) {
    std::vector<std::string> classes;
    std::size_t packages = 0;
    {
        // Parsed and live: the settle wait holds the packages until the test lets them go.
        ComposerReferencesSetup::SetSettle(600s);
        Indexing indexing(Root);
        // The count and the class list are kept in outer variables because later blocks compare
        // against them when the packages are no longer in the node.
        packages = indexing.references->AllNodeReferences().at(0)->Packages().size();
        EXPECT_EQ(packages, 67u);
        classes = PackageClasses(indexing);
        EXPECT_GT(classes.size(), 1600u);
        // This task finishes once the packages are indexed, while the job itself is still held by
        // the settle wait. `Wait()` would sit through that wait and miss the live state.
        auto indexed = indexing.project->ComposerNodesIndexingTask();
        ASSERT_EQ(indexed.wait_for(600s), std::future_status::ready);
        EXPECT_TRUE(indexed.get());
        std::size_t files = 0;
        for (const auto& package : indexing.references->AllNodeReferences().at(0)->Packages())
            files += package->Folder() ? package->Folder()->NodeCount() : 0;
        EXPECT_GT(files, 1500u);
        EXPECT_EQ(Missing(indexing, classes), std::vector<std::string>{}) << "live";

        // Shortens the wait the job is already in, so it goes on to store and merge the packages.
        ComposerReferencesSetup::SetSettle(0ms);
        indexing.Wait();
        // One stub file per package; the node then has let go of all of them, and the same classes
        // must be answered by the merged library.
        EXPECT_EQ(StubFiles(cache_.Path()).size(), packages);
        EXPECT_TRUE(indexing.references->AllNodeReferences().at(0)->Packages().empty());
        EXPECT_EQ(Missing(indexing, classes), std::vector<std::string>{}) << "merged";
        EXPECT_FALSE(indexing.Log().Has("E ")) << indexing.Log().Lines().back();
    }
    // Read into memory now, since the cache folder is deleted before the second run from sources.
    const auto firstStubs = StubFiles(cache_.Path());

    {
        // The cache is full at this point, so all 67 packages should load from it without one
        // being parsed or stored again.
        Indexing indexing(Root);
        indexing.Wait();
        EXPECT_TRUE(indexing.Log().Has("I Loaded 67 package(s) from cache in "));
        EXPECT_FALSE(indexing.Log().Has("I Storing package ")) << "nothing was parsed";
        EXPECT_EQ(Missing(indexing, classes), std::vector<std::string>{}) << "reloaded";
    }

    // With the old stubs in place the next run would load them, and the comparison would set the
    // files against themselves.
    fs::remove_all(cache_.Path());
    {
        ComposerReferencesSetup::SetSettle(0ms);
        Indexing indexing(Root);
        indexing.Wait();
    }
    const auto secondStubs = StubFiles(cache_.Path());
    // Equal sizes, together with each first file being found in the second set, mean that both
    // runs wrote the same files. The first run held its packages for a while and this one did not,
    // so the stubs may not depend on that timing.
    ASSERT_EQ(secondStubs.size(), firstStubs.size());
    // `count` is tested before `at`, so a missing file fails the check by name and does not throw.
    for (const auto& [name, bytes] : firstStubs)
        EXPECT_TRUE(secondStubs.count(name) && secondStubs.at(name) == bytes) << name;
}
