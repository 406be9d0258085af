// Test discovery against PHPUnit itself: on fixture trees, the tests of each
// suite and the groups equal what Debian's `phpunit` lists, but for the
// differences named below.
#include "TestDiscoverySupport.h"

#include "../project/TempFolder.h"
#include "syntax/ast/Declarations.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::testadapter::phpunit {
namespace {

using testing::TempFolder;
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

/// The " - " lines PHPUnit prints after its listing's heading.
std::vector<std::string> Listed(const std::filesystem::path& folder, const std::string& arguments) {
    // Changing into the folder lets phpunit find its phpunit.xml there. The arguments reach the
    // shell unquoted, so suite names must not contain blanks or shell characters. Error output is
    // merged in, but only lines in listing form are kept.
    const std::string command = "cd '" + folder.string() + "' && phpunit " + arguments + " 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the pipe cannot be opened the result is empty, just as for a listing without entries. The
    // minimum count in the test tells such a run from a real match.
    if (!pipe)
        return lines;
    char buffer[4096];
    std::string output;
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    ::pclose(pipe);
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a line break still counts and runs to the end of the output.
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        // The line " - DTest::testA" becomes "DTest::testA", the same form the test builds for the
        // discoverer's side.
        if (line.starts_with(" - "))
            lines.push_back(line.substr(3));
        start = end + 1;
    }
    return lines;
}

bool PhpUnitAvailable() { return std::system("phpunit --version > /dev/null 2>&1") == 0; }

// "DTest" passes, "PreFooCase" ends in "case" and does not. The length check comes first because
// the subtraction would wrap around for shorter names.
bool EndsWithTestIgnoringCase(const std::string& className) {
    if (className.size() < 4)
        return false;
    std::string tail = className.substr(className.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == "test";
}

// Lays out one small tree in which each file exercises a rule of discovery. The suite names and
// class names are repeated in the test's expectations, so change them together.
void WriteFixture(const TempFolder& folder) {
    // shared1 and shared2 name the same folder, so CTest must belong to both. The prefixed suite
    // filters on both ends of the file name, and the last one has a wildcard for its folder.
    folder.Write("phpunit.xml", R"(<?xml version="1.0"?>
<phpunit bootstrap="lib/bootstrap.php">
<testsuites>
  <testsuite name="unit"><directory>tests/unit</directory></testsuite>
  <testsuite name="shared1"><directory>tests/shared</directory></testsuite>
  <testsuite name="shared2"><directory>tests/shared</directory><file>tests/single/SingleTest.php</file></testsuite>
  <testsuite name="prefixed"><directory prefix="Pre" suffix="Case.php">tests/p</directory></testsuite>
  <testsuite name="wild"><directory>mods/*</directory></testsuite>
</testsuites>
</phpunit>
)");
    // This is how PHPUnit gets to know Base. The discoverer is handed Base.php directly in the
    // test.
    folder.Write("lib/bootstrap.php", "<?php\nrequire_once __DIR__ . '/Base.php';\n");
    folder.Write("lib/Base.php", "<?php\nabstract class Base extends \\PHPUnit\\Framework\\TestCase {\n"
                                 "    public function testA() {}\n    /** @group base */\n    public function testB() {}\n"
                                 "    abstract public function testAbstract();\n}\n");
    // Mixes an overridden, an inherited, an annotated and a static test method with a protected
    // one and a plain helper, so the rules for methods meet in one class.
    folder.Write("tests/unit/DTest.php",
                 "<?php\nclass DTest extends Base {\n    public function testA() {}\n    /** @group slow */\n"
                 "    public function testC() {}\n    /** @test */\n    public function tagged() {}\n"
                 "    protected function testProtected() {}\n    public function helper() {}\n"
                 "    public function testAbstract() {}\n    public static function testStatic() {}\n}\n");
    // Sits two folders down, to show that suites are walked recursively, and has its group on the
    // class instead of the method.
    folder.Write("tests/unit/sub/deeper/ETest.php",
                 "<?php\n/** @group outer */\nclass ETest extends \\PHPUnit\\Framework\\TestCase {\n"
                 "    /** @large */\n    public function testL() {}\n}\n");
    folder.Write("tests/unit/sub/NotATestFile.php", "<?php\nclass NotATestFile {}\n");
    folder.Write("tests/shared/CTest.php",
                 "<?php\nclass CTest extends \\PHPUnit\\Framework\\TestCase { /** @small */ public function testS() {} }\n");
    folder.Write("tests/single/SingleTest.php",
                 "<?php\nclass SingleTest extends \\PHPUnit\\Framework\\TestCase { public function testOne() {} }\n");
    folder.Write("tests/p/PreFooCase.php",
                 "<?php\nclass PreFooCase extends \\PHPUnit\\Framework\\TestCase { public function testQ() {} }\n");
    // Has the suffix of the prefixed suite but not its prefix, so it must appear in neither list.
    folder.Write("tests/p/OtherCase.php",
                 "<?php\nclass OtherCase extends \\PHPUnit\\Framework\\TestCase { public function testR() {} }\n");
    folder.Write("mods/one/ModTest.php",
                 "<?php\nclass ModTest extends \\PHPUnit\\Framework\\TestCase { public function testM() {} }\n");
    // A link back to an ancestor: both walk the folder once.
    std::filesystem::create_directory_symlink(folder / "tests/unit", folder / "tests/unit/sub/loop");
}

TEST(TestDiscoveryOracleTest, SuitesTestsAndGroupsAgreeWithPhpUnit) {
    if (!PhpUnitAvailable())
        GTEST_SKIP() << "phpunit is not installed";
    TempFolder folder;
    WriteFixture(folder);
    // The discoverer must outlive `tests`, because each test case points at suites that it owns.
    ResolvingDiscoverer discoverer(Utf8ToUtf16((folder / "phpunit.xml").string()),
                                   {Utf8ToUtf16((folder / "lib/Base.php").string())});
    const std::vector<PhpUnitTestCase> tests = discoverer.EnumerateTests();

    std::size_t compared = 0;
    std::vector<std::string> named;
    for (const PhpUnitTestSuite& suite : discoverer.Suites()) {
        const std::string name = Utf16ToUtf8(suite.Name);
        // Multisets let a test that is reported twice within one suite show up as a difference,
        // which a plain set would hide.
        std::multiset<std::string> ours;
        for (const PhpUnitTestCase& test : tests)
            if (std::find(test.TestSuites.begin(), test.TestSuites.end(), &suite) != test.TestSuites.end())
                ours.insert(Utf16ToUtf8(test.Container->QualifiedName().ToString()) + "::" +
                            Utf16ToUtf8(test.MethodName));
        std::multiset<std::string> theirs;
        for (const std::string& listed : Listed(folder.Path(), "--testsuite " + name + " --list-tests")) {
            // PHPUnit takes any test case class of a file; the editor's list
            // keeps to classes named "...Test".
            const std::string className = listed.substr(0, listed.find("::"));
            // Skipped entries are collected and not just dropped. The check after the loop allows
            // exactly one, so a new difference of this sort fails the test.
            if (!EndsWithTestIgnoringCase(className)) {
                named.push_back(name + ": " + listed);
                continue;
            }
            theirs.insert(listed);
        }
        EXPECT_EQ(ours, theirs) << "suite " << name;
        // Counts only entries that were really compared. Without this count, two empty lists would
        // agree in each suite.
        compared += theirs.size();
    }
    EXPECT_EQ(discoverer.Suites().size(), 5u);
    EXPECT_GE(compared, 9u) << "the fixture's tests were not listed";
    EXPECT_EQ(named, (std::vector<std::string>{"prefixed: PreFooCase::testQ"}));

    // PHPUnit puts tests without a group into "default".
    std::set<std::string> ours;
    // Groups are compared as a set over all tests, so a group counts once however many tests carry
    // it.
    for (const PhpUnitTestCase& test : tests) {
        if (test.Groups.empty())
            ours.insert("default");
        for (const std::u16string& group : test.Groups)
            ours.insert(Utf16ToUtf8(group));
    }
    const std::vector<std::string> listed = Listed(folder.Path(), "--list-groups");
    EXPECT_EQ(ours, std::set<std::string>(listed.begin(), listed.end()));
}

} // namespace
} // namespace quorvale::php::testadapter::phpunit
