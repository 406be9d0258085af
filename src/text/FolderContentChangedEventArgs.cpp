/*
 * Builds a folder change record, rejecting an empty path by exception.
 */
#include "text/FolderContentChangedEventArgs.h"

#include "text/Exceptions.h"

namespace quorvale::php::nodes::project {

FolderContentChangedEventArgs::FolderContentChangedEventArgs(int32_t changeKind, std::u16string fullpath)
    : ChangeKind(changeKind), FullPath(std::move(fullpath)) {
    // Tests the member, because `fullpath` was already moved from above.
    if (FullPath.empty())
        throw ArgumentNullException("fullpath");
}

} // namespace quorvale::php::nodes::project
