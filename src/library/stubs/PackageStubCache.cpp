/*
 * Stores package stubs as gzip files and reads them back, treating both the package id and the
 * file contents as untrusted input. Each operation first turns the id into a vendor folder and a
 * file name, or refuses it, then takes one copy of the cache folder path and works through folder
 * descriptors. Storing compresses in memory, writes a temporary file and renames it into place;
 * reading loads the file, inflates it under a cap and hands the text to the JSON reader. The
 * folder path is the only state that changes in a cache object, and the mutex is held just to copy
 * or replace it, so disk work runs unlocked.
 */
#include "library/stubs/PackageStubCache.h"

#include "library/manual/model/JsonException.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "text/UniqueFd.h"
#include "text/Utf.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quorvale::php::library {

namespace {

namespace fs = std::filesystem;

using Fd = text::UniqueFd;

// A stub file that cannot be read; its message goes to the project log.
class StubReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ErrnoMessage(int error) {
    return std::generic_category().message(error);
}

// ASCII only, whatever the locale: accented letters and full-width digits fail, which keeps
// accepted names to plain characters.
bool IsAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// [A-Za-z0-9][A-Za-z0-9<extra>]*
bool IsSafeSegment(std::u16string_view text, std::u16string_view extra) {
    if (text.empty() || !IsAlnum(text[0]))
        return false;
    // Skipping the first character is valid because the empty text was refused above.
    return std::all_of(text.begin() + 1, text.end(),
                       [&](char16_t c) { return IsAlnum(c) || extra.find(c) != std::u16string_view::npos; });
}

// Neither list holds a slash, and the first character must be alphanumeric, so a segment such as
// ".." or "a/b" can't pass and a path built from segments can't climb out of the cache folder.
constexpr std::u16string_view kNameExtra = u"._-";
constexpr std::u16string_view kVersionExtra = u"._+-";
constexpr std::string_view kStubSuffix = ".json.gz";

// The vendor folder (empty for a name of one part) and the file name of a safe id.
bool TrySplitId(const StubId& id, std::string& vendor, std::string& file) {
    if (!id.name)
        return false;
    std::u16string_view name = *id.name;
    std::u16string_view package = name;
    std::u16string_view vendorPart;
    // Only the first slash splits. "acme/tools" gives vendor "acme" and package "tools"; "a/b/c"
    // leaves "b/c" as the package, which fails on its slash; "/tools" fails on its empty vendor.
    if (size_t slash = name.find(u'/'); slash != std::u16string_view::npos) {
        vendorPart = name.substr(0, slash);
        package = name.substr(slash + 1);
        if (!IsSafeSegment(vendorPart, kNameExtra))
            return false;
    }
    if (!IsSafeSegment(package, kNameExtra))
        return false;
    // A missing version and an empty one both pass; the check applies only when there is text to
    // check.
    if (id.version && !id.version->empty() && !IsSafeSegment(*id.version, kVersionExtra))
        return false;
    // The outputs are written only after every check has passed, so a refused id leaves them as
    // they were.
    vendor = text::Utf16ToUtf8(vendorPart);
    // The file name is made from an id holding the package part alone, as the vendor already names
    // the subfolder.
    StubId local{std::u16string(package), id.version};
    file = text::Utf16ToUtf8(local.ToJsonGzFileName());
    return true;
}

// A file name the cache itself writes: a safe stem followed by ".json.gz".
bool IsStubFileName(std::string_view name) {
    // The length test also refuses the bare suffix, which has no stem.
    if (name.size() <= kStubSuffix.size() || name.substr(name.size() - kStubSuffix.size()) != kStubSuffix)
        return false;
    std::u16string stem = text::Utf8ToUtf16(name.substr(0, name.size() - kStubSuffix.size()));
    // The version characters include all the name characters plus "+", so this one check covers
    // both parts of a stem.
    return IsSafeSegment(stem, kVersionExtra);
}

// Opens a real directory below an open one. A symbolic link fails because of O_NOFOLLOW, also
// after creation.
Fd OpenFolder(int at, const char* name, bool create) {
    int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        // EEXIST means that someone else created the entry between the two calls. That is no
        // failure: the second open decides whether it is a usable folder.
        if (::mkdirat(at, name, 0755) != 0 && errno != EEXIST)
            return Fd();
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return Fd(fd);
}

// The folder that holds the stub file, opened without following a link below the cache folder.
Fd OpenStubFolder(const fs::path& cacheFolder, const std::string& vendor, bool create) {
    if (create) {
        // The error is dropped here because the open below fails in turn when the folder can't be
        // used.
        std::error_code ignored;
        fs::create_directories(cacheFolder, ignored);
    }
    // No O_NOFOLLOW here: the cache folder itself may be a link, only what lies below it may not.
    Fd root(::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root || vendor.empty())
        return root;
    return OpenFolder(root.Get(), vendor.c_str(), create);
}

std::string Compress(std::string_view json) {
    z_stream z{};
    // Adding 16 to the window bits (15 + 16 = 31) makes zlib write a gzip header and trailer
    // instead of its own format.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::system_error(std::make_error_code(std::errc::not_enough_memory), "deflateInit2");
    std::string out;
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream without an output loop.
    out.resize(deflateBound(&z, static_cast<uLong>(json.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
    z.avail_in = static_cast<uInt>(json.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    // Runs before the status check, so that a failed deflate also frees the zlib state.
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::system_error(std::make_error_code(std::errc::io_error), "deflate");
    return out;
}

// Turns an error code into an exception, which lets TryCacheStub remove its temporary file in one
// place.
void WriteAll(int fd, std::string_view bytes) {
    if (int error = text::WriteAll(fd, bytes))
        throw std::system_error(error, std::generic_category(), "write");
}

std::string ReadAll(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw StubReadError(ErrnoMessage(errno));
    // The file is opened without blocking, so a FIFO or device can get this far; it is turned away
    // before any read.
    if (!S_ISREG(info.st_mode))
        throw StubReadError("The stub is not a regular file.");
    // The cap applies to the compressed size too, and is checked before the buffer is allocated.
    if (static_cast<std::uint64_t>(info.st_size) > PackageStubCache::kMaxStubSize)
        throw StubReadError("The stub file is larger than 64 MiB.");
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw StubReadError(ErrnoMessage(errno));
        // The file became shorter after fstat. The loop ends and the buffer is cut to what was
        // read; a stream cut off this way then fails in Inflate.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// Inflates one gzip member into one buffer with room for the parser's padding; stops at the cap,
// so a small file that inflates to gigabytes costs at most the cap.
std::string Inflate(std::string_view compressed) {
    constexpr size_t padding = 64;
    constexpr size_t cap = PackageStubCache::kMaxStubSize;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        throw StubReadError("The decompressor could not be initialised.");
    // Frees the zlib state on every way out, including the throws below.
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};
    size_t expected = 0;
    // A gzip file has at least a 10-byte header and an 8-byte trailer. The last four bytes give
    // the inflated size modulo 2^32, lowest byte first: 00 00 01 00 reads as 65536.
    if (compressed.size() >= 18) {
        auto t = reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size() - 4);
        expected = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    }
    std::string text;
    // The trailer is only a hint and may lie, so the first reservation is also bound by 32 times
    // the input and by the cap. A 1000-byte file that claims 1 GiB reserves 32000 bytes plus
    // padding.
    text.reserve(std::min({expected, compressed.size() * 32, cap}) + padding);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    for (;;) {
        size_t size = text.size();
        // The buffer may grow to one byte past the cap, which is how excess is noticed: exactly 64
        // MiB is accepted, one byte more is refused.
        if (size >= cap + 1)
            throw StubReadError("The stub is larger than 64 MiB once decompressed.");
        if (text.capacity() < size + padding + 4096) {
            // Grows to an exact capacity (a string's own growth could double past the cap).
            std::string bigger;
            // Doubles from a minimum of 64 KiB and stops at cap + 1, with the padding on top of
            // either.
            bigger.reserve(std::min<size_t>(std::max<size_t>(size * 2, 64 * 1024), cap + 1) + padding);
            bigger.append(text);
            text.swap(bigger);
        }
        // The padding is held back from zlib, so the text can't grow into it.
        size_t room = std::min(text.capacity() - padding, cap + 1) - size;
        text.resize(size + room);
        z.next_out = reinterpret_cast<Bytef*>(text.data() + size);
        z.avail_out = static_cast<uInt>(room);
        int status = inflate(&z, Z_NO_FLUSH);
        // Cuts the string to the bytes produced, as the resize above exposed the whole room.
        text.resize(size + room - z.avail_out);
        if (status == Z_STREAM_END)
            break;
        // No progress with no input left means a truncated stream; an empty file ends here too.
        // Z_BUF_ERROR with input remaining only asks for more output room, so the loop goes on.
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            throw StubReadError("The compressed stub ends before its end marker.");
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw StubReadError(std::string("The compressed stub is not valid gzip data: ") +
                                (z.msg ? z.msg : "unknown error"));
    }
    // Needed when the stream ends exactly at cap + 1 bytes, since the loop then stops before its
    // own size check.
    if (text.size() > cap)
        throw StubReadError("The stub is larger than 64 MiB once decompressed.");
    if (text.capacity() - text.size() < padding)
        text.reserve(text.size() + padding);
    // Drops a UTF-8 byte order mark. Erasing keeps the capacity, so the padding secured above
    // remains.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

std::u16string PackageText(const StubId& id) {
    return id.name.value_or(std::u16string()) + u"@" + id.version.value_or(std::u16string());
}

void Log(const nodes::project::IProjectLogger* logger, bool isError, const std::u16string& message) {
    if (logger)
        logger->Log(isError, message);
}

// Tells apart the temporary files of writers within one process, while the process id separates
// processes. Only uniqueness matters, so relaxed ordering is enough.
std::atomic<unsigned> temporaryCounter{0};

} // namespace

// The environment is read once, at the first call; later changes to it don't move the default
// folder.
PackageStubCache& PackageStubCache::Instance() {
    static PackageStubCache cache(DefaultCacheFolder());
    return cache;
}

// folder_ copies defaultFolder_, which relies on defaultFolder_ being declared first in the class.
PackageStubCache::PackageStubCache(std::filesystem::path defaultFolder)
    : defaultFolder_(std::move(defaultFolder)), folder_(defaultFolder_) {}

std::filesystem::path PackageStubCache::DefaultCacheFolder() {
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME the user database is asked, and /tmp is the last resort.
        if (!home || !*home) {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : nullptr;
        }
        data = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return data / "QUORVALE" / "packages-cache";
}

std::filesystem::path PackageStubCache::CacheFolder() const {
    // Returns a copy, so an operation that has started keeps its folder when SetCacheFolder runs
    // meanwhile.
    std::lock_guard lock(mutex_);
    return folder_;
}

void PackageStubCache::SetCacheFolder(std::u16string_view folder) {
    fs::path chosen = defaultFolder_;
    // A NUL inside the text would cut the path short once it is passed to the system as a C
    // string.
    if (!folder.empty() && folder.find(u'\0') == std::u16string_view::npos) {
        fs::path candidate(text::Utf16ToUtf8(folder));
        if (candidate.is_absolute())
            chosen = candidate.lexically_normal();
    }
    // The path is worked out before locking; defaultFolder_ is const and needs no lock.
    std::lock_guard lock(mutex_);
    folder_ = std::move(chosen);
}

std::optional<std::filesystem::path> PackageStubCache::PackageCachePath(const StubId& id) const {
    std::string vendor, file;
    if (!TrySplitId(id, vendor, file))
        return std::nullopt;
    // Only builds the path; nothing is opened or created, so the file may not exist.
    fs::path folder = CacheFolder();
    return vendor.empty() ? folder / file : folder / vendor / file;
}

bool PackageStubCache::TryCacheStub(const StubId& id, const LibraryNodeContent* content) const {
    if (!content)
        return false;
    return TryCacheStub(id, std::string_view(LibraryNodeContentContext::Write(*content)));
}

bool PackageStubCache::TryCacheStub(const StubId& id, std::string_view json) const {
    std::string vendor, file;
    if (!TrySplitId(id, vendor, file))
        return false;
    fs::path cacheFolder = CacheFolder();
    Fd folder = OpenStubFolder(cacheFolder, vendor, true);
    if (!folder)
        throw std::system_error(errno, std::generic_category(), "Could not open the folder of " + file);
    // Compressing before the temporary file is created means a failure here leaves nothing to
    // clean up.
    std::string compressed = Compress(json);
    // A dot first: no stub name, so ClearCache leaves a half-written file of a running writer alone.
    std::string temporary = "." + file + "." + std::to_string(::getpid()) + "." +
                            std::to_string(temporaryCounter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
    Fd out(::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out)
        throw std::system_error(errno, std::generic_category(), "Could not create " + temporary);
    try {
        WriteAll(out.Get(), compressed);
        // Closing can report a delayed write error, so it is checked before the rename; otherwise
        // a damaged file could replace a good one.
        if (int error = out.Close())
            throw std::system_error(error, std::generic_category(), "Could not write " + temporary);
        if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), file.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "Could not replace " + file);
    } catch (...) {
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        throw;
    }
    return true;
}

bool PackageStubCache::TryReadCachedStub(const nodes::project::IProjectLogger* logger, const StubId& id,
                                         std::int32_t minVersion, std::shared_ptr<LibraryNodeContent>& out) const {
    // Cleared first, so every false result leaves `out` null.
    out.reset();
    std::string vendor, file;
    if (!TrySplitId(id, vendor, file))
        return false;
    std::string json;
    try {
        Fd folder = OpenStubFolder(CacheFolder(), vendor, false);
        if (!folder) {
            // A missing folder or file is an ordinary cache miss and isn't logged; other failures
            // are.
            if (errno == ENOENT)
                return false;
            throw StubReadError(ErrnoMessage(errno));
        }
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
        Fd stub(::openat(folder.Get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!stub) {
            if (errno == ENOENT)
                return false;
            throw StubReadError(ErrnoMessage(errno));
        }
        json = Inflate(ReadAll(stub.Get()));
    } catch (const std::exception& e) {
        Log(logger, true, u"Error getting cached package " + PackageText(id) + u": " + text::Utf8ToUtf16(e.what()));
        return false;
    }
    std::optional<LibraryNodeContent> content;
    try {
        content = LibraryNodeContentContext::ReadStub(std::move(json));
    } catch (const std::exception& e) {
        Log(logger, true, u"Error deserializing package " + PackageText(id) + u": " + text::Utf8ToUtf16(e.what()));
        return false;
    }
    // Too old a format counts as a miss without a log entry: nodes_v 4 with minVersion 5 gives
    // false.
    if (!content || content->nodes_v < minVersion)
        return false;
    out = std::make_shared<LibraryNodeContent>(std::move(*content));
    return true;
}

int PackageStubCache::ClearCache(const nodes::project::IProjectLogger* logger) const {
    fs::path cacheFolder = CacheFolder();
    Log(logger, false, u"Deleting " + text::Utf8ToUtf16(cacheFolder.string()) + u" ...");
    int deleted = 0;
    // Deletes the stub files of one folder; with `vendors`, also those of its vendor folders.
    auto clear = [&](auto& self, int folderFd, const fs::path& path, bool vendors) -> void {
        // closedir closes the descriptor given to fdopendir, so the stream gets a duplicate and
        // folderFd stays usable for the calls below.
        int dupFd = ::dup(folderFd);
        if (dupFd < 0)
            return;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dupFd), ::closedir);
        if (!dir) {
            ::close(dupFd);
            return;
        }
        // Names are collected before anything is deleted, so the folder doesn't change while it is
        // being read; sorting makes the order of deletions and log lines predictable.
        std::vector<std::string> files, folders;
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(info.st_mode) && IsStubFileName(name))
                files.push_back(std::move(name));
            else if (vendors && S_ISDIR(info.st_mode) && IsSafeSegment(text::Utf8ToUtf16(name), kNameExtra))
                folders.push_back(std::move(name));
        }
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const std::string& name : files) {
            // A file that can't be deleted is logged and not counted, and the rest are still
            // tried.
            if (::unlinkat(folderFd, name.c_str(), 0) == 0) {
                ++deleted;
            } else {
                Log(logger, true,
                    u"Failed to delete " + text::Utf8ToUtf16((path / name).string()) + u". " +
                        text::Utf8ToUtf16(ErrnoMessage(errno)));
            }
        }
        for (const std::string& name : folders) {
            // Opening again with O_NOFOLLOW refuses an entry replaced by a link since it was
            // listed. Passing false for `vendors` ends the descent at this level; the vendor
            // folders themselves stay.
            Fd vendor = OpenFolder(folderFd, name.c_str(), false);
            if (vendor)
                self(self, vendor.Get(), path / name, false);
        }
    };
    // A cache folder that can't be opened gives 0.
    Fd root(::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root)
        clear(clear, root.Get(), cacheFolder, true);
    return deleted;
}

} // namespace quorvale::php::library
