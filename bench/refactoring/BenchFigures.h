// What the refactoring benchmarks share: the files they read when none are
// named, and the figures they report.
#pragma once

#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "text/Utf.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quorvale::php::refactoring::bench {

struct Figures {
    double P50, P95, Max;
};

inline Figures Percentiles(std::vector<double> values) {
    if (values.empty())
        return {0, 0, 0};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    return {at(0.5), at(0.95), values.back()};
}

/// The files named on the command line, else the 20 largest corpus files.
inline std::vector<std::string> BenchFiles(int argc, char** argv) {
    std::vector<std::string> paths;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            paths.emplace_back(argv[i]);
        return paths;
    }
    paths = quorvale::testing::CorpusFiles();
    std::error_code error;
    std::sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
        return std::filesystem::file_size(a, error) > std::filesystem::file_size(b, error);
    });
    if (paths.size() > 20)
        paths.resize(20);
    return paths;
}

/// The corpus files under a folder, parsed into `project`; with each file's
/// text in lower case.
struct LoadedFolder {
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> Files;
    std::vector<std::string> Lowered;
};

inline LoadedFolder LoadFolder(testing::TestProject& project, const std::string& folder) {
    LoadedFolder loaded;
    for (const std::string& path : quorvale::testing::CorpusFiles()) {
        if (!path.starts_with(folder))
            continue;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(bytes))
            continue;
        try {
            loaded.Files.push_back(project.Add(quorvale::text::Utf8ToUtf16(path), quorvale::text::Utf8ToUtf16(bytes)));
        } catch (const std::exception&) {
            continue;
        }
        std::string low = bytes;
        for (char& c : low)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        loaded.Lowered.push_back(std::move(low));
    }
    return loaded;
}

} // namespace quorvale::php::refactoring::bench
