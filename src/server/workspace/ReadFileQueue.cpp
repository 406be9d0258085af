#include "server/workspace/ReadFileQueue.h"

#include "services/EncodingHelper.h"
#include "text/ObjectPool.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {

namespace {

using Buffer = std::vector<char>;

php::syntax::ObjectPool<Buffer>& BufferPool() {
    static php::syntax::ImmortalPool<Buffer> pool([] { return std::make_unique<Buffer>(); },
                                                  php::syntax::PoolSizeForProcessors(),
                                                  [](Buffer& buffer) { php::syntax::ClearForReuse(buffer); });
    return pool.Get();
}

/// A buffer borrowed from the pool for one read, given back however the read ends.
class BufferLease {
public:
    BufferLease() : buffer_(BufferPool().Allocate()) {}
    ~BufferLease() { BufferPool().Free(std::move(buffer_)); }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    Buffer& operator*() const noexcept { return *buffer_; }

private:
    std::unique_ptr<Buffer> buffer_;
};

bool IsPharPath(std::u16string_view path) noexcept {
    constexpr std::u16string_view extension = u".phar";
    return path.size() >= extension.size() &&
           quorvale::text::EqualsIgnoreAsciiCase(path.substr(path.size() - extension.size()), extension);
}

} // namespace

ReadFileQueue::ReadFileQueue(std::stop_token token, IFileSystem& fs, ParseQueue& parseQueue,
                             IWorkspacePipeline& project, int32_t parallelism)
    : LoadCountingQueue<ReadFileQueueData>(std::move(token),
                                            parallelism > 0 ? parallelism : DefaultMaxDegreeOfParallellism, project),
      fs_(fs), parseQueue_(parseQueue) {}

void ReadFileQueue::Invoke(Data& item) {
    std::u16string path;
    if (!item.Uri.TryGetLocalPath(path))
        return;
    // Asking first spares reading the file at all; a file system that cannot
    // tell is caught by the length it read.
    if (fs_.FileSize(path) > MaxFileSize) {
        SkipLargeFile(item);
        return;
    }
    // Stamped before the read: a deletion noted while the file is read is
    // later than its text and keeps the text out.
    const VersionStamp stamp = VersionStamp::Now(-1);
    BufferLease buffer;
    const int64_t length = fs_.ReadFile(path, *buffer);
    if (length < 0)
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "File '" + text::Utf16ToUtf8(path) + "' could not be read.");
    if (length > MaxFileSize) {
        SkipLargeFile(item);
        return;
    }
    if (length == 0) {
        // An empty file is neither parsed nor reported; one emptied on disk
        // must not keep the declarations of its old text.
        project_.RemoveNode(item.Uri.ToString());
        return;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>((*buffer).data()),
                                         static_cast<std::size_t>(length));
    if (IsPharPath(path)) {
        project_.Log(false, u"Parsing phar file " + path + u" ...");
        project_.AddPharArchive(path, bytes);
        return;
    }
    ParseQueue::Data parse;
    quorvale::languageserver::utils::EncodingHelper::DetectEncoding(path, bytes, parse.Text);
    parse.CountsForLoad = item.CountsForLoad;
    // The form the parse queue turns back into the same identity.
    parse.Uri = item.Uri.ToUriString();
    parse.Stamp = stamp;
    parseQueue_.Enqueue(std::move(parse));
}

void ReadFileQueue::SkipLargeFile(const Data& item) {
    // A node of the file would stand for a text that is no longer on disk.
    project_.RemoveNode(item.Uri.ToString());
    project_.Log(false, u"File " + item.Uri.ToString() + u" is not read: it is larger than 64 MiB.");
}

void ReadFileQueue::Finally(Data& item, bool success) {
    // Each step runs even when the one before it fails.
    if (!success) {
        try {
            project_.RemoveNode(item.Uri.ToString());
        } catch (...) {
        }
        try {
            project_.Log(true, u"File " + item.Uri.ToString() + u" could not be read.");
        } catch (...) {
        }
    }
    EndLoadItem(item);
}

} // namespace quorvale::php::languageserver
