#include "project/tables/ProjectAnalysis.h"

namespace quorvale::php::nodes::project::containers {

ProjectAnalysis::ProjectAnalysis(ProjectContainer& project)
    : view_(std::make_shared<ProjectTablesWithReferences>(project)) {}

ProjectAnalysis::~ProjectAnalysis() {
    Dispose();
}

std::shared_ptr<const void> ProjectAnalysis::EnsureRoutineAnalysed(const controlflow::analysis::IRoutine&) const {
    return nullptr;
}

void ProjectAnalysis::Dispose() {
    view_->Dispose();
    // A class graph holds the project's type nodes, whose units hold the
    // project: kept past the project's end, it would keep the project alive.
    view_->DropGraphs();
}

} // namespace quorvale::php::nodes::project::containers
