/*
 * Answers the discovery's file questions with direct POSIX calls. Paths arrive as UTF-16 and go
 * through `Native` to become the UTF-8 bytes the system calls take; entry names make the reverse
 * trip in `List`. The yes/no and lookup queries report failure in their result, while reading and
 * listing throw a `TestDiscoveryException` whose text `Failure` builds from `errno`. Nothing is
 * cached between calls, so two calls on one path may see different states of the disk.
 */
#include "services/testdiscovery/TestFiles.h"

#include "text/Utf.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale::php::testadapter::phpunit {

namespace {

std::string Native(std::u16string_view path) { return text::Utf16ToUtf8(path); }

// Reads `errno`, so it has to run before any other call that may change it.
std::string Failure(const char* what, std::u16string_view path) {
    return std::string(what) + " '" + Native(path) + "': " + std::strerror(errno);
}

} // namespace

const LocalTestFiles& LocalTestFiles::Instance() {
    static const LocalTestFiles files;
    return files;
}

bool LocalTestFiles::FileExists(std::u16string_view path) const {
    struct stat info {};
    return ::stat(Native(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty file gives 0, which is distinct from no value; a folder gives no value.
std::optional<int64_t> LocalTestFiles::FileSize(std::u16string_view path) const {
    struct stat info {};
    if (::stat(Native(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

std::string LocalTestFiles::ReadBytes(std::u16string_view path) const {
    const int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw TestDiscoveryException(Failure("Could not open", path));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // A read may deliver fewer bytes than asked for, so only a result of 0 ends the loop.
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0) {
            // A signal interrupted the call before it read anything; the same read is tried again.
            if (errno == EINTR)
                continue;
            // Composed before `close`, which may overwrite `errno`.
            const std::string message = Failure("Could not read", path);
            ::close(fd);
            throw TestDiscoveryException(message);
        }
        if (read == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(fd);
    return bytes;
}

std::vector<ITestFiles::Entry> LocalTestFiles::List(std::u16string_view folder) const {
    const std::string native = Native(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        throw TestDiscoveryException(Failure("Could not list", folder));
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        Entry item;
        item.Name = text::Utf8ToUtf16(name);
        // `stat` follows links, so a link is what it leads to.
        struct stat info {};
        // `readdir` gives the bare name, which `stat` would otherwise resolve against the working
        // directory.
        const std::string full = native + "/" + std::string(name);
        if (::stat(full.c_str(), &info) == 0) {
            item.IsFolder = S_ISDIR(info.st_mode);
            item.IsFile = S_ISREG(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return entries;
}

std::optional<ITestFiles::FolderIdentity> LocalTestFiles::Identify(std::u16string_view folder) const {
    struct stat info {};
    if (::stat(Native(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Device and inode together name the folder, so two paths that reach it through different
    // links compare equal.
    return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

} // namespace quorvale::php::testadapter::phpunit
