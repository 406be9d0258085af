// The .editorconfig files of one root folder: read on demand, remembered per
// path until invalidated, and searched for the sections that match a file.
//
// Threads: questions come from request handlers and background analysis at
// once; the cache is guarded by a mutex and two threads may read the same file
// at the same time (the first stored result stays). Watcher events arrive on
// the watcher's thread. The destructor disposes the workspace.
#pragma once

#include "text/EventSource.h"
#include "project/InvariantText.h"
#include "project/iniparser/IniData.h"

#include <atomic>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::editorconfig {

/// Opens a file as a text stream, or gives nothing.
using FileReaderCreator = std::function<std::unique_ptr<std::istream>(const std::u16string& path)>;

/// What the project model asks of a source of conventions.
class IConventionProvider {
public:
    virtual ~IConventionProvider() = default;
    virtual bool InvalidateEditorConfigFile(const std::optional<std::u16string>& path, bool force) = 0;
    virtual bool InvalidateDirectory(const std::u16string& folder) = 0;
};

class Workspace : public IConventionProvider {
public:
    using Event = utils::EventSource<Workspace&>;

    /// `fileReaderCreator` is required (argument error naming "fileReaderCreator").
    Workspace(const std::u16string& root, FileReaderCreator fileReaderCreator);
    ~Workspace() override;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    /// The root folder, absolute, without trailing separators.
    const std::u16string& Root() const noexcept { return root_; }
    int32_t Version() const noexcept { return version_.load(std::memory_order_acquire); }
    Event& OnChange() noexcept { return onChange_; }
    Event& OnDisposed() noexcept { return onDisposed_; }

    bool InvalidateEditorConfigFile(const std::optional<std::u16string>& path, bool force) override;
    bool InvalidateDirectory(const std::u16string& folder) override;
    /// The sections whose glob matches `fileName`, nearest .editorconfig first,
    /// each file's in file order.
    std::vector<std::shared_ptr<const iniparser::SectionData>> ResolveSections(const std::u16string& fileName);
    /// The parsed .editorconfig of `folder`, or nothing (missing, unreadable or outside the root).
    std::shared_ptr<const iniparser::IniData> GetIniData(const std::u16string& folder);
    void Dispose();

private:
    void Changed();

    std::u16string root_;
    FileReaderCreator fileReaderCreator_;
    std::mutex mutex_;
    std::unordered_map<std::u16string, std::shared_ptr<const iniparser::IniData>, utils::IgnoreCaseHash,
                       utils::IgnoreCaseEqual>
        cache_;
    std::atomic<int32_t> version_{0};
    std::atomic<bool> disposed_{false};
    Event onChange_;
    Event onDisposed_;
};

} // namespace quorvale::editorconfig
