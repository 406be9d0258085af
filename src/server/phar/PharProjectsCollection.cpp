/*
 * Maps archive paths to projects and announces changes. The mutating methods keep one order:
 * change the map under the lock, dispose what was taken out after releasing it, then raise the
 * event. A handler can therefore call back into the collection without deadlocking on the mutex,
 * and it finds the map already changed.
 */
#include "server/phar/PharProjectsCollection.h"

#include "support/ClientUri.h"
#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::languageserver {

namespace {

using nodes::project::FilePathComparer;

// Called from the initialiser list, so a null pointer throws before the reference member is bound
// to it.
WorkspaceProject& Required(WorkspaceProject* project) {
    if (!project)
        throw ArgumentNullException("project");
    return *project;
}

} // namespace

PharProjectsCollection::PharProjectsCollection(WorkspaceProject* project) : project_(Required(project)) {
    projects_.reserve(31);
}

PharProjectsCollection::~PharProjectsCollection() {
    // Takes no lock and raises no event: no other thread may be using the collection by now.
    for (auto& [path, project] : projects_)
        project->Dispose();
}

void PharProjectsCollection::RaiseChanged() {
    // The workspace project is not a project container yet: the arguments
    // name none.
    referencesChanged_.Raise(nodes::project::ReferencesChangedEventArgs{});
}

void PharProjectsCollection::AddOrUpdate(std::shared_ptr<PharProject> project) {
    if (!project)
        return;
    std::u16string path = project->PharFilePath().ToU16String();
    if (path.empty())
        return;
    std::shared_ptr<PharProject> replaced;
    {
        std::lock_guard lock(lock_);
        // On a known path try_emplace changes nothing, so the old project is exchanged for the new
        // one below. The key keeps the spelling it was first stored with.
        auto [entry, added] = projects_.try_emplace(std::move(path), project);
        if (!added)
            replaced = std::exchange(entry->second, project);
    }
    // Adding the stored project again makes both pointers equal; disposing it then would break the
    // one still in the map.
    if (replaced && replaced != project)
        replaced->Dispose();
    RaiseChanged();
}

bool PharProjectsCollection::Remove(std::u16string_view path) {
    if (path.empty())
        return false;
    std::shared_ptr<PharProject> removed;
    {
        std::lock_guard lock(lock_);
        auto found = projects_.find(path);
        if (found == projects_.end())
            return false;
        // Moved out before the erase, so the project outlives its entry and can be disposed
        // without the lock.
        removed = std::move(found->second);
        projects_.erase(found);
    }
    removed->Dispose();
    RaiseChanged();
    return true;
}

std::shared_ptr<PharProject> PharProjectsCollection::TryGetPhar(std::u16string_view path) const {
    std::lock_guard lock(lock_);
    auto found = projects_.find(path);
    return found == projects_.end() ? nullptr : found->second;
}

int PharProjectsCollection::RemoveDirectory(std::u16string_view uri) {
    std::u16string prefix;
    if (!quorvale::languageserver::textdocument::ClientUri(uri).TryGetLocalPath(prefix))
        prefix = std::u16string(uri);
    std::replace(prefix.begin(), prefix.end(), u'\\', u'/');
    while (!prefix.empty() && prefix.back() == u'/')
        prefix.pop_back();
    // The final slash makes the match end at a folder boundary: "C:\lib\" becomes "C:/lib/", which
    // covers "C:/lib/a.phar" but not "C:/library/a.phar". The root "/", emptied by the loop above,
    // gets its slash back here.
    prefix.push_back(u'/');
    std::vector<std::shared_ptr<PharProject>> removed;
    {
        std::lock_guard lock(lock_);
        for (auto it = projects_.begin(); it != projects_.end();) {
            const std::u16string& key = it->first;
            if (key.size() >= prefix.size() &&
                FilePathComparer::Equals(std::u16string_view(key).substr(0, prefix.size()), prefix)) {
                removed.push_back(std::move(it->second));
                // The erase already answers the next entry, so the iterator is advanced only in
                // the other branch.
                it = projects_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& project : removed)
        project->Dispose();
    if (!removed.empty())
        RaiseChanged();
    return static_cast<int>(removed.size());
}

std::vector<std::shared_ptr<PharProject>> PharProjectsCollection::Projects() const {
    std::lock_guard lock(lock_);
    // The copied pointers let the caller iterate without the lock; a project removed meanwhile
    // stays allocated but may already be disposed.
    std::vector<std::shared_ptr<PharProject>> projects;
    projects.reserve(projects_.size());
    for (const auto& [path, project] : projects_)
        projects.push_back(project);
    return projects;
}

std::size_t PharProjectsCollection::Count() const {
    std::lock_guard lock(lock_);
    return projects_.size();
}

void PharProjectsCollection::Dispose() {
    decltype(projects_) projects;
    {
        std::lock_guard lock(lock_);
        projects.swap(projects_);
    }
    for (auto& [path, project] : projects)
        project->Dispose();
    // Raised even when the map was empty, unlike in RemoveDirectory.
    RaiseChanged();
}

} // namespace quorvale::php::languageserver
