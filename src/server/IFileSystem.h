// Listing folders and reading files for the workspace scan; paths may also
// be given as document URIs.
#pragma once

#include "server/FileSystemEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    /// Appends the folder's files, then its sub-folders; returns how many.
    virtual int32_t ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) = 0;
    /// As `ReadDirectory`, but a folder that cannot be listed fails instead of
    /// ending the listing quietly, so a walk can say which folder it skipped.
    virtual int32_t ReadDirectoryChecked(std::vector<FileSystemEntry>& entries, std::u16string_view path) {
        return ReadDirectory(entries, path);
    }
    /// Replaces the buffer's content by the whole file; its length, or -1
    /// (buffer untouched) when there is no such local file.
    virtual int64_t ReadFile(std::u16string_view path, std::vector<char>& buffer) = 0;
    /// The file's length without reading it; -1 when there is no such local
    /// file or this file system cannot tell.
    virtual int64_t FileSize(std::u16string_view path) {
        (void)path;
        return -1;
    }
};

} // namespace quorvale::php::languageserver
