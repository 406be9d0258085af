// Test helpers for project containers: a concrete project, bare file nodes,
// PHP files parsed into root nodes, a phar project that parses its entries,
// and stored-only phar archives written byte by byte.
#pragma once

#include "nodes/GlobalCodeNode.h"
#include "project/container/PharProjectContainer.h"
#include "project/container/ProjectContainer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project::testing {

/// A file node that is only a path.
class FakeFile final : public IFileInfo {
public:
    explicit FakeFile(std::u16string_view path) : path_(text::SharedString::Make(path)) {}
    text::SharedString FilePath() const override { return path_; }

private:
    text::SharedString path_;
};

inline std::shared_ptr<const IFileInfo> File(std::u16string_view path) {
    return std::make_shared<FakeFile>(path);
}

class TestProject final : public containers::ProjectContainer {
    struct Token {};

public:
    TestProject(Token, std::u16string dir) : dir_(text::SharedString::Make(dir)) {}
    static std::shared_ptr<TestProject> Create(std::u16string dir = u"/nonexistent/test-project") {
        return std::make_shared<TestProject>(Token{}, std::move(dir));
    }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"test"); }
    text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return false; }
    void CheckIfUpdateCompleted() override { completionChecks.fetch_add(1); }
    std::vector<std::shared_ptr<IProjectReferences>> ResolveReferences() const override { return providers; }

    /// Read by `ResolveReferences` (set before the first `References`).
    std::vector<std::shared_ptr<IProjectReferences>> providers;
    std::atomic<int> completionChecks{0};

private:
    text::SharedString dir_;
};

/// A PHP text parsed with the semantic factory as the file `path`; the node
/// keeps its unit alive. `project` becomes the unit's project.
std::shared_ptr<const GlobalCodeNode> ParseFile(std::u16string code, std::u16string path,
                                                std::shared_ptr<const IProject> project = nullptr);

/// A phar project whose entries are parsed PHP files.
class ParsedPharProject final : public containers::PharProjectContainer {
    struct Token {};

public:
    ParsedPharProject(Token, const phar::PharFile& file) : PharProjectContainer(&file) {}
    static std::shared_ptr<ParsedPharProject> Create(const phar::PharFile& file);

    /// Entry paths given to `CreateNode`, in arrival order.
    std::vector<std::u16string> Created() const;

protected:
    std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view entryPath, std::u16string_view fullPath,
                                                std::u16string_view content) override;
    std::optional<std::u16string> GetContent(const IFileInfo& node) const override;

private:
    mutable std::mutex lock_;
    std::vector<std::u16string> created_;
};

struct PharTestEntry {
    std::string Name;
    std::string Content;
    /// The default marks a plain file (permission bits 0666).
    uint32_t Flags = 0x1B6;
};

/// A stored-only archive in PHP's format: stub, manifest, contents.
std::string BuildPharBytes(const std::string& stub, const std::vector<PharTestEntry>& entries);

} // namespace quorvale::php::nodes::project::testing
