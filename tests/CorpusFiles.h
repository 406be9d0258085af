// The corpus of real PHP that oracle tests and benchmarks read: every .php
// file under the folders where Debian installs PHP libraries, WordPress and
// MediaWiki. Missing folders are skipped; the list is sorted. The sources of
// phpmd and pdepend, installed as a reference tool for unused variables, are
// not corpus: the baselines were counted without them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorvale::testing {

/// The folders below the corpus roots that hold tools the tests run rather
/// than read.
inline constexpr const char* CorpusExcludedFolders[] = {
    "/usr/share/php/PHPMD",
    "/usr/share/php/PDepend",
    "/usr/share/php/data/PHPMD",
    "/usr/share/php/data/PDepend",
};

inline bool IsCorpusExcluded(const std::string& path) {
    for (std::string_view folder : CorpusExcludedFolders)
        if (path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            (path.size() == folder.size() || path[folder.size()] == '/'))
            return true;
    return false;
}

enum class CorpusPaths {
    AsFound,   // each file under the path it was found at
    Canonical, // links resolved, so a file reachable twice is listed once
};

inline std::vector<std::string> CorpusFiles(CorpusPaths paths = CorpusPaths::AsFound) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const char* root : {"/usr/share/php", "/usr/share/wordpress", "/usr/share/mediawiki"}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->is_directory(ec) && IsCorpusExcluded(it->path().string())) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->path().extension() != ".php" || !it->is_regular_file(ec))
                continue;
            files.push_back(paths == CorpusPaths::Canonical ? fs::weakly_canonical(it->path(), ec).string()
                                                            : it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

/// Every file of the Illuminate framework, then 500 evenly spread files of
/// MediaWiki and of WordPress: the sample the refactoring oracles read.
inline std::vector<std::string> IlluminateAndSamples() {
    std::vector<std::string> all = CorpusFiles(CorpusPaths::Canonical);
    std::vector<std::string> chosen, mediawiki, wordpress;
    for (const std::string& path : all) {
        if (path.starts_with("/usr/share/php/Illuminate/"))
            chosen.push_back(path);
        else if (path.starts_with("/usr/share/mediawiki/"))
            mediawiki.push_back(path);
        else if (path.starts_with("/usr/share/wordpress/"))
            wordpress.push_back(path);
    }
    for (const auto* folder : {&mediawiki, &wordpress}) {
        const std::size_t step = std::max<std::size_t>(1, folder->size() / 500);
        for (std::size_t i = 0, taken = 0; i < folder->size() && taken < 500; i += step, ++taken)
            chosen.push_back((*folder)[i]);
    }
    return chosen;
}

} // namespace quorvale::testing
