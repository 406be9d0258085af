// Archives as PHP itself reads them: for PHP's own phar tool and for archives
// written by PHP's Phar class (stored, compressed, with stubs), the project's
// nodes are exactly the entries holding "<?" that PHP parses, named
// "phar://<archive>/<entry>", and each node's text is what PHP's
// file_get_contents reads.
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "project/phar/PharFile.h"
#include "server/manual/PhpManualCollection.h"
#include "server/phar/PharProject.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

namespace {

// Prints one line per record so that the test can split it into words. Names and contents are
// written in hex because they may hold spaces or line breaks. An entry "a" with the text "hi" that
// parses becomes "ENTRY 61 1 6869". TOKEN_PARSE makes the tokenizer throw ParseError on invalid
// code, which gives the 0 or 1 in the middle.
constexpr const char* ListEntries = R"(<?php
foreach (array_slice($argv, 1) as $path) {
    echo "ARCHIVE $path\n";
    try {
        $p = new Phar($path);
        $prefix = "phar://$path/";
        foreach (new RecursiveIteratorIterator($p) as $f) {
            $c = file_get_contents($f->getPathname());
            try {
                token_get_all($c, TOKEN_PARSE);
                $parses = 1;
            } catch (ParseError $e) {
                $parses = 0;
            }
            echo "ENTRY ", bin2hex(substr($f->getPathname(), strlen($prefix))), " $parses ", bin2hex($c), "\n";
        }
    } catch (Throwable $e) {
        echo "ERROR ", $e->getMessage(), "\n";
    }
}
)";

// Takes two digits at a time, so "3c3f" gives "<?". Empty input gives an empty string, and a
// single digit left at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(PharProjectOracle, NodesAndTextsAreThoseOfPhp) {
    if (std::system("php -r 'exit(class_exists(\"Phar\") ? 0 : 1);' > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php with the phar extension");
    namespace fs = std::filesystem;
    // The process id keeps runs that happen at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("qv-phar-oracle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The fixtures of the archive reader's own oracle: built by PHP, then listed.
    std::string built =
        quorvale::testing::ReadCommandOutput("php -d phar.readonly=0 '" + std::string(QV_SOURCE_DIR) +
                                             "/tools/oracles/phar_list.php' '" + dir.string() + "' 2>&1");
    std::vector<std::string> archives;
    for (const char* name : {"stored", "gz", "stub", "default", "mixed"})
        archives.push_back((dir / (std::string(name) + ".phar")).string());
    // This archive is compared only on machines that have it; the others are written by the script
    // above.
    if (fs::exists("/usr/bin/phar8.2.phar"))
        archives.push_back("/usr/bin/phar8.2.phar");
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before php is started.
    std::ofstream(dir / "list.php") << ListEntries;
    std::string command = "php '" + (dir / "list.php").string() + "'";
    for (const std::string& archive : archives)
        command += " '" + archive + "'";
    // Error output is merged in, so a PHP warning becomes a line with an unknown tag and fails the
    // test below instead of being lost.
    std::istringstream lines(quorvale::testing::ReadCommandOutput(command + " 2>&1"));

    std::map<std::string, std::map<std::string, std::string>> expected; // archive -> entry -> text
    std::string line, current;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, first, parses, second;
        words >> tag >> first;
        if (tag == "ARCHIVE") {
            // Indexing creates the archive's map even if no entry follows, so the count checked
            // after the loop also covers archives that list nothing.
            expected[current = first];
        } else if (tag == "ENTRY") {
            // An entry without text ends after its flag. The last read then fails and leaves the
            // word empty, which decodes to an empty text.
            words >> parses >> second;
            // An entry with code that PHP cannot parse is no node either.
            std::string text = FromHex(second);
            // An empty text stands for code that does not parse. It holds no "<?", so the filter
            // further down drops it together with the entries that have no code.
            expected[current][FromHex(first)] = parses == "1" ? text : std::string();
        } else
            ADD_FAILURE() << line << "\n" << built;
    }
    // An archive that PHP never reached would be missing from the map and would otherwise go
    // uncompared.
    ASSERT_EQ(expected.size(), archives.size());

    quorvale::php::library::PackageStubCache cache(dir / "cache");
    PhpManualCollection manual(quorvale::php::library::LibraryNodesProvider::Instance(), cache);
    int nodes = 0;
    for (const auto& [archive, entries] : expected) {
        SCOPED_TRACE(archive);
        auto file = quorvale::phar::PharFile::OpenPharFile(Utf8ToUtf16(archive));
        auto project = PharProject::Create(file, std::chrono::system_clock::now(), manual);
        const std::string prefix = "phar://" + archive + "/";
        std::map<std::string, std::string> actual;
        for (const auto& node : project->Files()) {
            std::string path = Utf16ToUtf8(node->FilePath().View());
            ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
            // What remains is the path inside the archive, the form in which PHP's names were
            // stored. For a project named stored.phar the stub would be stored.php, and it is
            // skipped only if PHP lists no entry of that name.
            std::string entry = path.substr(prefix.size());
            // The stub is a node of its own, not an entry PHP lists.
            if (!entries.count(entry) &&
                entry ==
                    Utf16ToUtf8(project->ProjectName().View()).substr(0, project->ProjectName().View().rfind(u'.')) +
                        ".php")
                continue;
            std::optional<std::u16string> content = project->GetContent(*node);
            ASSERT_TRUE(content.has_value()) << entry;
            actual[entry] = Utf16ToUtf8(*content);
        }
        // Comparing whole maps catches a missing node, an extra node and a differing text at once.
        std::map<std::string, std::string> withCode;
        for (const auto& [entry, text] : entries)
            if (text.find("<?") != std::string::npos)
                withCode[entry] = text;
        EXPECT_EQ(actual, withCode);
        nodes += static_cast<int>(actual.size());
        project->Dispose();
    }
    // Guards against a run that passes because hardly anything was compared.
    EXPECT_GT(nodes, 10);
    std::printf("%zu archives, %d entry nodes compared with PHP\n", archives.size(), nodes);
    fs::remove_all(dir);
}
