// Test discovery over real configuration files and test folders in a
// temporary tree.
#include "services/testdiscovery/TestCaseDiscoverer.h"

#include "TestDiscoverySupport.h"

#include "../project/TempFolder.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvale::php::testadapter::phpunit {
namespace {

using testing::TempFolder;
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

std::string TestClass(const std::string& name, const std::string& body = "public function testA() {}") {
    return "<?php\nclass " + name + " extends \\PHPUnit\\Framework\\TestCase {\n    " + body + "\n}\n";
}

// The attributes are joined directly to the element name, so a caller's text has to begin with a
// space, as in " bootstrap=...".
std::string Config(const std::string& suites, const std::string& attributes = "") {
    return "<?xml version=\"1.0\"?>\n<phpunit" + attributes + ">\n<testsuites>\n" + suites + "</testsuites>\n</phpunit>\n";
}

/// "Class::method@line[groups]{suites}" per test, in order.
std::vector<std::string> Describe(const std::vector<PhpUnitTestCase>& tests) {
    std::vector<std::string> rows;
    for (const PhpUnitTestCase& test : tests) {
        // Pest tests have no containing class, so their rows start with the method name, as in
        // "alone@6".
        std::string row = test.Container ? Utf16ToUtf8(test.Container->QualifiedName().ToString()) + "::" : "";
        row += Utf16ToUtf8(test.MethodName) + "@" + std::to_string(test.Line);
        if (!test.Groups.empty()) {
            row += "[";
            for (std::size_t i = 0; i < test.Groups.size(); ++i)
                row += (i ? "," : "") + Utf16ToUtf8(test.Groups[i]);
            row += "]";
        }
        // Suites are shown only for a test in two or more of them. A row without braces therefore
        // doesn't tell which suite the test came from.
        if (test.TestSuites.size() > 1) {
            row += "{";
            for (std::size_t i = 0; i < test.TestSuites.size(); ++i)
                row += (i ? "," : "") + Utf16ToUtf8(test.TestSuites[i]->Name);
            row += "}";
        }
        rows.push_back(row);
    }
    return rows;
}

// Each call builds a new discoverer, so a test can change files between two calls and have them
// read again. The rows are plain strings, built while the discoverer and its suites are still
// alive.
std::vector<std::string> Discover(const TempFolder& folder, const std::string& config = "phpunit.xml") {
    TestCaseDiscoverer discoverer(Utf8ToUtf16((folder / config).string()));
    return Describe(discoverer.EnumerateTests());
}

TEST(TestDiscoveryTest, TheSuffixIsMatchedOnTheWholePathIgnoringCase) {
    TempFolder folder;
    // No suffix is configured, so the default one applies.
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory>tests</directory></testsuite>\n"));
    folder.Write("tests/ContestTest.php", TestClass("ContestTest"));
    // "latest.php" ends in "test.php" once case is ignored, so it is listed. "TestCase.php" below
    // contains "Test", but not at its end, and is left out.
    folder.Write("tests/latest.php", TestClass("LatestTest"));
    folder.Write("tests/TestCase.php", TestClass("CaseTest"));
    // Two folders down and in other letter case: the directory is walked recursively, and the
    // extension is compared without case as well.
    folder.Write("tests/deep/er/OtherTEST.PHP", TestClass("OtherTest"));
    EXPECT_EQ(Discover(folder),
              (std::vector<std::string>{"ContestTest::testA@3", "LatestTest::testA@3", "OtherTest::testA@3"}));
}

TEST(TestDiscoveryTest, PrefixSuffixFilesAndWildcardFolders) {
    TempFolder folder;
    folder.Write("phpunit.xml",
                 Config("<testsuite name=\" s \">\n"
                        "  <directory prefix=\"Unit\" suffix=\"Case.php\">./a/</directory>\n"
                        "  <directory>mods/*/tests</directory>\n"
                        "  <file> b/Single.php </file>\n"
                        "  <file>b/*.php</file>\n"
                        "  <exclude>a</exclude>\n"
                        "</testsuite>\n"
                        "<testsuite name=\"empty\"><file>*</file></testsuite>\n"));
    folder.Write("a/UnitFooCase.php", TestClass("UnitFooTest"));
    // This has the suffix "Case.php" but not the prefix "Unit"; a file must have both.
    folder.Write("a/FooCase.php", TestClass("FooTest"));
    folder.Write("mods/one/tests/ModTest.php", TestClass("ModTest"));
    // The wildcard can stand for "two", but the folder after it must then be "tests", so this file
    // is not reached.
    folder.Write("mods/two/other/NoTest.php", TestClass("NoTest"));
    folder.Write("b/Single.php", TestClass("SingleTest"));
    // Built here rather than through Discover because the suites are read from the same object
    // after the enumeration.
    TestCaseDiscoverer discoverer(Utf8ToUtf16((folder / "phpunit.xml").string()));
    // The file entry comes first although the configuration has it after both directories; the
    // directories keep their written order.
    EXPECT_EQ(Describe(discoverer.EnumerateTests()),
              (std::vector<std::string>{"SingleTest::testA@3", "UnitFooTest::testA@3", "ModTest::testA@3"}));
    // The suite named "empty", whose only entry is the file pattern "*", is not kept.
    ASSERT_EQ(discoverer.Suites().size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(discoverer.Suites()[0].Name), "s");
}

TEST(TestDiscoveryTest, ADistConfigurationWithoutItsBootstrapListsNothing) {
    TempFolder folder;
    // Both configurations get the same text, so the file name alone accounts for the different
    // results below.
    const std::string config =
        Config("<testsuite name=\"unit\"><directory>tests</directory></testsuite>\n", " bootstrap=\"vendor/autoload.php\"");
    folder.Write("phpunit.xml.dist", config);
    folder.Write("phpunit.xml", config);
    folder.Write("tests/ATest.php", TestClass("ATest"));
    // The bootstrap file does not exist yet. That empties the list for the ".dist" name only;
    // "phpunit.xml" still lists its test.
    EXPECT_TRUE(Discover(folder, "phpunit.xml.dist").empty());
    EXPECT_EQ(Discover(folder), std::vector<std::string>{"ATest::testA@3"});
    // The content hardly matters here: once the file exists, the ".dist" configuration lists the
    // same test as the other one.
    folder.Write("vendor/autoload.php", "<?php\n");
    EXPECT_EQ(Discover(folder, "phpunit.xml.dist"), std::vector<std::string>{"ATest::testA@3"});
}

// Two suites: the file's suites are found by folder, whichever separator
// follows it.
TEST(TestDiscoveryTest, TwoSuitesSharingAFolderBothHoldItsTests) {
    TempFolder folder;
    folder.Write("phpunit.xml", Config("<testsuite name=\"one\"><directory>tests</directory></testsuite>\n"
                                       "<testsuite name=\"two\"><directory>tests</directory></testsuite>\n"
                                       "<testsuite name=\"other\"><directory>more</directory></testsuite>\n"));
    folder.Write("tests/ATest.php", TestClass("ATest"));
    folder.Write("more/BTest.php", TestClass("BTest"));
    // ATest is one row with both suites, not one row per suite. BTest belongs to "other" alone, so
    // its row has no braces.
    EXPECT_EQ(Discover(folder), (std::vector<std::string>{"ATest::testA@3{one,two}", "BTest::testA@3"}));
    // The lambda keeps the bootstrap variable, which the call needs but the test does not, out of
    // the test's scope.
    const std::vector<PhpUnitTestSuite> suites = [&] {
        std::optional<std::u16string> bootstrap;
        return PhpUnitParser::GetTestSuites(Utf8ToUtf16((folder / "phpunit.xml").string()), bootstrap);
    }();
    // Only the last separator is a backslash; the folder part keeps the form the platform gave it.
    // The path must still be found in exactly one suite, the one over "more".
    const std::u16string windows = Utf8ToUtf16((folder / "more").string()) + u"\\BTest.php";
    ASSERT_EQ(PhpUnitParser::FindTestSuites(windows, suites).size(), 1u);
}

TEST(TestDiscoveryTest, ClassesAndMethodsThatAreTests) {
    TempFolder folder;
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory suffix=\".php\">tests</directory></testsuite>\n"));
    folder.Write("tests/ATest.php", R"(<?php
namespace App\Tests;
use PHPUnit\Framework\Attributes\Test;
use PHPUnit\Framework\Attributes\Group;
use PHPUnit\Framework\Attributes\Small;
/** @group slow */
#[Small]
class ATest extends \PHPUnit\Framework\TestCase {
    protected function testProtected() {}
    #[Test]
    public function example() {}
    /** @test */
    public function tagged() {}
    /** @scenario */
    public static function staticScenario() {}
    #[Group('db'), Group('db')]
    public function testGrouped() {}
    /** @large */
    public function testLarge() {}
    public function tes() {}
    public function helper() {}
}
abstract class AbstractTest extends \PHPUnit\Framework\TestCase { public function testX() {} }
class Helper extends \PHPUnit\Framework\TestCase { public function testY() {} }
class ViaInterfaceTest implements \PHPUnit\Framework\Test { public function testZ() {} }
class UnrelatedTest { public function testW() {} }
)");
    EXPECT_EQ(Discover(folder),
              (std::vector<std::string>{"App\\Tests\\ATest::example@11[small,slow]",
                                        "App\\Tests\\ATest::tagged@13[small,slow]",
                                        "App\\Tests\\ATest::staticScenario@15[small,slow]",
                                        "App\\Tests\\ATest::testGrouped@17[db,small,slow]",
                                        "App\\Tests\\ATest::testLarge@19[large,small,slow]",
                                        "App\\Tests\\ViaInterfaceTest::testZ@25"}));
}

// An overridden test is one test, at the most derived declaration; a base
// class of another file is followed only by a discoverer that can resolve
// it, unless its name tells.
TEST(TestDiscoveryTest, InheritedAndOverriddenTests) {
    TempFolder folder;
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory>tests</directory></testsuite>\n"));
    // The base lies outside the suite's folder, so the walk never meets it; it can be found only
    // through the library list.
    const auto base = folder.Write("lib/Base.php", "<?php\nabstract class Base extends \\PHPUnit\\Framework\\TestCase {\n"
                                                   "    public function testA() {}\n    public function testB() {}\n}\n");
    // PHP method names ignore case, so TESTB overrides testB. The expected row has the derived
    // spelling and line, with no second row for the base's testB.
    folder.Write("tests/DTest.php",
                 "<?php\nclass DTest extends Base {\n    public function testA() {}\n    public function TESTB() {}\n"
                 "    public function testC() {}\n}\n");
    folder.Write("tests/ETest.php", "<?php\nclass ETest extends Base {}\n");
    // No file declares MyTestBase. Its name alone makes FTest count as a test class, with either
    // discoverer.
    folder.Write("tests/FTest.php", "<?php\nclass FTest extends MyTestBase { public function testF() {} }\n");
    const std::u16string config = Utf8ToUtf16((folder / "phpunit.xml").string());
    // Without resolution the name "Base" says nothing, so DTest and ETest are both missing. The
    // temporary discoverer lives until the end of the whole expression, so it still exists while
    // Describe reads the tests.
    EXPECT_EQ(Describe(TestCaseDiscoverer(config).EnumerateTests()), std::vector<std::string>{"FTest::testF@2"});
    // A named object, because it holds the parsed library trees and has to outlive the tests
    // checked below.
    ResolvingDiscoverer resolving(config, {Utf8ToUtf16(base.string())});
    const std::vector<PhpUnitTestCase> tests = resolving.EnumerateTests();
    EXPECT_EQ(Describe(tests), (std::vector<std::string>{"DTest::testA@3", "DTest::TESTB@4", "DTest::testC@5",
                                                         "ETest::testA@3", "ETest::testB@4", "FTest::testF@2"}));
    // The inherited test is the base's method, in the base's file.
    ASSERT_EQ(tests.size(), 6u);
    EXPECT_EQ(tests[3].FileName, Utf8ToUtf16(base.string()));
}

TEST(TestDiscoveryTest, PestTestsOfFilesWithoutTestClasses) {
    TempFolder folder;
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory suffix=\".php\">tests</directory></testsuite>\n"));
    // A call counts when it has a closure or, like the pending one, a further call chained to it.
    // A bare statement, a second argument that is no closure, the "it(...)" form, a method call
    // and a call inside a function body are all expected to give nothing.
    folder.Write("tests/Unit/MathTest.php", R"(<?php
describe('math', function () {
    it('adds', function () {});
    describe('inner', fn () => test('nested', fn () => 1));
});
test('alone', function () {});
it('pending')->todo();
it('statement');
it('other', 42);
it(...);
$x->it('method', function () {});
function helper() { it('inside a function', function () {}); }
)");
    const std::u16string config = Utf8ToUtf16((folder / "phpunit.xml").string());
    // The same file gives no tests while Pest discovery is off, as it is by default.
    EXPECT_TRUE(Describe(TestCaseDiscoverer(config).EnumerateTests()).empty());
    // The library is empty since no class has to be resolved; the last argument turns Pest
    // discovery on.
    ResolvingDiscoverer pest(config, {}, true);
    const std::vector<PhpUnitTestCase> tests = pest.EnumerateTests();
    // "it" puts its own word before the description, while "test" leaves it bare. Only the
    // innermost describe block is shown, so nested appears under inner without math.
    EXPECT_EQ(Describe(tests), (std::vector<std::string>{"`math` \u2192 it adds@3", "`inner` \u2192 nested@4",
                                                         "alone@6", "it pending@7"}));
    ASSERT_FALSE(tests.empty());
    ASSERT_TRUE(tests[0].ClassName);
    // With no class in the file, the name comes from its path below the configuration's folder,
    // without the extension and with backslashes as separators.
    EXPECT_EQ(Utf16ToUtf8(tests[0].ClassName->ToString()), "tests\\Unit\\MathTest");
    EXPECT_EQ(tests.back().Method, nullptr);
}

TEST(TestDiscoveryTest, FilesDifferingInCaseAreTwoFiles) {
    TempFolder folder;
    // FooTest.php is reached twice, through the folder and through the file entry, and must still
    // be listed once.
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory>a</directory>"
                                       "<file>a/FooTest.php</file></testsuite>\n"));
    folder.Write("a/FooTest.php", TestClass("FooTest"));
    // This needs a file system that tells case apart; elsewhere the write would land in
    // FooTest.php, and there would be one file instead of two.
    folder.Write("a/fooTest.php", TestClass("LowerFooTest"));
    EXPECT_EQ(Discover(folder), (std::vector<std::string>{"FooTest::testA@3", "LowerFooTest::testA@3"}));
}

TEST(TestDiscoveryTest, ALinkBackToAnAncestorIsWalkedOnce) {
    TempFolder folder;
    // The "*" directory matches the tests folder too, so ATest belongs to both suites.
    folder.Write("phpunit.xml", Config("<testsuite name=\"unit\"><directory>tests</directory></testsuite>\n"
                                       "<testsuite name=\"wild\"><directory>*</directory></testsuite>\n"));
    folder.Write("tests/sub/ATest.php", TestClass("ATest"));
    // The first link leads back to the suite's own folder, the second to the folder above it, so a
    // walk that followed them freely would not end by itself.
    std::filesystem::create_directory_symlink(folder / "tests", folder / "tests/sub/loop");
    std::filesystem::create_directory_symlink(folder.Path(), folder / "tests/sub/root");
    const std::vector<std::string> tests = Discover(folder);
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(tests.front(), "ATest::testA@3{unit,wild}");
    // Rows hold no path, so the same file met again through a link could show up as a second equal
    // row.
    EXPECT_EQ(std::count(tests.begin(), tests.end(), tests.front()), 1);
}

TEST(TestDiscoveryTest, BadConfigurationsFailOrGiveNothing) {
    TempFolder folder;
    EXPECT_TRUE(Discover(folder).empty()) << "a missing configuration";
    // The testsuite element is never closed. Malformed XML throws, whereas a missing file above
    // just gives an empty list.
    folder.Write("phpunit.xml", "<phpunit><testsuites><testsuite name=\"x\"></phpunit>");
    EXPECT_THROW(Discover(folder), TestDiscoveryException);
    // The document type by itself is no error here; the file entry made only of the entity simply
    // yields no test.
    folder.Write("phpunit.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE phpunit [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n"
                                "<phpunit><testsuites><testsuite name=\"x\"><file>&e;</file></testsuite></testsuites>"
                                "</phpunit>\n");
    EXPECT_TRUE(Discover(folder).empty()) << "entities are not read";
    // The tags add 19 bytes to the padding, so the file is just over the limit. It is otherwise
    // well formed, so the size is what makes it throw.
    folder.Write("phpunit.xml", "<phpunit>" + std::string(PhpUnitParser::MaxConfigurationBytes, ' ') + "</phpunit>");
    EXPECT_THROW(Discover(folder), TestDiscoveryException);
    // A valid configuration again, so the checks that follow depend only on the test file and on
    // the arguments.
    folder.Write("phpunit.xml", Config("<testsuite name=\"x\"><directory>tests</directory></testsuite>\n"));
    folder.Write("tests/BrokenTest.php", "<?php class BrokenTest extends \\PHPUnit\\Framework\\TestCase { function");
    EXPECT_TRUE(Discover(folder).empty()) << "a file that does not parse";
    EXPECT_THROW(TestCaseDiscoverer(u""), ArgumentException);
    EXPECT_THROW(TestSuiteDirectory(u""), ArgumentException);
    TestCaseDiscoverer discoverer(Utf8ToUtf16((folder / "phpunit.xml").string()));
    EXPECT_THROW(discoverer.CreatePhpUnitTestCases(u""), ArgumentException);
    EXPECT_FALSE(discoverer.IsDist());
}

} // namespace
} // namespace quorvale::php::testadapter::phpunit
