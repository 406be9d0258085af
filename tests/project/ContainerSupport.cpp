/*
 * Parses PHP text into syntax trees for tests and lets a phar project build its nodes that way.
 * CreateNode notes the entry path and passes the content to ParseFile; GetContent reads the code
 * back from such a tree. The noted paths are shared state under a lock, and Created returns a copy
 * of them.
 */
#include "ContainerSupport.h"
#include "PharArchiveBuilder.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "project/phar/PharFile.h"
#include "types/errors/ErrorSink.h"

namespace quorvale::php::nodes::project::testing {

std::shared_ptr<const GlobalCodeNode> ParseFile(std::u16string code, std::u16string path,
                                                std::shared_ptr<const IProject> project) {
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(std::move(code), std::move(path), &sink, unit, factory);
    unit->Parse(*factory, sink);
    AstHelpers::FinalizeSourceUnitProperties(*unit, std::move(project), factory.get());
    // From here the unit is shared as const, so parsing and finalizing must be done before.
    std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
    return GlobalCodeNode::GetNode(shared);
}

std::shared_ptr<ParsedPharProject> ParsedPharProject::Create(const phar::PharFile& file) {
    auto project = std::make_shared<ParsedPharProject>(Token{}, file);
    // CreateNode calls shared_from_this, which throws until a shared_ptr owns the project;
    // initializing therefore waits until make_shared has returned.
    project->Initialize(file);
    return project;
}

std::vector<std::u16string> ParsedPharProject::Created() const {
    std::lock_guard lock(lock_);
    return created_;
}

std::shared_ptr<const IFileInfo> ParsedPharProject::CreateNode(std::u16string_view entryPath,
                                                               std::u16string_view fullPath,
                                                               std::u16string_view content) {
    {
        // The lock covers only the list, so parsing runs without holding it.
        std::lock_guard lock(lock_);
        created_.emplace_back(entryPath);
    }
    // A unit keeps its project weakly, so it is handed the project's owner.
    return ParseFile(std::u16string(content), std::u16string(fullPath),
                     std::static_pointer_cast<const IProject>(shared_from_this()));
}

std::optional<std::u16string> ParsedPharProject::GetContent(const IFileInfo& node) const {
    const auto* root = dynamic_cast<const GlobalCodeNode*>(&node);
    if (!root)
        return std::nullopt;
    // A cast of a null pointer gives null, so a root without a source unit also ends in nullopt.
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(root->Root().SourceUnit());
    return unit ? std::optional<std::u16string>(std::u16string(unit->Code())) : std::nullopt;
}

std::string BuildPharBytes(const std::string& stub, const std::vector<PharTestEntry>& entries) {
    std::vector<quorvale::testing::PharArchiveEntry> converted;
    for (const PharTestEntry& entry : entries)
        converted.push_back({entry.Name, entry.Content, entry.Flags});
    return quorvale::testing::BuildPharArchive(stub, converted);
}

} // namespace quorvale::php::nodes::project::testing
