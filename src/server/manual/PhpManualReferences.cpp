/*
 * Relays the manual collection's change event to the subscribers of one project. Both constructors
 * fill the shared state before they subscribe, and the first Dispose, called directly or by the
 * destructor, ends the subscription. The roots are not stored here: each request reads the
 * collection's current selection.
 */
#include "server/manual/PhpManualReferences.h"

#include "server/WorkspaceProject.h"

namespace quorvale::php::languageserver {

PhpManualReferences::PhpManualReferences(const nodes::project::IProject* project, PhpManualCollection& collection)
    : collection_(collection), state_(std::make_shared<State>()) {
    state_->Project = project;
    Subscribe();
}

PhpManualReferences::PhpManualReferences(WorkspaceProject& project, PhpManualCollection& collection)
    : collection_(collection), state_(std::make_shared<State>()) {
    state_->Workspace = &project;
    Subscribe();
}

PhpManualReferences::~PhpManualReferences() {
    Dispose();
}

void PhpManualReferences::Subscribe() {
    token_ = collection_.ReferencesChanged().Add(
        [weak = std::weak_ptr<State>(state_)](const nodes::project::ReferencesChangedEventArgs&) {
            // The local shared pointer keeps the state alive to the end of this call, even if the
            // owner is destroyed on another thread meanwhile.
            std::shared_ptr<State> state = weak.lock();
            if (!state || state->Disposed.load(std::memory_order_acquire))
                return;
            // Project is null when the workspace constructor was used, so the event then names no
            // project.
            state->Changed.Raise(nodes::project::ReferencesChangedEventArgs{state->Project});
            if (WorkspaceProject* workspace = state->Workspace) {
                workspace->EnqueueOpenedDocuments();
                workspace->ReanalyseAll(true);
            }
        });
}

nodes::project::ReferenceList PhpManualReferences::References() const {
    return collection_.RootReferences();
}

void PhpManualReferences::Dispose() {
    // The exchange lets one caller through, so the token is removed once even when two threads
    // dispose together.
    if (state_->Disposed.exchange(true, std::memory_order_acq_rel))
        return;
    collection_.ReferencesChanged().Remove(token_);
}

} // namespace quorvale::php::languageserver
