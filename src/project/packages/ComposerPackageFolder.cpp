/*
 * Holds the parsed files of one package and takes its name, path and logger from the package
 * project when it is created. A nested composer collection lives beside the container under its
 * own lock and is given up on disposal. Nodes that arrive are analysed on the calling thread and
 * then passed to the base container.
 */
#include "project/packages/ComposerPackageFolder.h"

#include "nodes/GlobalCodeNode.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/packages/ComposerPackageProject.h"
#include "text/Exceptions.h"

namespace quorvale::php::nodes::project::packages {

std::shared_ptr<ComposerPackageFolder>
ComposerPackageFolder::Create(const std::shared_ptr<const ComposerPackageProject>& package, ReferenceList references) {
    if (!package)
        throw ArgumentNullException("package");
    auto folder = std::make_shared<ComposerPackageFolder>(Token{}, package->Model().Name,
                                                          text::SharedString::Make(package->FullPath()),
                                                          std::move(references), package->Logger());
    return folder;
}

ComposerPackageFolder::ComposerPackageFolder(Token, text::SharedString name, text::SharedString dir,
                                             ReferenceList references, std::shared_ptr<const IProjectLogger> logger)
    : name_(std::move(name)), dir_(std::move(dir)),
      references_(std::make_shared<PackageReferences>(std::move(references))), logger_(std::move(logger)) {
    // Not initialised: the folder's own collection only answers which files
    // belong to packages nested in the package's vendor folder.
    composerNodes_ = std::make_shared<ComposerNodesCollection>(this);
}

// The caller's copy keeps the collection object alive even if `Dispose` runs meanwhile, though it
// may then already be disposed.
std::shared_ptr<ComposerNodesCollection> ComposerPackageFolder::OwnComposerNodes() const {
    std::lock_guard lock(composerLock_);
    return composerNodes_;
}

void ComposerPackageFolder::EnqueueNode(const std::shared_ptr<const IFileInfo>& node) {
    // Analysis comes before the base call. Nodes other than `GlobalCodeNode`, or arriving after
    // disposal, skip it but still reach the base class.
    if (containers::IProjectAnalysis* analysis = Analysis();
        analysis && dynamic_cast<const GlobalCodeNode*>(node.get()) && !IsDisposed())
        analysis->AnalyseNode(node);
    ProjectContainer::EnqueueNode(node);
}

void ComposerPackageFolder::Dispose() {
    std::shared_ptr<ComposerNodesCollection> nodes;
    {
        std::lock_guard lock(composerLock_);
        // Swapping under the lock lets only one caller get the collection, and its disposal then
        // runs without the lock held.
        nodes.swap(composerNodes_);
    }
    if (nodes)
        nodes->Dispose();
    ProjectContainer::Dispose();
}

} // namespace quorvale::php::nodes::project::packages
