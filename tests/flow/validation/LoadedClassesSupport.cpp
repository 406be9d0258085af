// The classes PHP loads, read for the oracles that compare with PHP (the
// benchmarks, which link the rest of the support, do not need PHP).
#include "ValidationTestSupport.h"

#include "../../ScriptOutput.h"
#include "../FlowTestSupport.h"
#include "text/Utf.h"

#include <sstream>

namespace quorvale::php::nodes::validation::testing {

LoadedClasses ReadLoadedClasses() {
    const std::string listing = quorvale::testing::ReadCommandOutput("php -d memory_limit=4G '" QV_SOURCE_DIR
                                                                     "/tools/oracles/loaded_classes.php' 2>/dev/null");
    LoadedClasses loaded;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        loaded.ByFile[line.substr(tab + 1)].push_back(line.substr(0, tab));
        ++loaded.Count;
    }
    return loaded;
}

std::shared_ptr<CorpusTables> LoadedClasses::Tables() const {
    std::set<std::u16string> wanted;
    for (const auto& [file, names] : ByFile)
        for (const std::string& name : names)
            wanted.insert(Lower(quorvale::text::Utf8ToUtf16(name)));
    auto tables = std::make_shared<CorpusTables>();
    for (const auto& [file, names] : ByFile)
        if (auto unit = controlflow::analysis::testing::ParseCorpusFile(file))
            tables->Add(unit, wanted);
    return tables;
}

} // namespace quorvale::php::nodes::validation::testing
