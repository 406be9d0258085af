#include "project/tables/ProjectAnalysis.h"

#include "types/RoutineAnalysisHooks.h"

namespace quorvale::php::nodes::project::containers {

ProjectAnalysis::ProjectAnalysis(ProjectContainer& project)
    : view_(std::make_shared<ProjectTablesWithReferences>(project)) {}

ProjectAnalysis::~ProjectAnalysis() {
    Dispose();
}

std::shared_ptr<const controlflow::analysis::ILocalsTable>
ProjectAnalysis::EnsureRoutineAnalysed(const std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const {
    return controlflow::analysis::RoutineAnalysisHooks::EnsureRoutineAnalysed(routine, view_);
}

void ProjectAnalysis::Dispose() {
    view_->Dispose();
    // A class graph holds the project's type nodes, whose units hold the
    // project: kept past the project's end, it would keep the project alive.
    view_->DropGraphs();
}

} // namespace quorvale::php::nodes::project::containers
