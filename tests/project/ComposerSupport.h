// Test helpers for the composer view: a project over a folder that keeps its
// log, a workspace-like project of several folders whose file events the
// test delivers, waiting for a condition with a deadline, and writing files
// into a watched tree so that the watcher sees them whole.
#pragma once

#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/IWorkspaceFileEvents.h"
#include "project/container/ProjectContainer.h"
#include "project/nodes/FolderContentService.h"
#include "text/Utf.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::nodes::project::testing {

/// Keeps every line written to it.
class RecordingLogger final : public IProjectLogger {
public:
    void Log(bool isError, std::u16string_view message) const override {
        std::lock_guard lock(mutex_);
        lines_.push_back((isError ? "E " : "I ") + text::Utf16ToUtf8(message));
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> lines_;
};

/// A project over one folder (watched through its folder content service)
/// whose composer view is on.
class ComposerTestProject : public containers::ProjectContainer {
    struct Token {};

public:
    ComposerTestProject(Token, std::u16string dir, bool composerNodes)
        : dir_(text::SharedString::Make(dir)), composerNodes_(composerNodes) {}
    static std::shared_ptr<ComposerTestProject> Create(const std::filesystem::path& dir, bool composerNodes = true) {
        return std::make_shared<ComposerTestProject>(Token{}, text::Utf8ToUtf16(dir.string()), composerNodes);
    }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"composer-test"); }
    text::SharedString ProjectDir() const override { return dir_; }
    bool EnableComposerNodes() const override { return composerNodes_; }
    std::shared_ptr<const IProjectLogger> Logger() const override { return logger; }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();

private:
    text::SharedString dir_;
    bool composerNodes_;
};

/// A folder of a workspace: only a path.
class TestFolder final : public IProjectFolder {
public:
    explicit TestFolder(text::SharedString dir) : dir_(std::move(dir)) {}
    text::SharedString ProjectDir() const override { return dir_; }
    const frameworks::IProjectFrameworks* Frameworks() const override { return nullptr; }
    const IProjectSettingsStorage* Settings() const override { return nullptr; }

private:
    text::SharedString dir_;
};

/// The file events of a workspace, delivered by the test.
class TestWorkspaceEvents final : public IProjectFolderContentService, public IWorkspaceFileEvents {
public:
    FileSequence EnumerateFiles(const std::u16string&) override { return FileSequence(nullptr); }
    void EnumerateFiles(const FileAction&, const std::optional<std::u16string>&, const std::u16string&,
                        const FileFilter&, std::stop_token) override {}
    FileEvent& _file_event() override { return events_; }
    void Deliver(const std::u16string& pathOrUri) { events_.Raise(FolderContentChangedEventArgs(1, pathOrUri)); }

private:
    FileEvent events_;
};

/// A project of several folders that takes its file events from the test.
class WorkspaceTestProject final : public containers::ProjectContainer, public IWorkspaceFolders {
    struct Token {};

public:
    explicit WorkspaceTestProject(Token, std::vector<std::shared_ptr<const IProjectFolder>> folders)
        : folders_(std::move(folders)) {}
    /// A null entry is a folder without a path.
    static std::shared_ptr<WorkspaceTestProject> Create(const std::vector<std::u16string>& dirs) {
        std::vector<std::shared_ptr<const IProjectFolder>> folders;
        for (const auto& dir : dirs)
            folders.push_back(dir.empty() ? nullptr : std::make_shared<TestFolder>(text::SharedString::Make(dir)));
        return std::make_shared<WorkspaceTestProject>(Token{}, std::move(folders));
    }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"workspace"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return true; }
    std::shared_ptr<const IProjectLogger> Logger() const override { return logger; }
    std::shared_ptr<IProjectFolderContentService> ContentService() const override { return events; }
    std::vector<std::shared_ptr<const IProjectFolder>> WorkspaceFolders() const override { return folders_; }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<TestWorkspaceEvents> events = std::make_shared<TestWorkspaceEvents>();

private:
    std::vector<std::shared_ptr<const IProjectFolder>> folders_;
};

/// Waits until `done` holds, checking every 10 ms; false after `deadline`.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds deadline = std::chrono::milliseconds(20000)) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// Writes `text` to `staging` and renames it onto `target`: a watcher of the
/// target's tree sees one complete file appear, never a half-written one.
inline void WriteWhole(const std::filesystem::path& staging, const std::filesystem::path& target,
                       const std::string& text) {
    std::filesystem::create_directories(staging);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::path temporary = staging / (target.filename().string() + ".part");
    std::ofstream(temporary, std::ios::binary) << text;
    std::filesystem::rename(temporary, target);
}

inline std::u16string U16(const std::filesystem::path& path) {
    return text::Utf8ToUtf16(path.string());
}

inline std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

} // namespace quorvale::php::nodes::project::testing
