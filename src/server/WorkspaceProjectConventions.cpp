// The conventions of a file: the workspace's problem selectors, then the
// .editorconfig files of its folder.
#include "project/editorconfig/FileContext.h"
#include "project/editorconfig/Workspace.h"
#include "server/WorkspaceConventions.h"
#include "server/WorkspaceProject.h"

namespace quorvale::php::languageserver {

namespace {

// The folder's conventions first, then the project's.
class ResolvedConventionContext final : public editorconfig::IConventionContext {
public:
    // Both contexts must be non-null, since the lookups below dereference them unchecked.
    ResolvedConventionContext(std::shared_ptr<editorconfig::IConventionContext> project,
                              std::shared_ptr<editorconfig::IConventionContext> folder, std::u16string path)
        : project_(std::move(project)), folder_(std::move(folder)), path_(std::move(path)) {}

    // One setting on either side is enough to make the pair non-empty.
    bool IsEmpty() override { return folder_->IsEmpty() && project_->IsEmpty(); }
    // The project is asked only when the folder returns false, so a key set in both, say to 2 by
    // the folder and 4 by the project, yields 2.
    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override {
        return folder_->TryGetConvention(key, value) || project_->TryGetConvention(key, value);
    }

private:
    std::shared_ptr<editorconfig::IConventionContext> project_;
    std::shared_ptr<editorconfig::IConventionContext> folder_;
    std::u16string path_;
};

} // namespace

// Layers the folder's conventions over the project's where it can; otherwise the caller gets the
// project's context alone, which is the empty instance when withoutProjectConventions is set.
std::shared_ptr<editorconfig::IConventionContext> WorkspaceProject::GetCodeConventions(std::u16string_view uri,
                                                                                       bool withoutProjectConventions) {
    // The cast gives both branches of the conditional one pointer type.
    std::shared_ptr<editorconfig::IConventionContext> project =
        withoutProjectConventions
            ? std::static_pointer_cast<editorconfig::IConventionContext>(EmptyConventionContext::Instance())
            : conventions_->FileContext(uri);
    if (IsDisposed())
        return project;
    std::shared_ptr<const Folder> folder = FolderForDocument(uri);
    std::u16string local;
    // The order matters: the null test guards Conventions(), and local is filled last, for use
    // below.
    if (!folder || !folder->Conventions() || !ClientUri(uri).TryGetLocalPath(local))
        return project;
    // local is passed twice and not moved, because the order in which arguments are evaluated is
    // unspecified.
    return std::make_shared<ResolvedConventionContext>(
        std::move(project), std::make_shared<editorconfig::FileContext>(folder->Conventions(), local), local);
}

} // namespace quorvale::php::languageserver
