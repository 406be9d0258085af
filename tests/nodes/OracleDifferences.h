// Differences an oracle test found, by kind, with the first few of each kind
// kept for printing. Kinds starting with "listed: " are known differences and
// do not count.
#pragma once

#include "text/Utf.h"

#include <cstddef>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::testing {

class OracleDifferences {
public:
    void Add(const std::string& kind, const std::string& where, const std::string& what) {
        auto& entry = kinds_[kind];
        if (++entry.first <= 8)
            entry.second.push_back(where + ": " + what);
    }
    void Add(const std::string& kind, const std::u16string& where, const std::u16string& what) {
        Add(kind, ::quorvale::text::Utf16ToUtf8(where), ::quorvale::text::Utf16ToUtf8(what));
    }
    /// The differences not listed as known ones.
    std::size_t Total() const {
        std::size_t total = 0;
        for (const auto& [kind, entry] : kinds_)
            if (kind.rfind("listed: ", 0) != 0)
                total += entry.first;
        return total;
    }
    void Print() const {
        for (const auto& [kind, entry] : kinds_) {
            std::cout << kind << ": " << entry.first << "\n";
            for (const auto& example : entry.second)
                std::cout << "    " << example << "\n";
        }
    }

private:
    std::map<std::string, std::pair<std::size_t, std::vector<std::string>>> kinds_;
};

} // namespace quorvale::php::nodes::testing
