// What a project's analysis asks of the project it analyses: the flags of a
// file, where a file's final diagnostics go, and how files are queued.
#pragma once

#include "types/errors/CommonError.h"
#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::nodes::project {

class IProjectAnalysisDriver {
public:
    virtual ~IProjectAnalysisDriver() = default;

    /// The analysis flags of the file (see `AnalysisFlags`).
    virtual int32_t WarningFlags(const syntax::SourceUnit* unit) const = 0;
    /// The final diagnostics of a file, suppressed ones included (severity 4).
    virtual void UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                                      std::span<const controlflow::analysis::errors::CommonError> errors) = 0;
    virtual void EnqueueNode(const std::shared_ptr<const IFileInfo>& node) = 0;
    virtual void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, int32_t priority) = 0;
    /// Whether queued background work may start now.
    virtual bool IsUserIdle() const = 0;

protected:
    IProjectAnalysisDriver() = default;
    IProjectAnalysisDriver(const IProjectAnalysisDriver&) = default;
    IProjectAnalysisDriver& operator=(const IProjectAnalysisDriver&) = default;
};

/// The driver of a project that publishes nothing: no flags, never idle,
/// commands that do nothing.
class EmptyProjectAnalysisDriver final : public IProjectAnalysisDriver {
public:
    int32_t WarningFlags(const syntax::SourceUnit*) const override { return 0; }
    void UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>&,
                              std::span<const controlflow::analysis::errors::CommonError>) override {}
    void EnqueueNode(const std::shared_ptr<const IFileInfo>&) override {}
    void EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>&, int32_t) override {}
    bool IsUserIdle() const override { return false; }

    static EmptyProjectAnalysisDriver& Instance() {
        static EmptyProjectAnalysisDriver instance;
        return instance;
    }
};

} // namespace quorvale::php::nodes::project
