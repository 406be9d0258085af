/*
 * Lists folders and reads files on the local disk. Both operations first pass their path through
 * TryGetLocalPath and give up quietly, with 0 or -1, when it yields no local path. ReadDirectory
 * appends to the caller's list, while ReadFile replaces the contents of the caller's buffer.
 */
#include "app/PhysicalFileSystem.h"

#include "jsonrpc/ClientUri.h"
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

int32_t PhysicalFileSystem::ReadDirectory(std::vector<FileSystemEntry>& entries, std::u16string_view path) {
    // The list may already hold entries, so the result counts only those added here.
    const std::size_t before = entries.size();
    std::u16string local;
    if (!TryGetLocalPath(path, local))
        return 0;
    const fs::path folder(text::Utf16ToUtf8(local));
    std::error_code error;
    // Folders are held back until the loop ends, so that a listing has its files first and its
    // folders after them.
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code keeps one entry of unknown kind from ending the loop: it is
        // skipped, whereas an error in opening or advancing stops the listing with what was found
        // so far.
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(it->path());
        else if (!kindError)
            entries.push_back(FileSystemEntry{text::Utf8ToUtf16(it->path().string()), true});
    }
    for (const fs::path& child : folders) {
        // A linked folder is listed under its final target, not under the link's own path.
        std::u16string childPath = text::Utf8ToUtf16(child.string());
        std::u16string target;
        entries.push_back(FileSystemEntry{
            controlflow::PathUtils::TryResolveLinkTarget(childPath, target) ? target : childPath, false});
    }
    return static_cast<int32_t>(entries.size() - before);
}

int64_t PhysicalFileSystem::ReadFile(std::u16string_view path, std::vector<char>& buffer) {
    std::u16string local;
    if (!TryGetLocalPath(path, local))
        return -1;
    const fs::path file(text::Utf16ToUtf8(local));
    std::error_code error;
    if (!fs::is_regular_file(file, error) || error)
        return -1;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::system_error(errno, std::generic_category(), "open " + file.string());
    buffer.clear(); // the capacity stays for the next file
    char chunk[4096];
    // The last read usually comes up short and fails, yet its bytes count: 10000 bytes arrive as
    // 4096, 4096 and 1808, and the next read, with a count of 0, ends the loop.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        buffer.insert(buffer.end(), chunk, chunk + stream.gcount());
    if (stream.bad())
        throw std::system_error(EIO, std::generic_category(), "read " + file.string());
    return static_cast<int64_t>(buffer.size());
}

} // namespace quorvale::php::languageserver
