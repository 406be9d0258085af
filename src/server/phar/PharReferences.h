// A workspace project's reference to its phar archives: the archives'
// projects as references, and a change of the collection as a change of the
// references. The project makes one each time it resolves its references.
#pragma once

#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <memory>

namespace quorvale::php::languageserver {

class WorkspaceProject;

class PharReferences final : public nodes::project::IProjectReferences {
public:
    using ReferencesChangedEvent = quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>;

    /// A null project is an argument-null error naming "project".
    explicit PharReferences(WorkspaceProject* project);
    ~PharReferences() override;
    PharReferences(const PharReferences&) = delete;
    PharReferences& operator=(const PharReferences&) = delete;

    /// The current phar projects.
    nodes::project::ReferenceList References() const override;
    ReferencesChangedEvent& ReferencesChanged() const override { return state_->Changed; }
    /// Stops following the collection; repeatable.
    void Dispose();

private:
    // Reached by the collection's handler through a weak pointer, so a raise
    // racing with the end of this object calls nothing.
    struct State {
        mutable ReferencesChangedEvent Changed;
        std::atomic<bool> Disposed{false};
    };

    WorkspaceProject& project_;
    std::shared_ptr<State> state_;
    uint64_t token_ = 0;
};

} // namespace quorvale::php::languageserver
