// The phar archives inside a library's package folder, each opened once as a
// project whose entries keep their texts (the library answers navigation into
// an archive from them). Nothing of an archive is written to disk.
#pragma once

#include "project/container/FilePathComparer.h"
#include "project/container/PharProjectContainer.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvale::php::nodes::project::containers {

/// One entry of a library's archive: its path inside the archive and its text.
class PharEntryFileInfo final : public IFileInfo {
public:
    PharEntryFileInfo(text::SharedString fullPath, std::u16string entryPath, std::u16string content,
                      const PharProjectContainer* project)
        : fullPath_(std::move(fullPath)), entryPath_(std::move(entryPath)), content_(std::move(content)),
          project_(project) {}

    text::SharedString FilePath() const override { return fullPath_; }
    const std::u16string& EntryPath() const noexcept { return entryPath_; }
    const std::u16string& Content() const noexcept { return content_; }
    /// The project that made the entry (valid while it lives).
    const PharProjectContainer* Project() const noexcept { return project_; }

private:
    text::SharedString fullPath_;
    std::u16string entryPath_;
    std::u16string content_;
    const PharProjectContainer* project_;
};

/// The project over one archive of a library: entries are kept as texts,
/// not parsed.
class LibraryPharProject final : public PharProjectContainer {
    struct Token {};

public:
    LibraryPharProject(Token, const phar::PharFile& file) : PharProjectContainer(&file) {}

    /// A project over the archive, filled.
    static std::shared_ptr<LibraryPharProject> Create(const phar::PharFile& file);

protected:
    std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view entryPath, std::u16string_view fullPath,
                                                std::u16string_view content) override;
    std::optional<std::u16string> GetContent(const IFileInfo& node) const override;
};

class LibraryPharProjects {
public:
    /// `packageFolder` is the library's package folder; empty when the
    /// library has none (it then opens no archive).
    explicit LibraryPharProjects(std::u16string packageFolder) : packageFolder_(std::move(packageFolder)) {}
    /// Disposes every archive project.
    ~LibraryPharProjects();
    LibraryPharProjects(const LibraryPharProjects&) = delete;
    LibraryPharProjects& operator=(const LibraryPharProjects&) = delete;

    /// The project of an existing archive inside the package folder, opened
    /// on first request; null for any other path and for an archive that
    /// cannot be read. Two threads opening one archive keep the first
    /// project stored; the other one is disposed.
    std::shared_ptr<const IPharProject> GetPharFile(std::u16string_view requested) const;

private:
    std::u16string packageFolder_;
    mutable std::mutex lock_;
    mutable std::unordered_map<std::u16string, std::shared_ptr<LibraryPharProject>, FilePathComparer::HashFn,
                               FilePathComparer::EqualFn>
        cache_;
};

} // namespace quorvale::php::nodes::project::containers
