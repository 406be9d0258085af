#include "server/PhysicalFileSystem.h"

#include "support/ClientUri.h"
#include "text/Utf.h"
#include "types/PathUtils.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quorvale::php::languageserver {

namespace fs = std::filesystem;

bool PhysicalFileSystem::TryGetLocalPath(std::u16string_view path, std::u16string& localPath) {
    if (path.find(u"://") == std::u16string_view::npos) {
        localPath = std::u16string(path);
        return true;
    }
    localPath.clear();
    return quorvale::languageserver::textdocument::ClientUri(path).TryGetLocalPath(localPath);
}

namespace {

// Files first, then the folders, each folder link under its target. A folder
// that cannot be listed (or fails mid-way) ends the listing; `checked` says
// whether that failure reaches the caller.
int32_t ListFolder(std::vector<FileSystemEntry>& entries, std::u16string_view path, bool checked) {
    const std::size_t before = entries.size();
    std::u16string local;
    if (!PhysicalFileSystem::TryGetLocalPath(path, local))
        return 0;
    const fs::path folder(text::Utf16ToUtf8(local));
    std::error_code error;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(it->path());
        else if (!kindError)
            entries.push_back(FileSystemEntry{text::Utf8ToUtf16(it->path().string()), true});
    }
    // A folder that is not there (a workspace folder not on this disk, one
    // deleted during the walk) is empty; any other failure is reported.
    if (error && checked && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        throw fs::filesystem_error("cannot list the folder", folder, error);
    for (const fs::path& child : folders) {
        std::u16string childPath = text::Utf8ToUtf16(child.string());
        std::u16string target;
        entries.push_back(FileSystemEntry{
            controlflow::PathUtils::TryResolveLinkTarget(childPath, target) ? target : childPath, false});
    }
    return static_cast<int32_t>(entries.size() - before);
}

} // namespace

int32_t PhysicalFileSystem::ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) {
    return ListFolder(entries, path, false);
}

int32_t PhysicalFileSystem::ReadDirectoryChecked(std::vector<FileSystemEntry>& entries, std::u16string_view path) {
    return ListFolder(entries, path, true);
}

// The local file a path or URI names, when it is a regular file.
static bool TryGetRegularFile(std::u16string_view path, fs::path& file) {
    std::u16string local;
    if (!PhysicalFileSystem::TryGetLocalPath(path, local))
        return false;
    file = fs::path(text::Utf16ToUtf8(local));
    std::error_code error;
    return fs::is_regular_file(file, error) && !error;
}

int64_t PhysicalFileSystem::ReadFile(std::u16string_view path, std::vector<char>& buffer) {
    fs::path file;
    if (!TryGetRegularFile(path, file))
        return -1;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::system_error(errno, std::generic_category(), "open " + file.string());
    buffer.clear(); // the capacity stays for the next file
    char chunk[4096];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        buffer.insert(buffer.end(), chunk, chunk + stream.gcount());
    if (stream.bad())
        throw std::system_error(EIO, std::generic_category(), "read " + file.string());
    return static_cast<int64_t>(buffer.size());
}

int64_t PhysicalFileSystem::FileSize(std::u16string_view path) {
    fs::path file;
    if (!TryGetRegularFile(path, file))
        return -1;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? -1 : static_cast<int64_t>(size);
}

} // namespace quorvale::php::languageserver
