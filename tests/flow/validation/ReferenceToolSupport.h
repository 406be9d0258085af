// What the comparisons with reference tools (php-codesniffer) share:
// the fixed corpus sample and the agreement figures of one code.
#pragma once

#include "../../CorpusFiles.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::validation::testing {

using Place = std::pair<std::string, int32_t>; // file, line

/// Every n-th file of the sorted corpus, `count` of them; empty when the
/// corpus has fewer files.
inline std::vector<std::string> CorpusSample(std::size_t count) {
    const auto corpus = quorvale::testing::CorpusFiles();
    std::vector<std::string> sample;
    if (corpus.size() < count)
        return sample;
    for (std::size_t i = 0; i < corpus.size() && sample.size() < count; i += corpus.size() / count)
        sample.push_back(corpus[i]);
    return sample;
}

/// The 1-based line of the file's text.
inline std::string LineText(const std::string& file, int32_t line) {
    std::ifstream in(file);
    std::string text;
    for (int32_t i = 0; i < line && std::getline(in, text); ++i) {
    }
    return text;
}

/// Prints precision and recall of our places against the tool's, and each
/// side's disagreements grouped by `kindOf` (with one example each).
inline void ReportAgreement(const std::string& name, const std::string& tool, const std::set<Place>& ours,
                            const std::set<Place>& theirs, const std::function<std::string(const Place&)>& kindOf) {
    std::size_t both = 0;
    std::map<std::string, std::vector<Place>> onlyOurs, onlyTheirs;
    for (const Place& place : ours) {
        if (theirs.count(place))
            ++both;
        else
            onlyOurs[kindOf(place)].push_back(place);
    }
    for (const Place& place : theirs)
        if (!ours.count(place))
            onlyTheirs[kindOf(place)].push_back(place);
    auto ratio = [](std::size_t a, std::size_t b) {
        return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 100.0;
    };
    std::cout << "[figures] " << name << ": ours " << ours.size() << ", " << tool << " " << theirs.size() << ", both "
              << both << "; precision " << ratio(both, ours.size()) << " %, recall " << ratio(both, theirs.size())
              << " %\n";
    for (const auto& [kind, places] : onlyOurs)
        std::cout << "  only ours, " << kind << ": " << places.size() << " (e.g. " << places[0].first << ":"
                  << places[0].second << ")\n";
    for (const auto& [kind, places] : onlyTheirs)
        std::cout << "  only " << tool << ", " << kind << ": " << places.size() << " (e.g. " << places[0].first << ":"
                  << places[0].second << ")\n";
}

} // namespace quorvale::php::nodes::validation::testing
