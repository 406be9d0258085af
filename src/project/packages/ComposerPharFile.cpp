/*
 * Turns the PHP entries of a phar archive into files of the package folder that contains the
 * archive. Create builds the object and then loads the archive; CreateNode filters and parses an
 * entry into the folder, and keeps its text so that GetContent can return it for the same node.
 * The lock guards that text map.
 */
#include "project/packages/ComposerPharFile.h"

#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPackageProject.h"
#include "project/packages/PackageSourceFiles.h"
#include "text/Exceptions.h"

namespace quorvale::php::nodes::project::packages {

std::shared_ptr<ComposerPharFile> ComposerPharFile::Create(const std::shared_ptr<ComposerPackageProject>& package,
                                                           const std::shared_ptr<ComposerPackageFolder>& folder,
                                                           const phar::PharFile& archive) {
    if (!package)
        throw ArgumentNullException("project");
    if (!folder)
        throw ArgumentNullException("folder");
    // Initialize runs on the finished object: during the base constructor a virtual call would not
    // reach the CreateNode of this class.
    auto project = std::make_shared<ComposerPharFile>(Token{}, package, folder, archive);
    project->Initialize(archive);
    return project;
}

// The package is held weakly because it keeps its phar projects itself; a strong pointer back
// would form a cycle.
ComposerPharFile::ComposerPharFile(Token, std::shared_ptr<ComposerPackageProject> package,
                                   std::shared_ptr<ComposerPackageFolder> folder, const phar::PharFile& archive)
    : PharProjectContainer(&archive), package_(std::move(package)), folder_(std::move(folder)) {}

std::shared_ptr<const IProjectLogger> ComposerPharFile::Logger() const {
    return folder_->Logger();
}

std::shared_ptr<const IFileInfo>
ComposerPharFile::CreateNode(std::u16string_view entryPath, std::u16string_view fullPath, std::u16string_view content) {
    auto package = package_.lock();
    if (!package || !PackageSourceFiles::HasPhpFileExtension(entryPath))
        return nullptr;
    bool outside = false;
    if (!package->IsIncludedFile(folder_, fullPath, outside))
        return nullptr;
    std::shared_ptr<const GlobalCodeNode> node;
    if (!PackageSourceFiles::UpdateNode(folder_, fullPath, std::u16string(content), folder_->Logger().get(), &node) ||
        !node)
        return nullptr;
    // Taken after the parsing, so looking up another entry's text does not wait for it.
    std::lock_guard lock(lock_);
    contents_[node.get()] = std::u16string(content);
    return node;
}

std::optional<std::u16string> ComposerPharFile::GetContent(const IFileInfo& node) const {
    std::lock_guard lock(lock_);
    auto found = contents_.find(&node);
    if (found == contents_.end())
        return std::nullopt;
    return found->second;
}

} // namespace quorvale::php::nodes::project::packages
