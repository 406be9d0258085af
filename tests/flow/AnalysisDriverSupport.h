// A project that is its own analysis driver, recording what the file
// analysis hands it: the published lists, the queued files and the bulk
// queueing, with flags and idleness set by the test.
#pragma once

#include "flow/ProjectAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "project/container/ProjectContainer.h"
#include "types/nodes/ProjectAnalysisDriver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

class DriverProject final : public nodes::project::containers::ProjectContainer,
                            public nodes::project::IProjectAnalysisDriver {
    struct Token {};

public:
    using IFileInfo = nodes::project::IFileInfo;

    DriverProject(Token, std::u16string dir);
    ~DriverProject() override;
    /// A project over the built-in library whose files lie below `dir`.
    static std::shared_ptr<DriverProject> Create(std::u16string dir = u"/project");

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"driver"); }
    text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;

    /// Parses and stores the file (null when it does not parse).
    std::shared_ptr<const nodes::GlobalCodeNode>
    Add(std::u16string path, std::u16string code,
        nodes::project::ContainerUpdateFlags flags = nodes::project::ContainerUpdateFlags::None);

    ProjectAnalysis& Analysis() const { return *ProjectAnalysis::Of(*this); }

    // --- The driver -------------------------------------------------------
    int32_t WarningFlags(const syntax::SourceUnit* unit) const override;
    void UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                              std::span<const errors::CommonError> errors) override;
    void EnqueueNode(const std::shared_ptr<const IFileInfo>& node) override;
    void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, int32_t priority) override;
    bool IsUserIdle() const override { return idle.load(); }
    using ProjectContainer::WarningFlags;

    /// The flags of every file; 64 more for the paths in `open`.
    std::atomic<int32_t> flags{43};
    std::atomic<bool> idle{true};

    /// What was handed over so far.
    struct Record {
        std::map<std::u16string, std::vector<errors::CommonError>> Published;
        std::size_t PublishCount = 0;
        std::vector<std::u16string> Queued;
        std::vector<std::vector<std::u16string>> Batches;
    };
    Record Recorded() const;
    void ClearRecord();
    /// Waits until `done` holds for the record; false after the failsafe.
    bool AwaitRecord(const std::function<bool(const Record&)>& done,
                     std::chrono::seconds failsafe = std::chrono::seconds(60)) const;

private:
    text::SharedString dir_;
    std::shared_ptr<nodes::project::IProjectReferences> references_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    Record record_;
};

/// "PHP0419" for each diagnostic, in order.
std::vector<std::string> Codes(const std::vector<errors::CommonError>& errors);

} // namespace quorvale::php::controlflow::analysis::testing
