// The phar archives of one workspace project, each as its own project, keyed
// by archive path. Paths compare as the file system does: ordinally, with
// "\" and "/" both separators, so lib.phar and LIB.phar are two archives.
//
// Threads: archives are added from the read queue's pool threads, removed
// from the handlers and the file-change worker; the map is guarded by a
// brief lock, and a replaced or removed project is disposed on the thread
// that replaced or removed it, outside the lock. `ReferencesChanged` is
// raised after every change, on the changing thread.
#pragma once

#include "project/container/FilePathComparer.h"
#include "server/phar/PharProject.h"
#include "text/EventSource.h"
#include "types/nodes/ProjectInterfaces.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::languageserver {

class WorkspaceProject;

class PharProjectsCollection {
public:
    using ReferencesChangedEvent = quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>;

    /// A null project is an argument-null error naming "project".
    explicit PharProjectsCollection(WorkspaceProject* project);
    ~PharProjectsCollection();
    PharProjectsCollection(const PharProjectsCollection&) = delete;
    PharProjectsCollection& operator=(const PharProjectsCollection&) = delete;

    WorkspaceProject& Project() const noexcept { return project_; }

    /// Stores the project under its archive path; one stored there before is
    /// disposed. Nothing for a null project or one without a path.
    void AddOrUpdate(std::shared_ptr<PharProject> project);
    /// Takes out and disposes the archive's project; false when none.
    bool Remove(std::u16string_view path);
    std::shared_ptr<PharProject> TryGetPhar(std::u16string_view path) const;
    /// Takes out and disposes every archive below the folder of `uri` (its
    /// local path, else the text itself); answers how many.
    int RemoveDirectory(std::u16string_view uri);
    /// The stored projects, in no particular order.
    std::vector<std::shared_ptr<PharProject>> Projects() const;
    std::size_t Count() const;
    /// Disposes and forgets every project.
    void Dispose();

    ReferencesChangedEvent& ReferencesChanged() noexcept { return referencesChanged_; }

private:
    void RaiseChanged();

    WorkspaceProject& project_;
    ReferencesChangedEvent referencesChanged_;
    mutable std::mutex lock_;
    std::unordered_map<std::u16string, std::shared_ptr<PharProject>, nodes::project::FilePathComparer::HashFn,
                       nodes::project::FilePathComparer::EqualFn>
        projects_;
};

} // namespace quorvale::php::languageserver
