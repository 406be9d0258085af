#include "project/container/ProjectFolderContentServiceProvider.h"

#include "project/container/ProjectContainer.h"
#include "project/nodes/FolderContentService.h"

namespace quorvale::php::nodes::project {

std::shared_ptr<IProjectFolderContentService>
ProjectFolderContentServiceProvider::GetService(const IProjectFolder* folder) {
    if (!folder)
        return nullptr;
    text::SharedString dir = folder->ProjectDir();
    if (dir.IsEmpty())
        return nullptr;
    const auto* container = dynamic_cast<const containers::ProjectContainer*>(folder);
    if (container && container->IsPharProject())
        return nullptr;
    if (const auto* project = dynamic_cast<const IProject*>(folder); project && project->AsPharProject())
        return nullptr;
    if (container)
        if (auto service = container->GetService<IProjectFolderContentService>())
            return service;
    auto service = std::make_shared<FolderContentService>(dir.ToU16String(), true);
    if (container) {
        std::weak_ptr<FolderContentService> weak = service;
        container->Closed().Add([weak](containers::ProjectContainer&) {
            if (auto created = weak.lock())
                created->Dispose();
        });
    }
    return service;
}

} // namespace quorvale::php::nodes::project
