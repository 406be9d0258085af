// Archives written and read by PHP's own Phar class: the reader must list the
// same entries with the same contents, and refuse the containers it does not read.
#include "TempFolder.h"

#include "project/phar/PharFile.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <sstream>

using namespace quorvale::phar;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

uint32_t Crc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct Listed {
    std::string stub;                           // "crc length"
    std::map<std::string, std::string> entries; // name -> "size crc"
    std::string error;
};

} // namespace

TEST(PharFileOracle, AgreesWithPhp) {
    quorvale::testing::TempFolder dir;
    std::string script = std::string(QV_SOURCE_DIR) + "/tools/oracles/phar_list.php";
    std::string output =
        RunCommand("php -d phar.readonly=0 '" + script + "' '" + dir.Path().string() + "' /usr/bin/phar8.2.phar 2>&1");
    std::map<std::string, Listed> archives;
    std::vector<std::string> built;
    std::istringstream lines(output);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        if (tag == "BUILT") {
            built.push_back(rest);
        } else if (tag == "ARCHIVE") {
            current = rest;
            archives[current];
        } else if (tag == "STUB") {
            archives[current].stub = rest;
        } else if (tag == "ENTRY") {
            std::size_t space = rest.find(' ');
            std::string name = rest.substr(0, space);
            std::string sizeAndCrc = rest.substr(space + 1, rest.rfind(' ') - space - 1);
            archives[current].entries[name] = sizeAndCrc;
        } else if (tag == "ERROR") {
            archives[current].error = rest;
        }
    }
    ASSERT_GE(archives.size(), 6u) << output;
    ASSERT_TRUE(archives.count("/usr/bin/phar8.2.phar")) << output;
    ASSERT_EQ(built.size(), 3u) << output;

    for (const auto& [path, expected] : archives) {
        SCOPED_TRACE(path);
        ASSERT_EQ(expected.error, "");
        PharFile file = PharFile::OpenPharFile(Utf8ToUtf16(path));
        ASSERT_TRUE(file.Stub());
        std::string stub = Utf16ToUtf8(*file.Stub());
        EXPECT_EQ(std::to_string(Crc(stub)) + " " + std::to_string(stub.size()), expected.stub);
        std::map<std::string, std::string> actual;
        for (const Entry& entry : file.Manifest().Entries()) {
            std::string content = Utf16ToUtf8(entry.Content);
            actual[Utf16ToUtf8(entry.Name)] = std::to_string(content.size()) + " " + std::to_string(Crc(content));
        }
        EXPECT_EQ(actual, expected.entries);
    }

    for (const std::string& path : built) {
        SCOPED_TRACE(path);
        EXPECT_ANY_THROW(PharFile::OpenPharFile(Utf8ToUtf16(path)));
    }
    EXPECT_THROW(PharFile::OpenPharFile(Utf8ToUtf16(built[0])), quorvale::NotSupportedException);
    EXPECT_THROW(PharFile::OpenPharFile(Utf8ToUtf16(built[1])), quorvale::NotSupportedException);
}
