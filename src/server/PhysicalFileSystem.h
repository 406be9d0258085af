#pragma once

#include "server/IFileSystem.h"

#include <string>

namespace quorvale::php::languageserver {

class PhysicalFileSystem final : public IFileSystem {
public:
    /// A text without "://" is a local path already; a URI is converted
    /// when it names a local file.
    static bool TryGetLocalPath(std::u16string_view path, std::u16string& localPath);

    /// Never fails: a folder that cannot be read ends the listing quietly.
    int32_t ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) override;
    /// A folder that cannot be listed throws `std::filesystem::filesystem_error`
    /// naming it; entries appended before the failure stay.
    int32_t ReadDirectoryChecked(std::vector<FileSystemEntry>& entries, std::u16string_view path) override;
    /// Failures other than a missing file reach the caller.
    int64_t ReadFile(std::u16string_view path, std::vector<char>& buffer) override;
    /// -1 also when the length cannot be read (the file vanished meanwhile).
    int64_t FileSize(std::u16string_view path) override;
};

} // namespace quorvale::php::languageserver
