// What the refactoring benchmarks share: the files they read when none are
// named, and the figures they report.
#pragma once

#include "CorpusFiles.h"

#include <algorithm>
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

} // namespace quorvale::php::refactoring::bench
