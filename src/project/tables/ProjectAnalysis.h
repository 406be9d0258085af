// The analysis of one project without the flow analysis: it owns the
// project's tables with references and analyses nothing. The flow analysis
// derives its file analysis from it.
#pragma once

#include "project/container/ProjectContainer.h"
#include "project/tables/ProjectTablesWithReferences.h"

#include <memory>

namespace quorvale::php::controlflow::analysis {
class ILocalsTable;
class IRoutine;
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::nodes::project::containers {

class ProjectAnalysis : public IProjectAnalysis {
public:
    explicit ProjectAnalysis(ProjectContainer& project);
    ~ProjectAnalysis() override;

    /// The project with its references.
    std::shared_ptr<const tables::ITables> Tables() const override { return view_; }
    const std::shared_ptr<ProjectTablesWithReferences>& View() const noexcept { return view_; }

    /// The routine's locals table after analysing it over the project's
    /// tables when needed; null when it cannot be analysed (or no flow
    /// analysis is installed and it never was).
    std::shared_ptr<const controlflow::analysis::ILocalsTable>
    EnsureRoutineAnalysed(const std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const;

    void Dispose() override;

private:
    std::shared_ptr<ProjectTablesWithReferences> view_;
};

} // namespace quorvale::php::nodes::project::containers
