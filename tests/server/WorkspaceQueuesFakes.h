// A recording workspace pipeline and an in-memory file system for the tests
// of the workspace queues and workers. Both are safe on several threads.
#pragma once

#include "nodes/AwaitableCounter.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "server/IFileSystem.h"
#include "server/documents/PhpTextDocument.h"
#include "server/workspace/IWorkspacePipeline.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {

class RecordingPipeline final : public IWorkspacePipeline {
public:
    struct Parsed {
        std::u16string Uri;  // the document's identity
        std::u16string Text; // its content
        VersionStamp Stamp;
    };
    struct Line {
        bool IsError;
        std::u16string Text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    std::atomic<bool> Disposed{false};
    /// Makes `UpdateNode` fail for documents whose text holds this.
    std::u16string FailParseOn = u"@fail-parse@";
    /// The folder walk: called with the path and the per-file action.
    std::function<void(std::u16string_view, const std::function<void(std::u16string_view)>&)> Walk;
    /// What `UpdateFile` does besides recording (e.g. queue for reading).
    std::function<void(const ClientUri&, bool)> OnUpdateFile;
    std::atomic<int> LoadStatusUpdates{0};
    ::php::kestrune::language::nodes::AwaitableCounter Folders;

    mutable std::mutex Lock;
    std::vector<Parsed> Documents;
    std::vector<std::u16string> Removed;
    std::vector<std::pair<std::u16string, std::size_t>> Archives; // path, byte count
    mutable std::vector<Line> Lines;
    std::vector<std::string> Reported;
    std::vector<std::pair<std::u16string, bool>> Updated; // uri, counts for load
    std::vector<std::shared_ptr<const IFileInfo>> Analysed;
    std::vector<bool> WalkFlags;

    bool IsDisposed() const override { return Disposed.load(); }
    WorkspaceProject* Project() override { return nullptr; }
    std::shared_ptr<const IFileInfo> UpdateNode(const std::shared_ptr<PhpTextDocument>& document,
                                                std::u16string_view reason) override {
        if (reason != u"ParseQueue")
            throw std::logic_error("unexpected reason");
        std::u16string text = quorvale::languageserver::utils::TextSnapExtensions::GetText(*document->ContentSnap());
        if (text.find(FailParseOn) != std::u16string::npos)
            throw std::runtime_error("parse failed");
        std::lock_guard lock(Lock);
        Documents.push_back(Parsed{document->Uri().ToString(), std::move(text), document->Stamp()});
        return nullptr;
    }
    bool RemoveNode(std::u16string_view path) override {
        std::lock_guard lock(Lock);
        Removed.emplace_back(path);
        return true;
    }
    void AddPharArchive(std::u16string_view path, std::span<const uint8_t> bytes) override {
        std::lock_guard lock(Lock);
        Archives.emplace_back(std::u16string(path), bytes.size());
    }
    syntax::LanguageFeatures GuessLanguageFeatures(std::u16string_view) const override {
        return syntax::LanguageFeatures::PhpLevel84;
    }
    void AnalyseNode(const std::shared_ptr<const IFileInfo>& node) override {
        std::lock_guard lock(Lock);
        Analysed.push_back(node);
    }
    void ScheduleLoadStatusUpdate() override { LoadStatusUpdates.fetch_add(1); }
    void Log(bool isError, std::u16string_view text) const override {
        std::lock_guard lock(Lock);
        Lines.push_back(Line{isError, std::u16string(text)});
    }
    void ReportException(const std::exception& failure) override {
        std::lock_guard lock(Lock);
        Reported.emplace_back(failure.what());
    }
    void EnumeratePhpFilesInFolder(std::u16string_view path, const std::function<void(std::u16string_view)>& action,
                                   bool flag) override {
        {
            std::lock_guard lock(Lock);
            WalkFlags.push_back(flag);
        }
        if (Walk)
            Walk(path, action);
    }
    void UpdateFile(const ClientUri& uri, bool countsForLoad) override {
        {
            std::lock_guard lock(Lock);
            Updated.emplace_back(uri.ToString(), countsForLoad);
        }
        if (OnUpdateFile)
            OnUpdateFile(uri, countsForLoad);
    }
    ::php::kestrune::language::nodes::AwaitableCounter& FolderCounter() override { return Folders; }

    std::size_t DocumentCount() const {
        std::lock_guard lock(Lock);
        return Documents.size();
    }
};

/// Files by local path. A file may report a size other than its bytes, and
/// reading it may throw.
class MemoryFileSystem final : public IFileSystem {
public:
    struct File {
        File(std::string bytes = {}, std::optional<int64_t> reportedSize = {}, std::optional<int64_t> readLength = {},
             bool throws = false)
            : Bytes(std::move(bytes)), ReportedSize(reportedSize), ReadLength(readLength), Throws(throws) {}

        std::string Bytes;
        /// What `FileSize` answers; none: the byte count.
        std::optional<int64_t> ReportedSize;
        /// What `ReadFile` answers instead of the byte count (a file that
        /// grew after its size was asked); none: the byte count.
        std::optional<int64_t> ReadLength;
        bool Throws;
    };

    /// Whether `FileSize` answers at all (else -1, as a file system that cannot tell).
    bool KnowsSizes = true;
    std::map<std::u16string, File> Files; // fill before the queues run
    /// Runs first in every read (e.g. to hold a read until the test lets it go).
    std::function<void(std::u16string_view)> BeforeRead;
    mutable std::mutex Lock;
    std::vector<std::u16string> Reads;

    int32_t ReadDirectory(std::vector<FileSystemEntry>&, std::u16string_view) override { return 0; }
    int64_t ReadFile(std::u16string_view path, std::vector<char>& buffer) override {
        {
            std::lock_guard lock(Lock);
            Reads.emplace_back(path);
        }
        if (BeforeRead)
            BeforeRead(path);
        auto it = Files.find(std::u16string(path));
        if (it == Files.end())
            return -1;
        if (it->second.Throws)
            throw std::runtime_error("permission denied");
        buffer.assign(it->second.Bytes.begin(), it->second.Bytes.end());
        return it->second.ReadLength.value_or(static_cast<int64_t>(buffer.size()));
    }
    int64_t FileSize(std::u16string_view path) override {
        auto it = Files.find(std::u16string(path));
        if (!KnowsSizes || it == Files.end())
            return -1;
        return it->second.ReportedSize.value_or(static_cast<int64_t>(it->second.Bytes.size()));
    }
    std::size_t ReadCount() const {
        std::lock_guard lock(Lock);
        return Reads.size();
    }
};

} // namespace quorvale::php::languageserver::testing
