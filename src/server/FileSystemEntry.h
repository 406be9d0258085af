#pragma once

#include <string>

namespace quorvale::php::languageserver {

struct FileSystemEntry {
    /// The full path of a file, or of a folder after link resolution.
    std::u16string Path;
    bool IsFile = false;

    friend bool operator==(const FileSystemEntry&, const FileSystemEntry&) = default;
};

} // namespace quorvale::php::languageserver
