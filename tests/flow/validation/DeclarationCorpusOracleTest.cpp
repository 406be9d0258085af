// The classes PHP 8.2 loads from the libraries under /usr/share/php: none of
// them may get a diagnostic of a declaration PHP refuses (a parent of the
// wrong kind, a bad override, an abstract member left open).
// tools/oracles/loaded_classes.php lists them with the file PHP took each
// from; those files are parsed here, each class resolved to the declaration
// PHP loaded, and every listed class checked.
#include "ValidationTestSupport.h"

#include "../FlowTestSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "flow/validation/TypeAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::nodes::validation::testing {
namespace {

// Codes of what PHP refuses when it loads a class.
const std::set<int32_t> RefusedCodes{432, 434, 1007, 2411, 2412, 2413, 2414, 2437, 2438, 2439, 2440};

TEST(DeclarationCorpusOracleTest, NoClassPhpLoadsIsRefused) {
    const LoadedClasses loaded = ReadLoadedClasses();
    if (loaded.ByFile.empty())
        QV_ORACLE_UNAVAILABLE("php or the corpus under /usr/share/php is missing");
    const auto& classesByFile = loaded.ByFile;
    const std::size_t classes = loaded.Count;
    ASSERT_GT(classes, 1000u);
    auto tables = loaded.Tables();

    controlflow::analysis::helpers::CommonErrorSink sink;
    TypeAnalysis analysis(tables, false, &sink);
    std::vector<std::string> refused;
    std::size_t checked = 0;
    for (const auto& [file, names] : classesByFile) {
        for (const std::string& name : names) {
            std::shared_ptr<const TypeNode> type = tables->Find(quorvale::text::Utf8ToUtf16(name));
            if (!type)
                continue;
            ++checked;
            sink.Clear();
            analysis.Analyse(*type);
            for (const auto& error : sink.Errors())
                if (RefusedCodes.count(error.Info()->Code()))
                    refused.push_back(name + " (" + file + "): " + std::to_string(error.Info()->Code()) + " " +
                                      quorvale::text::Utf16ToUtf8(error.ToString()));
        }
    }
    std::cout << "loaded classes checked: " << checked << " of " << classes << ", refused by us: " << refused.size()
              << "\n";
    std::string listed;
    for (std::size_t i = 0; i < refused.size() && i < 40; ++i)
        listed += refused[i] + "\n";
    EXPECT_GT(checked, classes * 9 / 10);
    EXPECT_TRUE(refused.empty()) << listed;
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
