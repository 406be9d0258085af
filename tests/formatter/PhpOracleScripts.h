// PHP's own verdicts on formatter outputs, one PHP process per list of files:
// `php -l` through tools/oracles/formatter_lint.php, significant tokens by
// token_get_all through tools/oracles/formatter_tokens.php.
#pragma once

#include "ScriptOutput.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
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

/// One "OK path" or "ERR path" line per file, in list order (files the
/// script never answered for are left out); `list` is written first.
inline std::vector<std::string> LintFiles(const std::vector<std::string>& files, const std::filesystem::path& list) {
    {
        std::ofstream out(list);
        for (const auto& file : files)
            out << file << '\n';
    }
    // The script's children run side by side and answer as they end.
    std::unordered_multimap<std::string, std::string> answers;
    for (auto& line : Lines(ReadCommandOutput("php -d opcache.enable_cli=1 " + Script("formatter_lint.php") + " " +
                                              list.string() + " 4 2>/dev/null")))
        if (std::size_t space = line.find(' '); space != std::string::npos)
            answers.emplace(line.substr(space + 1), std::move(line));
    std::vector<std::string> ordered;
    for (const auto& file : files)
        if (auto at = answers.find(file); at != answers.end()) {
            ordered.push_back(std::move(at->second));
            answers.erase(at);
        }
    return ordered;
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

/// Whether PHP 8.2's command line runs at all.
inline bool PhpAvailable() {
    return ReadCommandOutput("php -r 'echo 1;' 2>/dev/null") == "1";
}

/// PHP's verdicts on a list of formatted outputs.
struct PhpVerdicts {
    /// Outputs `php -l` refuses although it accepts their inputs.
    int LintRefused = 0;
    /// Outputs whose significant tokens by token_get_all differ from their inputs'.
    int TokensDiffer = 0;
    /// False when a script stopped before answering for every file.
    bool Complete = true;
    /// "input: why", the first few of each kind.
    std::vector<std::string> Examples;
};

/// Lints every output and compares its tokens with its input's, one PHP
/// process per list (the lists go into `dir`). Only the inputs of refused
/// outputs are linted, so a file PHP 8.2 cannot compile in the first place
/// counts as no fault of the formatter.
inline PhpVerdicts CheckWithPhp(const std::vector<std::pair<std::string, std::string>>& pairs,
                                const std::filesystem::path& dir, std::size_t examplesPerKind = 10) {
    PhpVerdicts verdicts;
    std::vector<std::string> outputs;
    for (const auto& pair : pairs)
        outputs.push_back(pair.second);
    std::vector<std::string> outputLint = LintFiles(outputs, dir / "outputs.list");
    std::vector<std::string> tokens = CompareTokens(pairs, dir / "tokens.list");
    if (outputLint.size() != pairs.size() || tokens.size() != pairs.size()) {
        verdicts.Complete = false;
        return verdicts;
    }
    std::vector<std::string> suspects;
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (outputLint[k].rfind("OK ", 0) != 0)
            suspects.push_back(pairs[k].first);
    std::size_t lintExamples = 0, tokenExamples = 0;
    if (!suspects.empty()) {
        std::vector<std::string> inputLint = LintFiles(suspects, dir / "inputs.list");
        if (inputLint.size() != suspects.size())
            verdicts.Complete = false;
        for (const auto& line : inputLint)
            if (line.rfind("OK ", 0) == 0) {
                ++verdicts.LintRefused;
                if (lintExamples++ < examplesPerKind)
                    verdicts.Examples.push_back(line.substr(3) + ": php -l refuses the output");
            }
    }
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (tokens[k].rfind("OK ", 0) != 0) {
            ++verdicts.TokensDiffer;
            if (tokenExamples++ < examplesPerKind)
                verdicts.Examples.push_back(pairs[k].first + ": " + tokens[k]);
        }
    return verdicts;
}

} // namespace quorvale::testing::formatter
