// A phar archive inside an installed package: its PHP entries are parsed as
// files of the package's folder (under their "phar://" paths), so they go
// into the package's stub like its other files.
#pragma once

#include "project/container/PharProjectContainer.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace quorvale::php::nodes::project::packages {

class ComposerPackageFolder;
class ComposerPackageProject;

class ComposerPharFile final : public containers::PharProjectContainer {
    struct Token {};

public:
    /// Null arguments fail with argument-null errors naming "project" and
    /// "folder". Loads the archive's entries before it answers.
    static std::shared_ptr<ComposerPharFile> Create(const std::shared_ptr<ComposerPackageProject>& package,
                                                    const std::shared_ptr<ComposerPackageFolder>& folder,
                                                    const phar::PharFile& archive);
    ComposerPharFile(Token, std::shared_ptr<ComposerPackageProject> package,
                     std::shared_ptr<ComposerPackageFolder> folder, const phar::PharFile& archive);

    std::shared_ptr<const IProjectLogger> Logger() const override;

protected:
    /// A PHP entry outside the package's test folders becomes a node of the
    /// package folder; nothing for any other entry.
    std::shared_ptr<const IFileInfo> CreateNode(std::u16string_view entryPath, std::u16string_view fullPath,
                                                std::u16string_view content) override;
    std::optional<std::u16string> GetContent(const IFileInfo& node) const override;

private:
    std::weak_ptr<ComposerPackageProject> package_;
    std::shared_ptr<ComposerPackageFolder> folder_;
    mutable std::mutex lock_;
    std::unordered_map<const IFileInfo*, std::u16string> contents_;
};

} // namespace quorvale::php::nodes::project::packages
