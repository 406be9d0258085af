// The tests of a PHPUnit configuration: the files its suites name, the test
// classes and test methods declared in them with their groups, and, where
// the project uses Pest, the Pest tests of files that declare no test class.
#pragma once

#include "services/testdiscovery/PhpUnitParser.h"
#include "syntax/QualifiedName.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class GlobalCode;
class LangElement;
class TypeDecl;
class MethodDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::testadapter::phpunit {

/// One test: a method of a test class, or a Pest call.
struct PhpUnitTestCase {
    std::u16string MethodName;
    /// The path of the file that declares the test.
    std::u16string FileName;
    std::vector<std::u16string> Groups;
    /// The method declaration, or a Pest test's closure; null for a Pest test
    /// without one.
    const syntax::ast::LangElement* Method = nullptr;
    /// The test class; null for a Pest test.
    const syntax::ast::TypeDecl* Container = nullptr;
    std::vector<const PhpUnitTestSuite*> TestSuites;
    /// 1-based.
    int32_t Line = 0;
    /// The class to report when there is no container (Pest).
    std::optional<syntax::QualifiedName> ClassName;
};

class TestCaseDiscoverer {
public:
    /// A parsed file: its tree (whose unit is a semantic source unit, with
    /// its line table) and whatever keeps it alive.
    struct ParsedFile {
        const syntax::ast::GlobalCode* Root = nullptr;
        std::shared_ptr<const void> Owner;
    };

    /// An empty path fails naming "phpunitXmlPath".
    explicit TestCaseDiscoverer(std::u16string phpunitXmlPath, const ITestFiles& files = LocalTestFiles::Instance());
    virtual ~TestCaseDiscoverer();

    const std::u16string& ConfigurationPath() const noexcept { return path_; }
    /// The configuration is the ".dist" one.
    bool IsDist() const noexcept;
    /// The tests of every suite's files in the order collected; the suites
    /// stay alive with this discoverer.
    std::vector<PhpUnitTestCase> EnumerateTests();
    const std::vector<PhpUnitTestSuite>& Suites() const noexcept { return suites_; }

    /// The test cases of one file; an empty path fails naming "sourcepath".
    std::vector<PhpUnitTestCase> CreatePhpUnitTestCases(const std::u16string& path);

    static const std::vector<syntax::QualifiedName>& TestBaseTypes();

protected:
    /// The file read from disk and parsed at the newest level (no short
    /// open tags); none when it does not parse.
    virtual std::optional<ParsedFile> ParseSourceFile(const std::u16string& path);
    /// The declaration of a class the file does not declare; none here.
    virtual const syntax::ast::TypeDecl* ResolveClass(const syntax::QualifiedName& name);
    /// The 1-based line of an element; 0 when its unit keeps no line table.
    static int32_t LineOf(const syntax::ast::LangElement& element);
    /// Whether files without test classes are searched for Pest tests.
    virtual bool FindsPestTests() const { return false; }

    const ITestFiles& Files() const noexcept { return files_; }

private:
    bool IsTestClass(const syntax::ast::TypeDecl& type);
    void GetTestCases(const syntax::ast::TypeDecl& type, const std::u16string& path,
                      const std::vector<const PhpUnitTestSuite*>& suites, std::vector<PhpUnitTestCase>& into);
    void SelectPestTests(const syntax::ast::LangElement& scope, const std::u16string& path,
                         const std::vector<const PhpUnitTestSuite*>& suites, std::u16string_view prefix,
                         std::vector<PhpUnitTestCase>& into);
    std::optional<syntax::QualifiedName> PestClassName(const std::u16string& path) const;

    std::u16string path_;
    const ITestFiles& files_;
    std::vector<PhpUnitTestSuite> suites_;
    std::vector<std::shared_ptr<const void>> kept_;
};

/// The groups of a test method and of the classes around it: `Group`,
/// `Small`, `Medium` and `Large` attributes, and group and size tags.
class PHPUnitGroups {
public:
    PHPUnitGroups() = delete;
    /// Appends the element's groups and those of its containing class, each
    /// once.
    static void GetGroups(const syntax::ast::LangElement& element, std::vector<std::u16string>& groups);
};

} // namespace quorvale::php::testadapter::phpunit
