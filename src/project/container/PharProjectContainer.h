// The abstract project over one phar archive: one node per PHP entry, named
// "phar://" + archive path + "/" + entry path, and the archive's stub as a
// node named like the archive with ".php". Entries are read from memory by
// the phar reader; no entry path ever reaches the disk. Filled once by
// `Initialize` and not refreshed.
#pragma once

#include "project/container/ProjectContainer.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::phar {
class PharFile;
}

namespace quorvale::php::nodes::project::containers {

class PharProjectContainer : public ProjectContainer, public virtual IPharProject {
public:
    /// The archive path with every "\" replaced by "/".
    text::SharedString PharFilePath() const override { return pharFilePath_; }
    /// The archive's file name.
    text::SharedString ProjectName() const override { return projectName_; }
    /// The archive's folder.
    text::SharedString ProjectDir() const override { return projectDir_; }
    bool EnableComposerNodes() const override { return false; }
    bool IsPharProject() const override { return true; }

    /// Stores the stub, then every file entry whose text contains "<?" (in
    /// parallel on the shared thread pool; the calling thread takes part).
    void Initialize(const phar::PharFile& file);

    /// "phar://" + `PharFilePath` + "/" + entry path, with "/" for every "\".
    std::u16string FakeFullPath(std::u16string_view entryPath) const;
    /// The entry path of a node path: the part after `PharFilePath` (the
    /// stub's name when nothing follows), else the path itself; "/" for "\".
    /// None for none.
    std::optional<std::u16string> GetEntryPathOfNode(std::optional<std::u16string_view> path) const;
    /// The text of the entry (by node path or entry path), or none.
    std::optional<std::u16string> GetPharEntryContent(std::u16string_view path) const override;

    /// The loading step: an empty text does nothing; else the node made by
    /// the three-argument `CreateNode` is added.
    void CreateNode(std::u16string_view entryPath, std::u16string_view content);

protected:
    /// A null file fails with an argument-null error naming "file".
    explicit PharProjectContainer(const phar::PharFile* file);

    /// Makes the node of one entry, or null to skip it; may run on several
    /// threads at once.
    virtual std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view entryPath, std::u16string_view fullPath,
                                                        std::u16string_view content) = 0;
    /// The text of a node of this project, or none.
    virtual std::optional<std::u16string> GetContent(const IFileInfo& node) const = 0;

    /// The stub's entry name: the archive's name without extension + ".php".
    std::u16string StubName() const;

private:
    text::SharedString pharFilePath_;
    text::SharedString projectName_;
    text::SharedString projectDir_;
};

} // namespace quorvale::php::nodes::project::containers
