// The analysis of one project until the flow analysis exists: it owns the
// project's tables with references and analyses nothing.
#pragma once

#include "project/container/ProjectContainer.h"
#include "project/tables/ProjectTablesWithReferences.h"

#include <memory>

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::nodes::project::containers {

class ProjectAnalysis final : public IProjectAnalysis {
public:
    explicit ProjectAnalysis(ProjectContainer& project);
    ~ProjectAnalysis() override;

    /// The project with its references.
    std::shared_ptr<const tables::ITables> Tables() const override { return view_; }
    const std::shared_ptr<ProjectTablesWithReferences>& View() const noexcept { return view_; }

    /// The state of an analysed routine; none: nothing is analysed yet, so
    /// what only an analysis could tell is mixed.
    std::shared_ptr<const void> EnsureRoutineAnalysed(const controlflow::analysis::IRoutine& routine) const;

    void Dispose() override;

private:
    std::shared_ptr<ProjectTablesWithReferences> view_;
};

} // namespace quorvale::php::nodes::project::containers
