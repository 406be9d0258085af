/*
 * Turns the files of an installed package into parsed nodes of a folder project, in two stages
 * that a caller chains. The reading stage loads bytes with a few attempts and decodes them to
 * text; the parsing stage takes that optional text and stores, removes or rejects the node. A
 * failed read yields no text, and passing that on removes the file's node. Failures end in a false
 * or empty result, with a log line where a logger was given. No state is shared between threads
 * except the fallback encoding, which is created once.
 */
#include "project/packages/PackageSourceFiles.h"

#include "blade/BladeBlockProjectionHelper.h"
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "project/container/ProjectContainer.h"
#include "project/filesystem/EncodingDetector.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvale::php::nodes::project::packages {

namespace {

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// `segment` stands at the start of `path` as a whole segment.
bool StartsWithSegment(std::u16string_view path, std::u16string_view segment) {
    if (path.size() < segment.size() || path.substr(0, segment.size()) != segment)
        return false;
    // The equal-length test must precede the indexing, which would otherwise look past the end of
    // `path`. With the segment "tests", "tests/A.php" matches and "tests2/A.php" does not.
    return path.size() == segment.size() || path[segment.size()] == u'/' || path[segment.size()] == u'\\';
}

void Log(const IProjectLogger* logger, bool isError, const std::u16string& message) {
    if (logger)
        logger->Log(isError, message);
}

/// The fallback for files that are not UTF-8: the code page PHP sources
/// written on Windows mostly use.
const utils::filesystem::Encoding* FallbackEncoding() {
    // The static pointer keeps the encoding alive for the whole process, so the raw pointer handed
    // out stays valid.
    static const std::shared_ptr<const utils::filesystem::Encoding> encoding =
        utils::filesystem::Encoding::GetEncoding(1252);
    return encoding.get();
}

// Owns one descriptor and closes it on every way out of `ReadOnce`. A negative value marks a
// failed open and is not closed; copying is barred because two owners would close the same
// descriptor twice.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const noexcept { return fd_; }

private:
    int fd_;
};

// `Absent` is final, while `Failed` lets the caller try again.
enum class ReadOutcome { Read, Absent, Failed };

// Makes one attempt. `message` is set only for `Failed`, and `bytes` may hold a partial file after
// any outcome but `Read`, so the caller clears it.
ReadOutcome ReadOnce(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& message) {
    bytes.clear();
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadOutcome::Absent;
        message = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        message = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    // Devices, pipes and huge files are no package sources; retrying would not change that.
    if (!S_ISREG(status.st_mode) || static_cast<std::uintmax_t>(status.st_size) > PackageSourceFiles::MaxFileSize)
        return ReadOutcome::Absent;
    // The reported size only saves reallocations; the loop reads until end of file, since the file
    // may change after `fstat`.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t buffer[4096];
    for (;;) {
        ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            // A signal interrupted the call before any data came, so the read is repeated without
            // using up an attempt.
            if (errno == EINTR)
                continue;
            message = std::strerror(errno);
            return ReadOutcome::Failed;
        }
        if (count == 0)
            return ReadOutcome::Read;
        // Tested before the insert, so `bytes` never exceeds the limit; a file of exactly
        // `MaxFileSize` bytes still passes.
        if (bytes.size() + static_cast<std::size_t>(count) > PackageSourceFiles::MaxFileSize)
            return ReadOutcome::Absent; // grew while being read
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

} // namespace

bool PackageSourceFiles::HasPhpFileExtension(std::u16string_view path) {
    return EndsWith(path, u".php") || EndsWith(path, u".php5") || EndsWith(path, u".php8") || EndsWith(path, u".inc") ||
           EndsWith(path, u".module");
}

bool PackageSourceFiles::HasPharFileExtension(std::u16string_view path) {
    return EndsWith(path, u".phar");
}

bool PackageSourceFiles::IsTestPath(std::u16string_view relative) {
    if (StartsWithSegment(relative, u"tests"))
        return true;
    // Offset 4 skips "src" and its separator. "src/test/A.php" leaves "test/A.php", which matches;
    // "src/tests/A.php" leaves "tests/A.php", where an "s" follows "test", so it does not.
    return StartsWithSegment(relative, u"src") && relative.size() > 4 && StartsWithSegment(relative.substr(4), u"test");
}

bool PackageSourceFiles::TryReadFileContent(const IProjectLogger* logger, std::u16string_view path,
                                            std::vector<std::uint8_t>& bytes) {
    const std::string native = text::Utf16ToUtf8(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string message;
        switch (ReadOnce(native, bytes, message)) {
        case ReadOutcome::Read:
            return true;
        case ReadOutcome::Absent:
            bytes.clear();
            return false;
        case ReadOutcome::Failed:
            Log(logger, true, u"Reading file '" + std::u16string(path) + u"': " + text::Utf8ToUtf16(message));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            break;
        }
    }
    bytes.clear();
    return false;
}

std::optional<std::u16string> PackageSourceFiles::TryReadFileContent(const IProjectLogger* logger,
                                                                     std::u16string_view path) {
    // One buffer per thread lets successive reads reuse its capacity without locking; each read
    // clears it first.
    thread_local std::vector<std::uint8_t> buffer;
    if (!TryReadFileContent(logger, path, buffer))
        return std::nullopt;
    std::optional<std::u16string> text;
    // If the detector sets no text, the result is empty just as after a failed read.
    utils::filesystem::EncodingDetector::Instance().GetTextEncoding(buffer, text, FallbackEncoding());
    // A large file should not keep its buffer on the thread.
    if (buffer.capacity() > (std::size_t(1) << 20))
        std::vector<std::uint8_t>().swap(buffer);
    return text;
}

bool PackageSourceFiles::UpdateNode(const std::shared_ptr<containers::ProjectContainer>& folder,
                                    std::u16string_view path, const std::optional<std::u16string>& text,
                                    const IProjectLogger* logger, std::shared_ptr<const GlobalCodeNode>* node) {
    // Cleared up front so that every false result leaves the caller with null, not an earlier
    // node.
    if (node)
        node->reset();
    if (!text || text->empty()) {
        folder->RemoveNode(path);
        return false;
    }
    std::u16string code;
    // Blade is tested before the search for "<?", because a template may contain no PHP tag until
    // it is projected.
    if (path.size() > 9 && EndsWith(path, u".blade.php"))
        code = php::blade::BladeBlockProjectionHelper::TransformBladeTemplate(*text);
    else if (text->find(u"<?") == std::u16string::npos)
        return false;
    else
        code = *text;

    try {
        controlflow::analysis::errors::ErrorSink errors;
        std::unique_ptr<AstSourceUnit> unit;
        std::unique_ptr<PhpNodesFactory> factory;
        // `code` is moved away here; `text` stays intact for the folder update below.
        AstHelpers::CreateUnit(std::move(code), std::u16string(path), &errors, unit, factory,
                               folder->LanguageFeatures());
        // These switches must be set before `Parse`, which builds the nodes through this factory.
        factory->KeepLiteralText = false;
        factory->KeepEncapsedWrappers = false;
        factory->BaseOption1 = false;
        factory->BaseOption2 = false;
        unit->Parse(*factory, errors);
        AstHelpers::FinalizeSourceUnitProperties(*unit, folder, factory.get());
        factory.reset();
        // Parsing can take long enough for the folder to be disposed meanwhile; this avoids
        // storing into it. A later disposal that surfaces as an exception is caught below.
        if (folder->IsDisposed())
            return false;
        // A missing tree is what counts as failure: errors collected alongside a usable tree are
        // not logged, and the node is still stored.
        if (!unit->Ast()) {
            std::u16string joined;
            for (const auto& error : errors.Errors()) {
                if (!joined.empty())
                    joined += u", ";
                joined += error.ToString();
            }
            Log(logger, true, u"Parsing '" + std::u16string(path) + u"' errored. " + joined);
            return false;
        }
        std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
        std::shared_ptr<const GlobalCodeNode> parsed = GlobalCodeNode::GetNode(shared);
        // The folder receives the original text, so for a Blade file it differs from the projected
        // code that was parsed.
        folder->UpdateNode(parsed, std::u16string_view(*text), ContainerUpdateFlags::Added);
        if (node)
            *node = std::move(parsed);
        return true;
    } catch (const ObjectDisposedException&) {
        return false; // the folder went away while the file was parsed
    } catch (const std::exception& error) {
        Log(logger, true, u"Parsing '" + std::u16string(path) + u"' errored: " + text::Utf8ToUtf16(error.what()));
        return false;
    }
}

} // namespace quorvale::php::nodes::project::packages
