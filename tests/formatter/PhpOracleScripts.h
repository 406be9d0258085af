// PHP's own verdicts on formatter outputs, one PHP process per list of files:
// `php -l` through tools/oracles/formatter_lint.php, significant tokens by
// token_get_all through tools/oracles/formatter_tokens.php.
#pragma once

#include "ScriptOutput.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::testing::formatter {

inline std::string Script(const char* name) {
    return std::string(QV_SOURCE_DIR) + "/tools/oracles/" + name;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// One "OK path" or "ERR path" line per file, in list order; `list` is
/// written first.
inline std::vector<std::string> LintFiles(const std::vector<std::string>& files, const std::filesystem::path& list) {
    {
        std::ofstream out(list);
        for (const auto& file : files)
            out << file << '\n';
    }
    return Lines(ReadCommandOutput("php -d opcache.enable_cli=1 " + Script("formatter_lint.php") + " " + list.string() +
                                   " 4 2>/dev/null"));
}

/// One "OK n" or "DIFF n ..." line per (input, output) pair, in list order.
inline std::vector<std::string> CompareTokens(const std::vector<std::pair<std::string, std::string>>& pairs,
                                              const std::filesystem::path& list) {
    {
        std::ofstream out(list);
        for (const auto& [input, output] : pairs)
            out << input << '\t' << output << '\n';
    }
    return Lines(ReadCommandOutput("php -d memory_limit=-1 " + Script("formatter_tokens.php") + " " + list.string() +
                                   " 2>/dev/null"));
}

} // namespace quorvale::testing::formatter
