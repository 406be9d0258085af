/*
 * Relays the archive collection's change event to one project's subscribers and lists the archives
 * afresh on each request. The subscription runs from the constructor to the first Dispose, which
 * the destructor also calls, so the workspace project must stay alive until then.
 */
#include "server/phar/PharReferences.h"

#include "server/WorkspaceProject.h"
#include "server/phar/PharProjectsCollection.h"
#include "text/Exceptions.h"

namespace quorvale::php::languageserver {

namespace {

WorkspaceProject& Required(WorkspaceProject* project) {
    if (!project)
        throw ArgumentNullException("project");
    return *project;
}

} // namespace

PharReferences::PharReferences(WorkspaceProject* project)
    : project_(Required(project)), state_(std::make_shared<State>()) {
    token_ = project_.PharProjects().ReferencesChanged().Add(
        [weak = std::weak_ptr<State>(state_)](const nodes::project::ReferencesChangedEventArgs& args) {
            std::shared_ptr<State> state = weak.lock();
            // The flag silences a call that arrives after Dispose has begun while the state still
            // exists.
            if (state && !state->Disposed.load(std::memory_order_acquire))
                state->Changed.Raise(args);
        });
}

PharReferences::~PharReferences() {
    Dispose();
}

nodes::project::ReferenceList PharReferences::References() const {
    nodes::project::ReferenceList references;
    // The loop runs over a fresh copy of the list, so moving its pointers out leaves the
    // collection's map untouched.
    for (auto& project : project_.PharProjects().Projects())
        references.push_back(std::static_pointer_cast<const nodes::project::IReference>(std::move(project)));
    return references;
}

void PharReferences::Dispose() {
    if (state_->Disposed.exchange(true, std::memory_order_acq_rel))
        return;
    project_.PharProjects().ReferencesChanged().Remove(token_);
}

} // namespace quorvale::php::languageserver
