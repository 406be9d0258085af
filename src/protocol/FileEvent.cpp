/*
 * Translates a watched-file change from the protocol into the project's own folder event, mapping
 * the change type to a kind and the uri to a path.
 */
#include "protocol/FileEvent.h"

#include "support/ClientUri.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::protocol {

php::nodes::project::FolderContentChangedEventArgs FileEvent::ToFolderContentChangedEventArgs() const {
    int32_t kind;
    switch (Type) {
    case FileChangeType::Created:
        kind = 0;
        break;
    case FileChangeType::Changed:
        kind = 1;
        break;
    case FileChangeType::Deleted:
        kind = 2;
        break;
    default:
        kind = -1;
        break;
    }
    // Must come before the uri is dereferenced below.
    if (!Uri)
        throw ArgumentNullException("fullpath");
    std::u16string path;
    // A uri without a local path is passed on as its own text.
    if (!textdocument::ClientUri(*Uri).TryGetLocalPath(path))
        path = *Uri;
    return php::nodes::project::FolderContentChangedEventArgs(kind, std::move(path));
}

} // namespace quorvale::languageserver::protocol
