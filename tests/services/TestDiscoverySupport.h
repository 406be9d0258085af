// A test discoverer that also resolves the classes of given library files,
// as the workspace's does through its tables.
#pragma once

#include "services/testdiscovery/TestCaseDiscoverer.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::testadapter::phpunit {

class ResolvingDiscoverer final : public TestCaseDiscoverer {
public:
    ResolvingDiscoverer(std::u16string path, std::vector<std::u16string> library, bool pest = false)
        : TestCaseDiscoverer(std::move(path)), library_(std::move(library)), pest_(pest) {}

protected:
    const syntax::ast::TypeDecl* ResolveClass(const syntax::QualifiedName& name) override;
    bool FindsPestTests() const override { return pest_; }

private:
    std::vector<std::u16string> library_;
    std::vector<std::shared_ptr<const void>> kept_;
    bool pest_;
};

} // namespace quorvale::php::testadapter::phpunit
