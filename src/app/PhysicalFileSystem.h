#pragma once

#include "app/IFileSystem.h"

#include <string>

namespace quorvale::php::languageserver {

class PhysicalFileSystem final : public IFileSystem {
public:
    /// A text without "://" is a local path already; a URI is converted
    /// when it names a local file.
    static bool TryGetLocalPath(std::u16string_view path, std::u16string& localPath);

    /// Never fails: a folder that cannot be read ends the listing quietly.
    int32_t ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) override;
    /// Failures other than a missing file reach the caller.
    int64_t ReadFile(std::u16string_view path, std::vector<char>& buffer) override;
};

} // namespace quorvale::php::languageserver
