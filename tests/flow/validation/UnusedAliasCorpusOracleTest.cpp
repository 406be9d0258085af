// Unused aliases on the corpus against PHP-Parser's NameResolver: no alias
// the analysis reports unused may be one that the file's code uses as
// PHP-Parser reads it (tools/oracles/used_aliases.php). Every corpus file is
// analysed here; only the files with a report go to PHP. Aliases that only
// doc comments use are counted apart (PHP-Parser does not read comments).
#include "ValidationTestSupport.h"

#include "../FlowTestSupport.h"
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "flow/validation/UnusedAliasAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;

// The key must equal, character for character, a line the PHP script prints. The leading letter
// keeps the kinds apart, so a function alias never matches a class of the same name. Constants
// keep their case because PHP tells them apart by it, the other kinds are lowered: the class alias
// Foo becomes "T foo", the constant alias Foo "K Foo".
std::string KeyOf(syntax::AliasKind kind, std::u16string_view alias) {
    switch (kind) {
    case syntax::AliasKind::Function:
        return "F " + quorvale::text::Utf16ToUtf8(Lower(alias));
    case syntax::AliasKind::Constant:
        return "K " + quorvale::text::Utf16ToUtf8(alias);
    default:
        return "T " + quorvale::text::Utf16ToUtf8(Lower(alias));
    }
}

TEST(UnusedAliasCorpusOracleTest, NoAliasReportedUnusedIsUsedInCode) {
    if (!fs::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (php-parser) is not installed");
    struct Flagged {
        std::string Path;
        std::vector<std::string> Keys;
    };
    std::vector<Flagged> flagged;
    std::size_t files = 0, reported = 0, docOnly = 0;
    for (const std::string& path : quorvale::testing::CorpusFiles()) {
        auto unit = controlflow::analysis::testing::ParseCorpusFile(path);
        if (!unit || !unit->Ast())
            continue;
        ++files;
        UnusedAliasAnalysis analysis;
        analysis.VisitGlobalCode(*unit->Ast());
        // Counted before the early continue, so files without any unused alias still add to this
        // figure.
        docOnly += analysis.UsedInDocOnly().size();
        if (analysis.UnusedItems().empty())
            continue;
        Flagged entry{path, {}};
        for (const auto& item : analysis.UnusedItems())
            entry.Keys.push_back(KeyOf(item.Kind, item.Alias.View()));
        reported += entry.Keys.size();
        flagged.push_back(std::move(entry));
    }
    if (files == 0)
        QV_ORACLE_UNAVAILABLE("no corpus");

    // The process id keeps test processes that run at the same time from overwriting each other's
    // list.
    const fs::path list = fs::temp_directory_path() / ("qv-unused-aliases-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, which writes out its buffer before PHP opens the
        // file. The position of a path in this list is its index in flagged, and the script's
        // answers refer to it.
        std::ofstream out(list);
        for (const auto& entry : flagged)
            out << entry.Path << "\n";
    }
    const std::string output = quorvale::testing::ReadCommandOutput("php -d memory_limit=2G '" QV_SOURCE_DIR
                                                                    "/tools/oracles/used_aliases.php' '" +
                                                                    list.string() + "' 2>/dev/null");
    // Removed before the assertions, which may leave the test early.
    fs::remove(list);
    ASSERT_FALSE(flagged.empty());
    ASSERT_FALSE(output.empty()) << "php with PHP-Parser printed nothing";

    std::vector<std::set<std::string>> used(flagged.size());
    std::vector<bool> read(flagged.size(), false);
    std::istringstream lines(output);
    std::string line;
    // -1 means that no file's section is open. "@ 3" opens that of flagged[3], and the plain lines
    // after it are its used keys until the next "@ " line. A "! " line closes the section, so what
    // follows is dropped.
    long current = -1;
    while (std::getline(lines, line)) {
        if (line.rfind("@ ", 0) == 0) {
            current = std::stol(line.substr(2));
            if (current >= 0 && static_cast<std::size_t>(current) < flagged.size())
                read[current] = true;
        } else if (line.rfind("! ", 0) == 0) {
            current = -1;
        } else if (current >= 0 && static_cast<std::size_t>(current) < flagged.size()) {
            used[current].insert(line);
        }
    }
    std::vector<std::string> wrong;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < flagged.size(); ++i) {
        // A file the script never announced has an empty set of used keys, which would look like
        // agreement, so it is left out of the comparison.
        if (!read[i])
            continue;
        for (const std::string& key : flagged[i].Keys) {
            ++compared;
            if (used[i].count(key))
                wrong.push_back(flagged[i].Path + ": " + key);
        }
    }
    std::cout << "unused aliases: " << files << " files, " << reported << " aliases reported unused in "
              << flagged.size() << " files, " << compared << " compared with PHP-Parser, " << wrong.size()
              << " used in code; " << docOnly << " aliases used only by doc comments\n";
    std::string listed;
    for (std::size_t i = 0; i < wrong.size() && i < 40; ++i)
        listed += wrong[i] + "\n";
    // Without this, a run in which no file was read would pass, since nothing compared also means
    // nothing wrong.
    EXPECT_GT(compared, 0u);
    EXPECT_TRUE(wrong.empty()) << listed;
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
