// Reference searches over small fixture projects, and their answers as text.
#pragma once

#include "RefactoringTestSupport.h"
#include "refactoring/NodeReference.h"
#include "refactoring/RefactoringTypeProvider.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::refactoring::testing {

/// One file of a fixture: a path and its code; at most one file of a row
/// holds the caret mark.
struct FixtureFile {
    const char16_t* Path;
    const char16_t* Code;
};

/// The element searched: the one at the caret, or one described by name and
/// kind (no scope, in the first file) when `Name` is set.
struct SearchedElement {
    const char16_t* Name = nullptr;
    ::quorvale::languageserver::protocol::NodeKind Kind{};
    bool ResolveAliases = true;
};

/// Parsed fixture files, in order, with the searched element.
struct Fixture {
    std::shared_ptr<TestProject> Project;
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> Files;
    std::vector<std::u16string> Codes;
    std::shared_ptr<const implementation::NodeInfo> Element;
    std::unique_ptr<RefactoringTypeProvider> Provider;
};
Fixture MakeFixture(const std::vector<FixtureFile>& files, const SearchedElement& searched = {});

/// "text flags Class" per reference, joined by "; ": flags D (definite) or P
/// (possible), then "decl", "$" and "~" (written differently); the file's
/// name goes first when the row has several files. Class is the element's
/// class name without namespaces.
std::string DescribeReferences(const Fixture& fixture, const std::vector<NodeReference>& references);

} // namespace quorvale::php::refactoring::testing
