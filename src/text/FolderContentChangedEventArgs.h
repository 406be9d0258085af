// A change of one file under a watched folder. It lives in the text core
// because both the project model and the protocol layer (watched-file
// notifications from the editor) make these events.
#pragma once

#include <cstdint>
#include <string>

namespace quorvale::php::nodes::project {

struct FolderContentChangedEventArgs {
    /// 0 created, 1 changed, 2 deleted, 255 other.
    int32_t ChangeKind = 0;
    std::u16string FullPath;
    /// An empty path fails with an argument error naming "fullpath".
    FolderContentChangedEventArgs(int32_t changeKind, std::u16string fullpath);
};

} // namespace quorvale::php::nodes::project
