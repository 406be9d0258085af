/*
 * Opens the phar archives of a library as in-memory projects and caches them by full path. A
 * request passes the folder check, then the cache, and reaches the disk after that. Opening runs
 * without the lock, so a slow archive does not hold up requests for others. The entry nodes carry
 * their own text, which the project hands back for its own nodes alone.
 */
#include "project/container/LibraryPharProjects.h"

#include "project/filesystem/PathUtils.h"
#include "project/phar/PharFile.h"
#include "text/Utf.h"

#include <filesystem>
#include <system_error>

namespace quorvale::php::nodes::project::containers {

std::shared_ptr<LibraryPharProject> LibraryPharProject::Create(const phar::PharFile& file) {
    // Filling is a second step because Initialize calls the virtual CreateNode, and a call from
    // the base constructor would not reach this class's override.
    auto project = std::make_shared<LibraryPharProject>(Token{}, file);
    project->Initialize(file);
    return project;
}

std::shared_ptr<const IFileInfo> LibraryPharProject::CreateNode(std::u16string_view entryPath,
                                                                std::u16string_view fullPath,
                                                                std::u16string_view content) {
    return std::make_shared<PharEntryFileInfo>(text::SharedString::Make(fullPath), std::u16string(entryPath),
                                               std::u16string(content), this);
}

std::optional<std::u16string> LibraryPharProject::GetContent(const IFileInfo& node) const {
    const auto* entry = dynamic_cast<const PharEntryFileInfo*>(&node);
    if (!entry || entry->Project() != this)
        return std::nullopt;
    return entry->Content();
}

LibraryPharProjects::~LibraryPharProjects() {
    for (auto& [path, project] : cache_)
        project->Dispose();
}

std::shared_ptr<const IPharProject> LibraryPharProjects::GetPharFile(std::u16string_view requested) const {
    if (packageFolder_.empty() || requested.empty())
        return nullptr;
    // ".." must not lead out of the folder.
    std::u16string path = utils::filesystem::GetFullPath(requested);
    if (!FilePathComparer::IsInDirectory(path, utils::filesystem::GetFullPath(packageFolder_)))
        return nullptr;
    {
        std::lock_guard lock(lock_);
        auto found = cache_.find(path);
        if (found != cache_.end())
            return found->second;
    }
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::path(text::Utf16ToUtf8(path)), error))
            return nullptr;
        auto created = LibraryPharProject::Create(phar::PharFile::OpenPharFile(path));
        std::shared_ptr<LibraryPharProject> winner;
        {
            std::lock_guard lock(lock_);
            // try_emplace leaves an existing entry alone, so a thread that finishes second
            // receives the first thread's project and disposes its own below.
            winner = cache_.try_emplace(path, created).first->second;
        }
        if (winner != created)
            created->Dispose();
        return winner;
    } catch (...) {
        // A failure leaves no cache entry, so the next request for the path tries to open it
        // again.
        return nullptr;
    }
}

} // namespace quorvale::php::nodes::project::containers
