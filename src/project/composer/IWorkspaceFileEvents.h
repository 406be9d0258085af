// The file events of a project whose files the editor watches (the workspace
// project): its folder-content service answers this interface instead of
// watching the disk itself. Handlers run on the thread that delivers the
// notification; adding and removing is thread-safe.
#pragma once

#include "text/EventSource.h"
#include "text/FolderContentChangedEventArgs.h"

namespace quorvale::php::nodes::project {

class IWorkspaceFileEvents {
public:
    using FileEvent = utils::EventSource<const FolderContentChangedEventArgs&>;
    virtual ~IWorkspaceFileEvents() = default;
    virtual FileEvent& _file_event() = 0;
};

} // namespace quorvale::php::nodes::project
