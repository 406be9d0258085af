// Test discovery over the workspace's projects: test files come from the
// projects' trees when they know the file (open documents as edited), base
// classes from their tables, and Pest tests are looked for when the project
// has Pest.
#pragma once

#include "services/testdiscovery/TestCaseDiscoverer.h"

#include <memory>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::languageserver::tests {

class TestCaseDiscoverer final : public testadapter::phpunit::TestCaseDiscoverer {
public:
    using Projects = std::vector<std::shared_ptr<const nodes::project::IProject>>;

    /// `projects` are asked in order; null ones are skipped.
    TestCaseDiscoverer(std::u16string phpunitXmlPath, Projects projects, bool pest,
                       const testadapter::phpunit::ITestFiles& files = testadapter::phpunit::LocalTestFiles::Instance());

    /// Whether the tables know `Pest\TestSuite`, the sign that Pest is installed.
    static bool HasPest(const nodes::project::IProject& project);

protected:
    std::optional<ParsedFile> ParseSourceFile(const std::u16string& path) override;
    const syntax::ast::TypeDecl* ResolveClass(const syntax::QualifiedName& name) override;
    bool FindsPestTests() const override { return pest_; }

private:
    Projects projects_;
    bool pest_;
    std::vector<std::shared_ptr<const void>> kept_;
};

} // namespace quorvale::php::languageserver::tests
