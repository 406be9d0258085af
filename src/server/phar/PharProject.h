// The project of one phar archive of the workspace: each PHP entry parsed
// into a file node named "phar://" + archive path + "/" + entry path. The
// entries' texts are kept compressed in read-only snapshots and inflated only
// when asked for (`GetContent`); an archive sees the built-in declarations of
// the manual selection and nothing of the workspace.
#pragma once

#include "project/container/PharProjectContainer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpManualCollection;
class PhpTextDocument;

class PharProject final : public nodes::project::containers::PharProjectContainer {
    struct Token {};

public:
    using IFileInfo = nodes::project::IFileInfo;

    PharProject(Token, const phar::PharFile& file, std::chrono::system_clock::time_point timeStamp,
                PhpManualCollection& manual);

    /// The project of the archive at `path` (the file's last-write time as
    /// its time stamp); none when it cannot be opened. A failure while the
    /// opened archive's entries are read propagates.
    static std::shared_ptr<PharProject> TryCreate(const std::u16string& path);
    /// The same over the archive's bytes.
    static std::shared_ptr<PharProject> TryCreate(const std::u16string& path, std::span<const uint8_t> bytes);
    /// Over an archive read already (tests), with the manual selection whose
    /// roots it references.
    static std::shared_ptr<PharProject>
    Create(const phar::PharFile& file, std::chrono::system_clock::time_point timeStamp, PhpManualCollection& manual);

    /// The archive file's last-write time (UTC), or when it was read.
    std::chrono::system_clock::time_point TimeStamp() const noexcept { return timeStamp_; }

    /// The entry's text: inflated from its snapshot; none for a node of
    /// another project or without a snapshot.
    std::optional<std::u16string> GetContent(const IFileInfo& node) const override;

    /// One reference: the manual selection.
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;
    /// Also lets go of the entries' documents.
    void Dispose() override;

protected:
    /// None for an entry without "<?" or one that does not parse.
    std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view entryPath, std::u16string_view fullPath,
                                                std::u16string_view content) override;

private:
    std::chrono::system_clock::time_point timeStamp_;
    PhpManualCollection& manual_;
    // The entries' documents: their units know them only weakly. Entries are
    // made on several threads at once.
    std::mutex documentsLock_;
    std::vector<std::shared_ptr<PhpTextDocument>> documents_;
};

} // namespace quorvale::php::languageserver
