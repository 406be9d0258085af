// The parsed files of one installed composer package, as a project of their
// own. Its references are fixed when it is made: the default manual books,
// the extension books and the installed packages the package requires.
#pragma once

#include "project/container/ProjectContainer.h"

#include <memory>

namespace quorvale::php::nodes::project {
class ComposerNodesCollection;
}

namespace quorvale::php::nodes::project::packages {

class ComposerPackageProject;

class ComposerPackageFolder final : public containers::ProjectContainer {
    struct Token {};

public:
    /// A null package fails with an argument-null error naming "package".
    static std::shared_ptr<ComposerPackageFolder> Create(const std::shared_ptr<const ComposerPackageProject>& package,
                                                         ReferenceList references);
    ComposerPackageFolder(Token, text::SharedString name, text::SharedString dir, ReferenceList references,
                          std::shared_ptr<const IProjectLogger> logger);

    /// The package's name.
    text::SharedString ProjectName() const override { return name_; }
    /// The package's folder.
    text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }
    /// The owning project's logger.
    std::shared_ptr<const IProjectLogger> Logger() const override { return logger_; }
    std::vector<std::shared_ptr<IProjectReferences>> ResolveReferences() const override { return {references_}; }
    /// The folder's own collection, which tells the package's nested vendor
    /// files apart; null after `Dispose`.
    std::shared_ptr<ComposerNodesCollection> OwnComposerNodes() const;
    /// Disposes the own collection, then the container.
    void Dispose() override;
    /// Analyses the file at once, on the calling thread: a package folder
    /// has no queue of its own.
    void EnqueueNode(const std::shared_ptr<const IFileInfo>& node) override;

private:
    /// A fixed list; its change event is never raised.
    class PackageReferences final : public IProjectReferences {
    public:
        explicit PackageReferences(ReferenceList references) : references_(std::move(references)) {}
        ReferenceList References() const override { return references_; }
        utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const override { return changed_; }

    private:
        ReferenceList references_;
        mutable utils::EventSource<const ReferencesChangedEventArgs&> changed_;
    };

    text::SharedString name_;
    text::SharedString dir_;
    std::shared_ptr<PackageReferences> references_;
    std::shared_ptr<const IProjectLogger> logger_;
    mutable std::mutex composerLock_;
    std::shared_ptr<ComposerNodesCollection> composerNodes_;
};

} // namespace quorvale::php::nodes::project::packages
