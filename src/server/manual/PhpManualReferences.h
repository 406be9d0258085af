// A project's reference to the manual selection: the selected library as the
// project's built-in declarations. A new selection tells the project (its
// references change) and, for a workspace project, has its open documents
// and then everything analysed again.
#pragma once

#include "server/manual/PhpManualCollection.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <memory>

namespace quorvale::php::languageserver {

class WorkspaceProject;

class PhpManualReferences final : public nodes::project::IProjectReferences {
public:
    using ReferencesChangedEvent = quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>;

    /// The references of a project container (`project` is named in the
    /// change events; it may be null).
    explicit PhpManualReferences(const nodes::project::IProject* project,
                                 PhpManualCollection& collection = PhpManualCollection::Instance());
    /// The references of a workspace project, which re-analyses on a change.
    explicit PhpManualReferences(WorkspaceProject& project,
                                 PhpManualCollection& collection = PhpManualCollection::Instance());
    ~PhpManualReferences() override;
    PhpManualReferences(const PhpManualReferences&) = delete;
    PhpManualReferences& operator=(const PhpManualReferences&) = delete;

    /// The collection's roots; empty before the first selection.
    nodes::project::ReferenceList References() const override;
    ReferencesChangedEvent& ReferencesChanged() const override { return state_->Changed; }
    /// Stops following the collection; repeatable.
    void Dispose();

private:
    // What a change handler reaches; it holds the state only weakly, so a
    // raise racing with the end of this object finds nothing to call.
    struct State {
        const nodes::project::IProject* Project = nullptr;
        WorkspaceProject* Workspace = nullptr;
        mutable ReferencesChangedEvent Changed;
        std::atomic<bool> Disposed{false};
    };

    void Subscribe();

    PhpManualCollection& collection_;
    std::shared_ptr<State> state_;
    PhpManualCollection::ReferencesChangedEvent::Token token_ = 0;
};

} // namespace quorvale::php::languageserver
