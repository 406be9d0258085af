// Raw DEFLATE must interoperate with PHP's gzdeflate/gzinflate both ways: PHP
// inflates what we compress, and we read what PHP compresses, whole and by
// span. PHP runs once over the whole set of texts.
#include "text/CompressedString.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using quorvale::php::syntax::Span;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
using quorvale::text::compression::CompressedString;

namespace {

// The loop stops at the first missing number, so the input files must be numbered from 0 without
// gaps. A failed gzinflate yields false, which would be written as an empty file and pass for the
// empty text; the marker string prevents that. The closing count lets the test see that no text
// was skipped.
const char* const kScript = R"php(<?php
$dir = $argv[1];
for ($i = 0; is_file("$dir/in$i.txt"); $i++) {
    file_put_contents("$dir/php$i.bin", gzdeflate(file_get_contents("$dir/in$i.txt")));
    $inflated = gzinflate(file_get_contents("$dir/ours$i.bin"));
    file_put_contents("$dir/inflated$i.txt", $inflated === false ? "<<gzinflate failed>>" : $inflated);
}
echo "done $i\n";
)php";

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the compressed bytes unchanged. A file that cannot be opened reads as an
    // empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    // The length comes from the view, since DEFLATE data may contain zero bytes.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts = {
        u"",
        u"a",
        u"<?php echo 'hello';",
        u"h\u00e9llo w\u00f6rld \u20ac \u6f22\u5b57 \U0001F600 \U00010348",
        std::u16string(70000, u'x'),
    };
    // Random code points from every plane, surrogate pairs included.
    std::mt19937 rng(20261221);
    std::u16string random;
    for (int i = 0; i < 20000; ++i) {
        uint32_t cp = std::uniform_int_distribution<uint32_t>(0, 0x10FFFF)(rng);
        // Lone surrogates have no UTF-8 form and could not survive the round trip, so the letter A
        // takes their place.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0x41;
        if (cp >= 0x10000) {
            // For example, 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its
            // lower ten bits 0x200 give 0xDE00.
            random.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            random.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            random.push_back(static_cast<char16_t>(cp));
        }
    }
    texts.push_back(random);
    // A few real PHP files of different sizes.
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a missing directory gives an end iterator instead of an exception, and
    // the test runs on the six texts built above.
    for (auto it = fs::recursive_directory_iterator("/usr/share/php", ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".php")
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the sample the same on each run over the same
    // files.
    std::sort(files.begin(), files.end());
    // Spreads the picks over the whole list: 240 files give a step of 10 and 24 picks. Below 24
    // files the division gives 0, and without the minimum of 1 the first file would be taken over
    // and over.
    for (std::size_t i = 0; i < files.size() && texts.size() < 30; i += std::max<std::size_t>(1, files.size() / 24))
        texts.push_back(Utf8ToUtf16(ReadFile(files[i])));
    return texts;
}

TEST(CompressedStringOracleTest, RawDeflateInteroperatesWithPhp) {
    // The process id keeps parallel runs apart, and remove_all clears what an earlier process with
    // the same id left.
    fs::path dir = fs::temp_directory_path() / ("qv-deflate-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto texts = Texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        WriteFile(dir / ("in" + std::to_string(i) + ".txt"), Utf16ToUtf8(texts[i]));
        auto ours = CompressedString::Compress(texts[i]);
        WriteFile(dir / ("ours" + std::to_string(i) + ".bin"),
                  std::string_view(reinterpret_cast<const char*>(ours.data()), ours.size()));
    }
    WriteFile(dir / "oracle.php", kScript);
    // Only paths we made ourselves reach the shell; -n keeps local ini files out.
    std::string command = "php -n '" + (dir / "oracle.php").string() + "' '" + dir.string() + "' > '" +
                          (dir / "out.txt").string() + "' 2>&1";
    int rc = std::system(command.c_str());
    ASSERT_EQ(rc, 0) << ReadFile(dir / "out.txt");
    // The output file also receives the error stream, so a PHP warning breaks this exact match
    // even when the exit code is 0. A failed assertion returns before the final remove_all, which
    // leaves the files for inspection.
    ASSERT_EQ(ReadFile(dir / "out.txt"), "done " + std::to_string(texts.size()) + "\n");

    std::mt19937 rng(7);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::u16string& text = texts[i];
        // PHP inflates ours to the UTF-8 of the text.
        EXPECT_EQ(ReadFile(dir / ("inflated" + std::to_string(i) + ".txt")), Utf16ToUtf8(text)) << i;
        // We read PHP's, whole and by span.
        std::string php = ReadFile(dir / ("php" + std::to_string(i) + ".bin"));
        // The span only views `php`, which has to outlive the Decompress calls below.
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(php.data()), php.size());
        EXPECT_EQ(CompressedString::Decompress(bytes), text) << i;
        const auto n = static_cast<int32_t>(text.size());
        for (int k = 0; k < 3 && n > 0; ++k) {
            // A start equal to n is allowed and forces length 0, the empty span at the end. Spans
            // count UTF-16 units and may cut a surrogate pair in half, just as substr does.
            int32_t start = std::uniform_int_distribution<int32_t>(0, n)(rng);
            int32_t length = std::uniform_int_distribution<int32_t>(0, n - start)(rng);
            EXPECT_EQ(CompressedString::Decompress(bytes, Span(start, length)),
                      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)))
                << i << " " << start << "+" << length;
        }
    }
    fs::remove_all(dir);
}

} // namespace
