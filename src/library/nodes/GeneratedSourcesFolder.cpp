/*
 * Keeps generated PHP sources in a per-user folder on disk, one subfolder for each library folder
 * name. Write opens the root, the metadata folder and the library folder in turn, each relative to
 * the descriptor before it, then compares the existing file and replaces it only when the text
 * differs. Callers obtain matching folder and file names from the two naming functions. The root
 * override is the state shared between threads and is guarded by a mutex.
 */
#include "library/nodes/GeneratedSourcesFolder.h"

#include "text/UniqueFd.h"
#include "text/Utf.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvale::php::library {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// Used by both SourcePath and Write, which must agree on the path.
constexpr const char* MetadataFolderName = "$Metadata$";

// Function-local statics are created on first use, so a call during static initialisation finds
// them ready.
std::mutex& RootLock() {
    static std::mutex lock;
    return lock;
}

// Hold RootLock while using the reference.
std::filesystem::path& RootOverride() {
    static std::filesystem::path root;
    return root;
}

using FileDescriptor = text::UniqueFd;

// The error arrives by value, so building the message cannot disturb the `errno` it was taken
// from.
[[noreturn]] void Fail(int error, std::string_view what, const std::filesystem::path& path) {
    std::string message(what);
    message.append(" '").append(path.string()).append("'");
    throw std::system_error(error, std::generic_category(), message);
}

// Opens the private folder, creating it when missing, and refuses one that
// is a link, not a folder, not ours or open to others.
FileDescriptor OpenPrivateFolder(const std::filesystem::path& root) {
    // Creating first and accepting EEXIST leaves no gap between a check and the creation when two
    // processes start together.
    bool created = ::mkdir(root.c_str(), 0700) == 0;
    if (!created && errno != EEXIST)
        Fail(errno, "Cannot create the folder for generated sources", root);
    // O_NOFOLLOW refuses a link as the last path component. Owner and mode are then read through
    // this descriptor, so they describe the folder that was opened even if the path changes
    // meanwhile.
    FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) {
        if (errno == ELOOP || errno == ENOTDIR)
            Fail(EPERM, "The folder for generated sources is a link or not a folder", root);
        Fail(errno, "Cannot open the folder for generated sources", root);
    }
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0)
        Fail(errno, "Cannot read the folder for generated sources", root);
    // The effective user is compared, the same id that Root puts into the default name.
    if (status.st_uid != ::geteuid())
        Fail(EPERM, "The folder for generated sources belongs to another user", root);
    // The umask may have taken bits from a folder we have just made.
    if (created && (status.st_mode & 0777) != 0700 && ::fchmod(folder.Get(), 0700) == 0)
        status.st_mode = (status.st_mode & ~0777) | 0700;
    // The nine permission bits must match exactly: an existing folder with 0750 is refused, not
    // repaired.
    if ((status.st_mode & 0777) != 0700)
        Fail(EPERM, "The folder for generated sources is not private (mode 0700)", root);
    return folder;
}

// A folder inside `parent`, created when missing; a link in its place is
// refused.
FileDescriptor OpenSubfolder(const FileDescriptor& parent, const std::string& name, const std::filesystem::path& path) {
    // `name` must be a single path component; `path` serves the error messages only.
    if (::mkdirat(parent.Get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        Fail(errno, "Cannot create the folder", path);
    FileDescriptor folder(::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) {
        if (errno == ELOOP || errno == ENOTDIR)
            Fail(EPERM, "A link or a file stands in place of the folder", path);
        Fail(errno, "Cannot open the folder", path);
    }
    return folder;
}

// Whether the regular file `name` holds `text` after an optional byte-order
// mark. A link, a missing or unreadable file count as different.
bool HoldsText(const FileDescriptor& folder, const std::string& name, std::string_view text) {
    // O_NONBLOCK keeps the open from waiting if a named pipe has this name; the regular-file test
    // below then rejects it.
    FileDescriptor file(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen())
        return false;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const auto size = static_cast<std::size_t>(status.st_size);
    // Comparing sizes first avoids reading most changed files. For a text of 10 bytes only files
    // of 10 or 13 bytes are read.
    if (size != text.size() && size != text.size() + Utf8Bom.size())
        return false;
    std::string content(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        ssize_t count = ::read(file.Get(), content.data() + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A zero count means the file became shorter after its size was taken, so it counts as
        // different.
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    std::string_view read(content);
    if (read.size() != text.size()) {
        if (read.substr(0, Utf8Bom.size()) != Utf8Bom)
            return false;
        read.remove_prefix(Utf8Bom.size());
    }
    return read == text;
}

// The helper returns an error number, with zero for success; here it becomes an exception.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    if (int error = text::WriteAll(fd, bytes))
        Fail(error, "Cannot write the generated source", path);
}

// Writes the bytes to a new file beside `name` and renames it over `name`.
void ReplaceFile(const FileDescriptor& folder, const std::string& name, std::string_view bytes,
                 const std::filesystem::path& path) {
    // The process id separates processes and the counter separates threads and calls. A leftover
    // file with the same name gives EEXIST, and the loop moves on to the next number.
    static std::atomic<uint32_t> counter{0};
    std::string temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
        temporary = ".qv-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        file = FileDescriptor(
            ::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen() && errno != EEXIST)
            Fail(errno, "Cannot create a temporary file beside", path);
    }
    if (!file.IsOpen())
        Fail(EEXIST, "Cannot create a temporary file beside", path);
    try {
        // The byte-order mark goes in front of the text, which HoldsText accounts for when it
        // compares.
        WriteAll(file.Get(), Utf8Bom, path);
        WriteAll(file.Get(), bytes, path);
        // Closing may report a late write error, so it comes before the rename; the old file then
        // stays in place.
        if (int error = file.Close())
            Fail(error, "Cannot write the generated source", path);
        // Both names lie in the same folder, so the rename swaps the file in one step and readers
        // see either the old or the new content.
        if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
            Fail(errno, "Cannot replace the generated source", path);
    } catch (...) {
        file.Close();
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        // The first error is passed on; a failure to delete the temporary file is ignored.
        throw;
    }
}

} // namespace

// The override wins if set; otherwise a non-empty TMPDIR or "/tmp" is used, with the user id in
// the folder name so that users do not collide.
std::filesystem::path GeneratedSourcesFolder::Root() {
    {
        std::lock_guard lock(RootLock());
        if (!RootOverride().empty())
            return RootOverride();
    }
    const char* temporary = std::getenv("TMPDIR");
    std::filesystem::path root = temporary && *temporary ? temporary : "/tmp";
    return root / ("quorvale-php-" + std::to_string(::geteuid()));
}

// An empty path brings back the default root. Files already written are not moved.
void GeneratedSourcesFolder::SetRoot(std::filesystem::path root) {
    std::lock_guard lock(RootLock());
    RootOverride() = std::move(root);
}

// Mixes in whole UTF-16 units and wraps modulo 2^32. The value is part of folder names on disk, so
// changing the calculation makes existing folders go unused.
uint32_t GeneratedSourcesFolder::NameHash(std::u16string_view name) noexcept {
    uint32_t hash = 2166136261u;
    for (char16_t unit : name) {
        hash ^= unit;
        hash *= 16777619u;
    }
    return hash;
}

// The hash covers the full name while the readable part is only what follows the last backslash,
// so "a\b" and "c\b" normally get different folders despite both ending in "$b".
std::u16string GeneratedSourcesFolder::LibraryFolderName(std::u16string_view libraryName) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(NameHash(libraryName)));
    std::u16string folder = text::AsciiToUtf16(hex);
    folder.push_back(u'$');
    std::size_t slash = libraryName.rfind(u'\\');
    std::u16string_view name = slash == std::u16string_view::npos ? libraryName : libraryName.substr(slash + 1);
    // A slash or null character would break the single path component that OpenSubfolder needs.
    for (char16_t c : name)
        folder.push_back(c == u':' || c == u'/' || c == u'?' || c == u'*' || c == u'\0' ? u'.' : c);
    return folder;
}

// "App\User" becomes "App.User.php". Different names can meet in one file name, since a dot in the
// name is kept as it is.
std::u16string GeneratedSourcesFolder::SourceFileName(std::u16string_view declarationName) {
    std::u16string file;
    file.reserve(declarationName.size() + 5);
    bool onlyDots = true;
    for (char16_t c : declarationName) {
        char16_t written = c == u'\\' || c == u'/' || c == u'\0' ? u'.' : c;
        onlyDots = onlyDots && written == u'.';
        file.push_back(written);
    }
    // An empty name also counts as only dots and gives "_.php"; ".." gives "_...php".
    if (onlyDots)
        file.insert(file.begin(), u'_');
    file.append(u".php");
    return file;
}

// Computes the path without touching the disk, so the file need not exist.
std::filesystem::path GeneratedSourcesFolder::SourcePath(std::u16string_view folderName, std::u16string_view fileName) {
    return Root() / MetadataFolderName / text::Utf16ToUtf8(folderName) / text::Utf16ToUtf8(fileName);
}

// Returns the path whether or not the file had to be written, and throws std::system_error when a
// folder or file operation fails. `written` is cleared first, so it is also false after an
// exception.
std::filesystem::path GeneratedSourcesFolder::Write(std::u16string_view folderName, std::u16string_view fileName,
                                                    std::u16string_view code, bool* written) {
    if (written)
        *written = false;
    // Root is read once, so a SetRoot call on another thread cannot split this write between two
    // roots.
    const std::filesystem::path root = Root();
    const std::string folder = text::Utf16ToUtf8(folderName);
    const std::string file = text::Utf16ToUtf8(fileName);
    const std::filesystem::path metadataPath = root / MetadataFolderName;
    const std::filesystem::path folderPath = metadataPath / folder;
    const std::filesystem::path path = folderPath / file;

    FileDescriptor privateFolder = OpenPrivateFolder(root);
    FileDescriptor metadata = OpenSubfolder(privateFolder, MetadataFolderName, metadataPath);
    FileDescriptor library = OpenSubfolder(metadata, folder, folderPath);
    const std::string bytes = text::Utf16ToUtf8(code);
    // An unchanged file is left alone and keeps its modification time.
    if (HoldsText(library, file, bytes))
        return path;
    ReplaceFile(library, file, bytes, path);
    if (written)
        *written = true;
    return path;
}

} // namespace quorvale::php::library
