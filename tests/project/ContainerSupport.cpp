#include "ContainerSupport.h"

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
    std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
    return GlobalCodeNode::GetNode(shared);
}

std::shared_ptr<ParsedPharProject> ParsedPharProject::Create(const phar::PharFile& file) {
    auto project = std::make_shared<ParsedPharProject>(Token{}, file);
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
        std::lock_guard lock(lock_);
        created_.emplace_back(entryPath);
    }
    // The units point to their project without owning it: the project owns
    // them (through its store and tables), and outlives them in the tests.
    std::shared_ptr<const IProject> self(std::shared_ptr<const void>(), static_cast<const IProject*>(this));
    return ParseFile(std::u16string(content), std::u16string(fullPath), self);
}

std::optional<std::u16string> ParsedPharProject::GetContent(const IFileInfo& node) const {
    const auto* root = dynamic_cast<const GlobalCodeNode*>(&node);
    if (!root)
        return std::nullopt;
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(root->Root().SourceUnit());
    return unit ? std::optional<std::u16string>(std::u16string(unit->Code())) : std::nullopt;
}

namespace {

void PutUInt32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

std::string BuildPharBytes(const std::string& stub, const std::vector<PharTestEntry>& entries) {
    std::string manifest;
    PutUInt32(manifest, static_cast<uint32_t>(entries.size()));
    manifest += std::string("\x11\x10", 2); // API 1.1.1
    PutUInt32(manifest, 0x10000);           // global flags: signed (no signature is read)
    PutUInt32(manifest, 0);                 // no alias
    PutUInt32(manifest, 0);                 // no metadata
    std::string contents;
    for (const PharTestEntry& entry : entries) {
        PutUInt32(manifest, static_cast<uint32_t>(entry.Name.size()));
        manifest += entry.Name;
        PutUInt32(manifest, static_cast<uint32_t>(entry.Content.size())); // uncompressed
        PutUInt32(manifest, 1700000000);                                  // time stamp
        PutUInt32(manifest, static_cast<uint32_t>(entry.Content.size())); // stored
        PutUInt32(manifest, 0);                                           // crc (not checked here)
        PutUInt32(manifest, entry.Flags);
        PutUInt32(manifest, 0); // no metadata
        contents += entry.Content;
    }
    std::string archive = stub;
    PutUInt32(archive, static_cast<uint32_t>(manifest.size()));
    return archive + manifest + contents;
}

} // namespace quorvale::php::nodes::project::testing
