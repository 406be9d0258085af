// What the code-sense benchmarks share: the PHP files of a folder (at most
// QV_BENCH_FILES of them, in name order) and quantiles of sorted figures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace quorvale::php::codesense::bench {

inline std::vector<std::filesystem::path> PhpFilesOf(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const char* limitText = std::getenv("QV_BENCH_FILES");
    const std::size_t limit = limitText ? static_cast<std::size_t>(std::atol(limitText)) : SIZE_MAX;
    std::vector<fs::path> paths;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".php")
            paths.push_back(it->path());
    std::sort(paths.begin(), paths.end());
    if (paths.size() > limit)
        paths.resize(limit);
    return paths;
}

/// The `q` quantile of ascending `sorted`; 0 for none.
inline double At(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

} // namespace quorvale::php::codesense::bench
