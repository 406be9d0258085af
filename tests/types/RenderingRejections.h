// The forms of rendered type text that PHPStan's phpdoc-parser does not read
// although the rendering rules produce them on purpose; shared by the oracle
// tests that hand renderings to that parser.
#pragma once

#include "TypeRefTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace typeref_test {

// Renderings PHPStan does not read that the rendering rules produce on
// purpose; "" for any other rejection.
inline std::string KnownRejection(const std::u16string& text) {
    // The installed phpdoc-parser (1.16) reads no object shapes at all.
    if (text.find(u"object{") != std::u16string::npos)
        return "object shape";
    // PHPStan reads a constant type such as the empty string '' neither with
    // the [] suffix nor as a callable's return type.
    if (text.find(u"''[]") != std::u16string::npos || text.find(u":''") != std::u16string::npos)
        return "empty-string type before [] or as a callable's return type";
    // A callable's bound $this is written as a parameter named $this, a name
    // PHPStan takes for no parameter's.
    if (text.find(u" $this") != std::u16string::npos)
        return "callable with a bound $this";
    // A generic entry without arguments renders as "Name<>".
    if (text.find(u"<>") != std::u16string::npos)
        return "generic class without arguments";
    return {};
}

/// What PHPStan's phpdoc-parser made of a list of renderings.
struct PhpStanReadBack {
    int Accepted = 0;
    std::map<std::string, int> Rejections;

    std::string Summary() const {
        std::string summary;
        for (const auto& [category, count] : Rejections)
            summary += category + ": " + std::to_string(count) + "; ";
        return summary;
    }
};

/// Hands the renderings, one a line, to PHPStan's parser through files named
/// after `stem` in the build folder and counts what it read; a rejection of a
/// form not in `KnownRejection` fails the calling test.
inline void ReadBackWithPhpStan(const std::vector<std::u16string>& renderings, const std::string& stem,
                                PhpStanReadBack& result) {
    ASSERT_TRUE(std::ifstream("/usr/share/php/PHPStan/PhpDocParser/autoload.php").good())
        << "the oracle needs the Debian package php-phpstan-phpdoc-parser";
    const std::string input = QV_BINARY_DIR "/" + stem + ".txt";
    const std::string output = QV_BINARY_DIR "/" + stem + ".out";
    {
        std::ofstream in(input, std::ios::binary);
        for (const std::u16string& rendering : renderings)
            in << Utf8(rendering) << "\n";
    }
    const std::string check =
        "php " QV_SOURCE_DIR "/tests/types/oracle/type_mask_renderings.php " + input + " " + output;
    ASSERT_EQ(std::system(check.c_str()), 0) << check;
    std::ifstream results(output, std::ios::binary);
    std::string line;
    size_t index = 0;
    while (std::getline(results, line)) {
        ASSERT_LT(index, renderings.size());
        const std::u16string& rendering = renderings[index++];
        if (line == "1") {
            ++result.Accepted;
            continue;
        }
        const std::string category = KnownRejection(rendering);
        EXPECT_FALSE(category.empty()) << "PHPStan rejects " << Utf8(rendering) << ": " << line;
        ++result.Rejections[category];
    }
    EXPECT_EQ(index, renderings.size());
}

} // namespace typeref_test
