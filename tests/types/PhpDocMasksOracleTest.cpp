// Every @param, @return, @var, @property and @method type text of the corpus
// becomes a mask without an error, or is counted by why it gives no type; the
// rendering of that mask with its structure reads back whole with PHPStan's
// phpdoc-parser, except for the counted forms that parser does not read.
#include "RenderingRejections.h"
#include "TypeRulesTestSupport.h"
#include "phpdoc/TypeExtentRecords.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace typerules_test;
using namespace typeref_test;

using Record = quorvale::testing::TypeExtentRecord;

// Why a tag text gives no type, or "" when nothing explains it.
std::string Unread(const Record& record) {
    const std::string_view text = record.text;
    // The tag names its variable before the type, or no type at all.
    if (text.starts_with("$") || text.starts_with("...$") || text.starts_with("&$"))
        return "variable name where the type belongs";
    // «1 byte of data»: a number is a constant type for PHPStan, for us only
    // inside a union or after "?".
    if (!text.empty() && text[0] >= '0' && text[0] <= '9' && record.phpstanEnd > 0)
        return "number where the type belongs";
    if (record.phpstanEnd == -1)
        return "no type for PHPStan either";
    return {};
}

TEST(PhpDocMasksOracleTest, CorpusTypesBecomeMasksThatPhpStanReadsBack) {
    ASSERT_TRUE(std::ifstream("/usr/share/php/PHPStan/PhpDocParser/autoload.php").good())
        << "the oracle needs the Debian package php-phpstan-phpdoc-parser";
    const std::string corpus = QV_BINARY_DIR "/phpdoc_mask_corpus.txt";
    const std::string extract = "php " QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_type_extents.php " + corpus +
                                " /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
    ASSERT_EQ(std::system(extract.c_str()), 0) << extract;
    const auto records = quorvale::testing::ReadTypeExtentRecords(corpus);
    ASSERT_GT(records.size(), 1000u) << "the corpus gave too few doc types";

    std::set<std::u16string> seen;
    std::vector<std::u16string> renderings;
    std::map<std::string, size_t> unread;
    std::vector<std::string> unexplained;
    size_t read = 0;
    for (const Record& record : records) {
        if (!quorvale::text::IsValidUtf8(record.text)) {
            ++unread["not UTF-8"];
            continue;
        }
        const std::u16string text16 = quorvale::text::Utf8ToUtf16(record.text);
        // Only the type at the start of the tag text.
        const auto span = quorvale::php::doccomments::ConsumeTypeNameHelper::Measure(text16);
        if (!span) {
            const std::string why = Unread(record);
            if (why.empty())
                unexplained.push_back(record.text);
            else
                ++unread[why];
            continue;
        }
        const std::u16string_view type = std::u16string_view(text16).substr(0, span->End());
        TypeRefContext t;
        TypeRefMask mask;
        ASSERT_NO_THROW(mask = Doc(t, type)) << record.text;
        ++read;
        if (!mask.HasTypeBits() || mask.IsMixed())
            continue;
        const std::u16string rendering = t.ToString(mask, false, false, true);
        if (seen.insert(rendering).second)
            renderings.push_back(rendering);
    }
    std::string examples;
    for (size_t i = 0; i < unexplained.size() && i < 30; ++i)
        examples += "  " + unexplained[i] + "\n";
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " texts read as no type, for example:\n" << examples;
    std::string unreadSummary;
    for (const auto& [why, count] : unread)
        unreadSummary += why + ": " + std::to_string(count) + "; ";
    // The corpus is the pinned Debian packages' code, so the counts are fixed.
    EXPECT_EQ(unread, (std::map<std::string, size_t>{{"number where the type belongs", 2},
                                                     {"variable name where the type belongs", 38}}));

    PhpStanReadBack readBack;
    ReadBackWithPhpStan(renderings, "phpdoc_mask_renderings", readBack);
    EXPECT_EQ(readBack.Rejections, (std::map<std::string, int>{})); // every rendering reads back
    std::printf("%zu corpus types, %zu read (not read: %s), %zu distinct renderings, %d read by PHPStan; known "
                "rejections: %s\n",
                records.size(), read, unreadSummary.c_str(), renderings.size(), readBack.Accepted,
                readBack.Summary().c_str());
}

} // namespace
