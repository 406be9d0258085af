// Every @param, @return, @var, @property and @method type text of the corpus
// becomes a mask without an error, and the rendering of that mask with its
// structure reads back whole with PHPStan's phpdoc-parser, except for the
// rendering forms that parser is known not to read.
#include "RenderingRejections.h"
#include "TypeRulesTestSupport.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace typerules_test;
using namespace typeref_test;

// The records of the extents oracle: PHPStan's end, then the text.
std::vector<std::string> ReadTexts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> texts;
    long end = 0;
    size_t length = 0;
    while (in >> end >> length) {
        in.get();
        std::string text(length, '\0');
        in.read(text.data(), static_cast<std::streamsize>(length));
        in.get();
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(PhpDocMasksOracleTest, CorpusTypesBecomeMasksThatPhpStanReadsBack) {
    ASSERT_TRUE(std::ifstream("/usr/share/php/PHPStan/PhpDocParser/autoload.php").good())
        << "the oracle needs the Debian package php-phpstan-phpdoc-parser";
    const std::string corpus = QV_BINARY_DIR "/phpdoc_mask_corpus.txt";
    const std::string extract = "php " QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_type_extents.php " + corpus +
                                " /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
    ASSERT_EQ(std::system(extract.c_str()), 0) << extract;
    const auto texts = ReadTexts(corpus);
    ASSERT_GT(texts.size(), 1000u) << "the corpus gave too few doc types";

    std::set<std::u16string> seen;
    std::vector<std::u16string> renderings;
    size_t read = 0;
    for (const std::string& text : texts) {
        if (!quorvale::text::IsValidUtf8(text))
            continue;
        const std::u16string text16 = quorvale::text::Utf8ToUtf16(text);
        // Only the type at the start of the tag text.
        const auto span = quorvale::php::doccomments::ConsumeTypeNameHelper::Measure(text16);
        if (!span)
            continue;
        const std::u16string_view type = std::u16string_view(text16).substr(0, span->End());
        TypeRefContext t;
        TypeRefMask mask;
        ASSERT_NO_THROW(mask = Doc(t, type)) << text;
        ++read;
        if (!mask.HasTypeBits() || mask.IsMixed())
            continue;
        const std::u16string rendering = t.ToString(mask, false, false, true);
        if (seen.insert(rendering).second)
            renderings.push_back(rendering);
    }
    EXPECT_GT(read, texts.size() / 2);

    PhpStanReadBack readBack;
    ReadBackWithPhpStan(renderings, "phpdoc_mask_renderings", readBack);
    std::printf("%zu corpus types, %zu read, %zu distinct renderings, %d read by PHPStan; known rejections: %s\n",
                texts.size(), read, renderings.size(), readBack.Accepted, readBack.Summary().c_str());
}

} // namespace
