// Hands out the folder content service of a project folder: a container's
// own service (one per container), else a new service for the folder.
#pragma once

#include "types/nodes/ProjectInterfaces.h"

#include <memory>

namespace quorvale::php::nodes::project {

class IProjectFolderContentService;

class ProjectFolderContentServiceProvider {
public:
    ProjectFolderContentServiceProvider() = delete;

    /// None for no folder, a folder without `ProjectDir` and a phar project.
    /// A container answers its own service; otherwise a new watching service
    /// over `ProjectDir`, disposed when the container (if any) closes.
    static std::shared_ptr<IProjectFolderContentService> GetService(const IProjectFolder* folder);
};

} // namespace quorvale::php::nodes::project
