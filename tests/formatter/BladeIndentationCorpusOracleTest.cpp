// The Blade templates of the installed packages, re-indented: the result is
// stable, differs from the original only in white space, still projects to
// PHP that PHP itself accepts, and its blocks still nest.
#include "OracleAvailability.h"
#include "blade/BladeBlockProjectionHelper.h"
#include "formatter/blade/BladeFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorvale::languageserver::utils::TextSnapExtensions;
using quorvale::php::formatter::blade::BladeFormatter;
using quorvale::php::formatter::helpers::EditHelper;
using quorvale::text::snapshot::TextSnap;

// Binary mode keeps the line endings as they are in the file, which matters when the result is
// compared with the original. A file that can't be opened reads as empty text.
std::u16string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return quorvale::text::Utf8ToUtf16(buffer.str());
}

// Creates new default settings on each call, so indenting a result a second time runs under the
// same conditions as the first.
std::u16string Indent(const std::u16string& text) {
    auto settings = std::make_shared<quorvale::php::formatter::settings::FormatSettings>();
    auto result =
        BladeFormatter::WithIndentedBladeBlocks(std::make_shared<TextSnap>(nullptr, text, 0), settings, {}, -1, -1);
    return TextSnapExtensions::GetText(*result);
}

// "L <path> OK" or "L <path> ERR ..." per projected file.
std::map<std::string, std::string> Lint(const fs::path& listFile) {
    std::map<std::string, std::string> results;
    std::string command = "php " QV_SOURCE_DIR "/tests/blade/oracle/blade_oracle.php '" + listFile.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty map is enough to signal the failure: the test compares the number of results with
    // the number of templates.
    if (!pipe)
        return results;
    std::string output;
    char buffer[65536];
    std::size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    // The exit status is not looked at; a script that stops early shows up as missing results.
    pclose(pipe);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Comparing at position 0 only is a prefix test; other output of the script is skipped.
        if (line.rfind("L ", 0) != 0)
            continue;
        std::string rest = line.substr(2);
        // "L /w/a.php OK" gives the key "/w/a.php" and the value "OK". The path ends at the first
        // space, so the projected files need paths without one. If there is no space at all, npos
        // + 1 wraps to 0 and the value is the whole rest, which then fails the comparison with
        // "OK".
        auto space = rest.find(' ');
        results[rest.substr(0, space)] = rest.substr(space + 1);
    }
    return results;
}

TEST(BladeIndentationCorpusOracleTest, InstalledTemplatesReindentSafely) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::vector<fs::path> templates;
    if (fs::exists("/usr/share/php"))
        for (const auto& entry :
             fs::recursive_directory_iterator("/usr/share/php", fs::directory_options::skip_permission_denied))
            if (entry.is_regular_file() && entry.path().filename().string().ends_with(".blade.php"))
                templates.push_back(entry.path());
    if (templates.empty())
        QV_ORACLE_UNAVAILABLE("no Blade templates under /usr/share/php (php-laravel-framework)");
    // Directory iteration has no specified order; sorting ties the projection numbers to the same
    // templates from run to run.
    std::sort(templates.begin(), templates.end());

    const fs::path work = fs::path(QV_BINARY_DIR) / "blade-indentation-oracle";
    fs::create_directories(work);
    const fs::path listFile = work / "list.txt";
    std::ofstream list(listFile);
    std::size_t changed = 0;
    int index = 0;
    for (const fs::path& path : templates) {
        SCOPED_TRACE(path.string());
        std::u16string original = ReadText(path);
        std::u16string once = Indent(original);
        // Adds 1 when the text changed; the count is only reported, never checked.
        changed += once != original;
        EXPECT_EQ(Indent(once), once) << "not stable";
        EXPECT_FALSE(EditHelper::EnumerateEdits(once, original, EditHelper::BladeFlags).Mismatch);

        std::vector<BladeFormatter::FoldingRange> ranges;
        BladeFormatter::BladeFoldingResolver resolver;
        auto snapshot = std::make_shared<TextSnap>(nullptr, once, 0);
        // Folds the indented text with no project directives and without argument ranges, so only
        // blocks are compared below.
        resolver.CollectBladeFolding(ranges, *snapshot, {}, false);
        for (const auto& a : ranges)
            for (const auto& b : ranges) {
                // Both ends are inclusive. The branches 0-1 and 2-3 are disjoint, 0-3 and 1-2 are
                // nested, and 0-2 with 1-3 is neither and fails. A range paired with itself counts
                // as nested.
                bool disjoint = a.End.Line < b.Start.Line || b.End.Line < a.Start.Line;
                bool nested = (a.Start.Line <= b.Start.Line && b.End.Line <= a.End.Line) ||
                              (b.Start.Line <= a.Start.Line && a.End.Line <= b.End.Line);
                EXPECT_TRUE(disjoint || nested)
                    << a.Start.Line << "-" << a.End.Line << " and " << b.Start.Line << "-" << b.End.Line;
            }

        fs::path out = work / ("projection-" + std::to_string(index++) + ".php");
        // The temporary stream is closed at the end of this statement, so the projection is fully
        // written before PHP reads it.
        std::ofstream(out, std::ios::binary) << quorvale::text::Utf16ToUtf8(
            quorvale::php::blade::BladeBlockProjectionHelper::TransformBladeTemplate(once));
        list << "lint " << out.string() << "\n";
    }
    // Must come before Lint: lines still in the stream's buffer would be missing from the list the
    // script reads.
    list.close();
    auto lint = Lint(listFile);
    // Catches templates that got no verdict, which the loop below can't see because it only visits
    // the results that came back.
    EXPECT_EQ(lint.size(), templates.size());
    for (const auto& [file, result] : lint)
        EXPECT_EQ(result, "OK") << file;
    RecordProperty("templates", static_cast<int>(templates.size()));
    RecordProperty("changed", static_cast<int>(changed));
    std::printf("%zu templates, %zu re-indented\n", templates.size(), changed);
}

} // namespace
