// Reports added, changed and removed files below a folder.
#pragma once

#include "text/EventSource.h"

#include <string>

namespace quorvale::editorconfig {

struct FileChangedEventArgs {
    /// An empty path fails with an argument error naming "fullpath".
    explicit FileChangedEventArgs(std::u16string fullpath);
    std::u16string FullPath;
};

class IFileSystemWatcher {
public:
    using Event = utils::EventSource<IFileSystemWatcher&, const FileChangedEventArgs&>;
    virtual ~IFileSystemWatcher() = default;
    virtual Event& FileAdded() = 0;
    virtual Event& FileRemoved() = 0;
    virtual Event& FileChanged() = 0;
    /// Stops watching; no event is raised after it returns.
    virtual void Dispose() = 0;
};

} // namespace quorvale::editorconfig
