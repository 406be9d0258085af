// Test helpers for composer packages: a logger that records, a workspace
// project whose references are its composer packages, and one indexing of a
// workspace (project, composer collection, composer references).
#pragma once

#include "library/stubs/PackageStubCache.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/container/ProjectContainer.h"
#include "project/packages/ComposerJobs.h"
#include "project/packages/ComposerReferences.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project::testing {

inline std::u16string U16(const std::string& text) {
    return quorvale::text::Utf8ToUtf16(text);
}

/// For one test: short composer timings, no remote check and a stub cache
/// folder of the test's own; the defaults come back at the end.
class ShortTimings {
public:
    explicit ShortTimings(const std::filesystem::path& cacheFolder,
                          std::chrono::milliseconds settle = std::chrono::milliseconds(50)) {
        ComposerReferencesSetup::SetCooldown(std::chrono::milliseconds(0));
        ComposerReferencesSetup::SetCooldownPoll(std::chrono::milliseconds(5));
        ComposerReferencesSetup::SetSettle(settle);
        ComposerReferencesSetup::SetSettlePoll(std::chrono::milliseconds(10));
        ComposerReferencesSetup::SetOnlineCacheEnabled(false);
        library::PackageStubCache::Instance().SetCacheFolder(U16(cacheFolder.string()));
    }
    ~ShortTimings() {
        ComposerReferencesSetup::SetCooldown(std::chrono::milliseconds(2000));
        ComposerReferencesSetup::SetCooldownPoll(std::chrono::milliseconds(100));
        ComposerReferencesSetup::SetSettle(std::chrono::milliseconds(60000));
        ComposerReferencesSetup::SetSettlePoll(std::chrono::milliseconds(5000));
        ComposerReferencesSetup::SetOnlineCacheEnabled(true);
        library::PackageStubCache::Instance().SetCacheFolder(u"");
    }
    ShortTimings(const ShortTimings&) = delete;
    ShortTimings& operator=(const ShortTimings&) = delete;
};

class RecordingLogger final : public IProjectLogger {
public:
    void Log(bool isError, std::u16string_view message) const override {
        std::lock_guard lock(mutex_);
        lines_.push_back((isError ? "E " : "I ") + quorvale::text::Utf16ToUtf8(message));
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Has(std::string_view start) const {
        for (const std::string& line : Lines())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> lines_;
};

/// A workspace project whose references are its composer packages; its
/// composer collection reads the root's installed.json.
class WorkspaceProject final : public containers::ProjectContainer {
public:
    explicit WorkspaceProject(std::u16string dir) : dir_(quorvale::text::SharedString::Make(dir)) {}
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"ws"); }
    quorvale::text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return true; }
    bool EnableFileWatcher() const override { return false; }
    std::shared_ptr<const IProjectLogger> Logger() const override { return logger; }
    std::vector<std::shared_ptr<IProjectReferences>> ResolveReferences() const override { return {references}; }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<IProjectReferences> references;

private:
    quorvale::text::SharedString dir_;
};

/// One indexing of a workspace: the project, its composer collection and its
/// composer references.
struct Indexing {
    explicit Indexing(const std::filesystem::path& root) {
        project = std::make_shared<WorkspaceProject>(U16(root.string()));
        composerNodes = project->ComposerNodes();
        references = packages::ComposerReferencesProvider::GetReferences(project);
        project->references = references;
    }
    ~Indexing() {
        // A disposed set forgets its installed.json files: take them first.
        const auto nodes = references->AllNodeReferences();
        references->Dispose();
        for (const auto& node : nodes)
            node->JobCompletion().wait();
        // As the server does at shutdown: no job thread is left unjoined.
        packages::ComposerJobs::Instance().StopAndJoin();
        project->Dispose();
    }
    /// Waits for every installed.json's job to end.
    void Wait() const {
        for (const auto& node : references->AllNodeReferences())
            ASSERT_EQ(node->JobCompletion().wait_for(std::chrono::seconds(600)), std::future_status::ready);
    }
    bool Finds(std::u16string_view name) const {
        return project->Tables()->GetClass(syntax::QualifiedName::Parse(name, true)) != nullptr;
    }
    const RecordingLogger& Log() const { return *project->logger; }

    std::shared_ptr<WorkspaceProject> project;
    std::shared_ptr<ComposerNodesCollection> composerNodes;
    std::shared_ptr<packages::ComposerReferences> references;
};

} // namespace quorvale::php::nodes::project::testing
