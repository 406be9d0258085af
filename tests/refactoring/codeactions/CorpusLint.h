// What the corpus oracles of the code actions share: a parallel walk over the
// files, and PHP's verdicts over a list of files.
#pragma once

#include "../../PhpWasm.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"
#include "refactoring/codeactions/CodeActionsTestSupport.h"
#include "text/Utf.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::refactoring::codeactions::testing {

/// Calls `work(i)` for every i below `count` on `threads` threads.
template <class F>
void ForEachInParallel(std::size_t count, unsigned threads, F&& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                work(i);
        });
}

/// Path to whether the native PHP compiles the file (`php -l` on `threads`).
inline std::map<std::string, bool> LintNative(const std::filesystem::path& list, unsigned threads) {
    std::map<std::string, bool> compiles;
    std::istringstream lint(quorvale::testing::ReadCommandOutput(
        "php -d opcache.enable_cli=1 '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/formatter_lint.php' '" +
        list.string() + "' " + std::to_string(threads) + " 2>/dev/null"));
    for (std::string line; std::getline(lint, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            compiles[line.substr(space + 1)] = line.compare(0, space, "OK") == 0;
    }
    return compiles;
}

/// Index in the list to whether PHP `version` (through @php-wasm/cli) parses it.
inline std::map<std::size_t, bool> ParseUnder(const char* version, const std::filesystem::path& list) {
    std::map<std::size_t, bool> verdicts;
    std::istringstream out(quorvale::testing::ReadCommandOutput(
        quorvale::testing::PhpWasmCommand(version) + " '" + std::string(QV_SOURCE_DIR) +
        "/tools/grammar/parse_verdicts.php' '" + list.string() + "' </dev/null 2>/dev/null"));
    for (std::string line; std::getline(out, line);) {
        std::istringstream fields(line);
        std::size_t index = 0;
        std::string verdict;
        if (fields >> index >> verdict)
            verdicts[index] = verdict == "OK";
    }
    return verdicts;
}

/// A corpus file parsed into a project of its own.
struct CorpusFile {
    std::u16string Code;
    std::shared_ptr<refactoring::testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    syntax::ast::GlobalCode* Root() const { return const_cast<syntax::ast::GlobalCode*>(&File->Root()); }
};

/// None for a file that is not UTF-8 or does not parse.
inline std::optional<CorpusFile> ParseCorpusFile(const std::string& path, const char16_t* version = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text::IsValidUtf8(bytes))
        return std::nullopt;
    CorpusFile parsed;
    parsed.Code = text::Utf8ToUtf16(bytes);
    try {
        parsed.Project = refactoring::testing::TestProject::Create();
        SetPhpVersion(*parsed.Project, version);
        parsed.File = parsed.Project->Add(u"/corpus/file.php", parsed.Code);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return parsed;
}

inline bool HasWasmCli() {
    return quorvale::testing::HavePhpWasm();
}

} // namespace quorvale::php::refactoring::codeactions::testing
