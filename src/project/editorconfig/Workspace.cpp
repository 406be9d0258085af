/*
 * Answers which sections apply to a file by walking from its folder up to the root, reading each
 * folder's .editorconfig through the supplied reader and keeping the outcome per path.
 * Invalidation drops such outcomes, raises the version and then tells the listeners, so that a
 * later question reads the files again. Disposal takes effect once, however often it is called.
 */
#include "project/editorconfig/Workspace.h"

#include "project/editorconfig/GlobHelper.h"
#include "project/filesystem/PathUtils.h"
#include "project/iniparser/IniDataParser.h"
#include "text/Exceptions.h"

namespace quorvale::editorconfig {

using namespace utils::filesystem;

Workspace::Workspace(const std::u16string& root, FileReaderCreator fileReaderCreator)
    : root_(TrimEndSeparators(GetFullPath(root))), fileReaderCreator_(std::move(fileReaderCreator)) {
    // The member is tested because the parameter has already been moved from.
    if (!fileReaderCreator_)
        throw ArgumentNullException("fileReaderCreator");
}

Workspace::~Workspace() {
    Dispose();
}

std::shared_ptr<const iniparser::IniData> Workspace::GetIniData(const std::u16string& folder) {
    std::u16string path = Combine(GetFullPath(folder), u".editorconfig");
    if (!utils::StartsWithIgnoreCase(path, root_))
        return nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(path);
        if (it != cache_.end())
            return it->second;
    }
    std::shared_ptr<const iniparser::IniData> data;
    try {
        if (std::unique_ptr<std::istream> reader = fileReaderCreator_(path)) {
            iniparser::IniParserConfiguration configuration;
            configuration.SkipInvalidLines = true;
            configuration.AllowDuplicateSections = true;
            iniparser::FileIniDataParser parser{iniparser::IniDataParser(configuration)};
            if (auto parsed = parser.ReadData(reader.get()))
                data = std::make_shared<const iniparser::IniData>(std::move(*parsed));
        }
    } catch (...) {
        // An unreadable or malformed file counts as absent.
        data = nullptr;
    }
    // A null result is stored too, so a folder without the file is not opened again until it is
    // invalidated. If another thread stored first, emplace keeps that entry and this thread's
    // parse is dropped.
    std::lock_guard lock(mutex_);
    return cache_.emplace(path, std::move(data)).first->second;
}

std::vector<std::shared_ptr<const iniparser::SectionData>> Workspace::ResolveSections(const std::u16string& fileName) {
    std::vector<std::shared_ptr<const iniparser::SectionData>> taken;
    std::optional<std::u16string> folder = GetDirectoryName(fileName);
    // With the root "/w" and the file "/w/a/b.cs" the folders asked are "/w/a" and "/w"; "/" then
    // fails the prefix test and ends the walk.
    while (folder && utils::StartsWithIgnoreCase(*folder, root_)) {
        if (std::shared_ptr<const iniparser::IniData> data = GetIniData(*folder)) {
            // Each section pointer shares ownership of the whole parsed file, so it stays valid
            // after the cache entry is erased.
            for (const iniparser::SectionData& section : data->Sections())
                if (GlobHelper::GlobToPredicate(section.SectionName())(fileName, folder->size()))
                    taken.emplace_back(data, &section);
        }
        folder = GetDirectoryName(*folder);
    }
    return taken;
}

void Workspace::Changed() {
    // The version rises before the event, so a handler already sees the new number. Both callers
    // have released the mutex by now; a handler that calls GetIniData would deadlock if it were
    // still held.
    version_.fetch_add(1, std::memory_order_acq_rel);
    onChange_.Raise(*this);
}

bool Workspace::InvalidateEditorConfigFile(const std::optional<std::u16string>& path, bool force) {
    if (!path)
        return false;
    bool removed;
    {
        std::lock_guard lock(mutex_);
        // A cached null counts as removed here, so a file that appears where none was found raises
        // a change. `force` does the same for a path that was not cached.
        removed = cache_.erase(*path) > 0;
    }
    if (!removed && !(force && utils::EndsWithIgnoreCase(*path, u".editorconfig")))
        return false;
    Changed();
    return true;
}

bool Workspace::InvalidateDirectory(const std::u16string& folder) {
    if (folder.empty())
        return false;
    std::u16string prefix(TrimEndSeparators(GetFullPath(folder)));
    bool removedData = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = cache_.begin(); it != cache_.end();) {
            // The separator test keeps neighbours apart: "/w/a" covers "/w/a/.editorconfig" but
            // not "/w/ab/.editorconfig".
            const std::u16string& path = it->first;
            // Either separator may follow the folder: paths come from the
            // editor as well as from this system.
            bool below = path.size() > prefix.size() && utils::StartsWithIgnoreCase(path, prefix) &&
                         IsDirectorySeparator(path[prefix.size()]);
            if (below) {
                removedData |= it->second != nullptr;
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!removedData)
        return false;
    Changed();
    return true;
}

void Workspace::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    // Listeners are told before their lists are cleared. Errors are ignored because the destructor
    // also comes this way, and an exception leaving it would end the process.
    onDisposed_.RaiseIgnoringErrors(*this);
    onChange_.Clear();
    onDisposed_.Clear();
    std::lock_guard lock(mutex_);
    cache_.clear();
}

} // namespace quorvale::editorconfig
