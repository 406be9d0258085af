/*
 * Keeps the types that routines write to dynamic properties, one entry per source, and tells the
 * files that read a property when its merged type gains something new. RemoveProperties only marks
 * a file; CleanupNoLock drops its outdated entries later, when a get or set meets a marked one.
 * The lock behind lock_ guards classes, marks and clock, readersLock_ guards the reader lists and
 * file ids, and listenerLock_ guards the listener. Methods here take these locks one after
 * another, never nested, and call the listener with none of them held.
 */
#include "project/tables/DynamicPropertySet.h"

#include "project/container/FilePathComparer.h"

#include <algorithm>
#include <mutex>

namespace quorvale::php::nodes::project::containers {

using tables::DynamicPropertyKey;

bool operator==(const DynamicPropertySource& a, const DynamicPropertySource& b) noexcept {
    return a.RoutineId == b.RoutineId && FilePathComparer::Equals(a.SourceFile, b.SourceFile);
}

// Has to agree with operator==: both leave the file path to FilePathComparer, so equal sources
// hash alike.
std::size_t DynamicPropertySource::Hash() const noexcept {
    return std::hash<std::u16string_view>()(RoutineId) ^ FilePathComparer::Hash(SourceFile);
}

// Works as a pair with PathEqual; both must use the same comparer, or a path could be stored and
// then not found.
std::size_t DynamicPropertySet::PathHash::operator()(const std::u16string& path) const noexcept {
    return FilePathComparer::Hash(path);
}

bool DynamicPropertySet::PathEqual::operator()(const std::u16string& a, const std::u16string& b) const noexcept {
    return FilePathComparer::Equals(a, b);
}

// The mutex is held by shared pointer because MakeVar passes it on to the vars it creates. An
// empty currentNode is allowed and makes marks go by clock order alone.
DynamicPropertySet::DynamicPropertySet(CurrentNode currentNode)
    : currentNode_(std::move(currentNode)), lock_(std::make_shared<std::shared_mutex>()) {}

// A quick test that needs no node lookup. Without currentNode_, an entry is marked if written
// before the file's mark: written at 4 and marked at 5 it is, written again at 6 it is not. With
// currentNode_, every entry of a marked file counts, and IsStale decides by node.
bool DynamicPropertySet::IsMarked(const Entry& entry) const {
    if (!dirtyFiles_)
        return false;
    const auto marked = dirtyFiles_->find(entry.Source.SourceFile);
    return marked != dirtyFiles_->end() && (currentNode_ || entry.Written < marked->second);
}

bool DynamicPropertySet::IsStale(const Entry& entry, CurrentNodes& nodes) const {
    if (!IsMarked(entry))
        return false;
    if (!currentNode_)
        return true;
    // nodes caches the lookups of one cleanup, so currentNode_ is called once per file however
    // many entries the file has.
    auto [node, added] = nodes.try_emplace(entry.Source.SourceFile);
    if (added)
        node->second = currentNode_(entry.Source.SourceFile);
    // An entry whose node is gone cannot be from the current one, whatever
    // node now has its address.
    return !node->second || entry.Node.lock() != node->second;
}

// Callers must hold lock_, shared at least. One marked entry is enough, since a merged mask would
// include its types.
bool DynamicPropertySet::IsDirty(const Property& property) const {
    if (!dirtyFiles_)
        return false;
    for (const Entry& entry : property.Entries)
        if (IsMarked(entry))
            return true;
    return false;
}

bool DynamicPropertySet::AnyDirty(const ClassProperties& type) const {
    if (!dirtyFiles_)
        return false;
    for (const auto& [name, property] : type.Properties)
        if (IsDirty(property))
            return true;
    return false;
}

// Replaces the entry of the same source or adds one, then announces the property if its type grew.
// Readers are notified after the lock is released.
void DynamicPropertySet::SetProperty(const DynamicPropertyKey& key, const DynamicPropertySource& source,
                                     const TypeRefContext& context, TypeRefMask mask) {
    // Looked up outside the lock. A cleanup looks nodes up under it: the
    // project's store takes only its own locks, which never wait for this set.
    std::shared_ptr<const void> node = currentNode_ ? currentNode_(source.SourceFile) : nullptr;
    std::unique_lock lock(*lock_);
    if (auto type = classes_.find(key.Class); type != classes_.end()) {
        auto found = type->second->Properties.find(key.Property);
        // Outdated entries have to go before the merge below, or their types would count as
        // current. The cleanup may erase classes and properties, so the iterators found here are
        // not used again.
        if (found != type->second->Properties.end() && IsDirty(found->second))
            CleanupNoLock();
    }
    std::shared_ptr<ClassProperties>& slot = classes_[key.Class];
    if (!slot)
        slot = std::make_shared<ClassProperties>();
    ClassProperties& target = *slot;
    Property& property = target.Properties[key.Property];
    // Entries of one property come from routines with different contexts; translated into the
    // class's own context, their masks can be merged.
    const TypeRefMask translated = target.Context->AddToContext(context, mask);
    // Writes and file marks draw on the same counter, which is what lets IsMarked tell which came
    // first.
    const uint64_t written = ++clock_;
    bool replaced = false;
    for (Entry& entry : property.Entries) {
        if (entry.Source == source) {
            entry.Mask = translated;
            entry.Source = source;
            entry.Written = written;
            entry.Node = node;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        property.Entries.push_back(Entry{translated, source, written, node});
    const TypeRefMask merged = property.Merged();
    // Only bits not seen before count as growth. With Seen 0011, a merged 0010 returns here, while
    // 0110 adds bit 0100, is announced and leaves Seen at 0111. The first write is announced even
    // with an empty mask, since the property did not exist for its readers until then.
    if (property.Announced && (merged.Value & ~property.Seen) == 0)
        return;
    property.Announced = true;
    property.Seen |= merged.Value;
    // Released first so that the listener can call back into this set without blocking on a lock
    // its own thread holds.
    lock.unlock();
    AnnounceGrowth(key);
}

// Hands out the registered files and forgets them, so each is told once and has to register again
// with its next read. The revision rises even without readers, because AddReaders uses it to
// recognise reads made before the growth.
void DynamicPropertySet::AnnounceGrowth(const DynamicPropertyKey& key) {
    std::vector<std::u16string> files;
    {
        std::lock_guard lock(readersLock_);
        ReaderFiles& entry = readers_[key];
        ++entry.Revision;
        files.reserve(entry.Files.size());
        for (uint32_t id : entry.Files)
            files.push_back(filePaths_[id]);
        entry.Files.clear();
    }
    if (!files.empty())
        Announce(files);
}

void DynamicPropertySet::Announce(const std::vector<std::u16string>& files) {
    std::shared_ptr<const StaleReadersListener> listener;
    {
        std::lock_guard lock(listenerLock_);
        // The copy keeps the listener alive during the call, even if another thread replaces it
        // meanwhile. A replaced listener may thus still be running for a short time.
        listener = listener_;
    }
    if (listener && *listener)
        (*listener)(files);
}

// Passes out the revision current at the read, which the caller can later give to AddReaders with
// the key. Registers readers even for a property that has not been written, so its first write
// reaches them.
DynamicPropertySet::VarPtr DynamicPropertySet::ReadProperty(const DynamicPropertyKey& key,
                                                            std::span<const std::u16string_view> readers,
                                                            uint64_t& revision) const {
    // Remembered before the answer is made: a write that grows the property
    // in between finds the reader (and at worst has it analysed once more).
    {
        std::lock_guard lock(readersLock_);
        ReaderFiles& entry = readers_[key];
        revision = entry.Revision;
        AddReadersNoLock(entry, readers);
    }
    return GetProperty(key);
}

// Registers readers for reads made earlier. A read at revision 2 of a property now at 3 missed a
// growth, so the readers are announced at once instead of recorded for that key; a read at 3 is
// recorded. The other reads of the call are still handled.
void DynamicPropertySet::AddReaders(std::span<const tables::DynamicPropertyRead> reads,
                                    std::span<const std::u16string_view> readers) {
    bool stale = false;
    {
        std::lock_guard lock(readersLock_);
        for (const tables::DynamicPropertyRead& read : reads) {
            ReaderFiles& entry = readers_[read.Key];
            if (entry.Revision > read.Revision)
                stale = true;
            else
                AddReadersNoLock(entry, readers);
        }
    }
    if (!stale)
        return;
    std::vector<std::u16string> files;
    for (std::u16string_view reader : readers)
        if (!reader.empty())
            files.emplace_back(reader);
    if (!files.empty())
        Announce(files);
}

// The caller holds readersLock_. Empty names are skipped.
void DynamicPropertySet::AddReadersNoLock(ReaderFiles& entry, std::span<const std::u16string_view> readers) const {
    for (std::u16string_view reader : readers) {
        if (reader.empty())
            continue;
        // A new file gets the next index of filePaths_ as its id, so the map and the vector must
        // grow and be cleared together.
        auto [file, added] = fileIds_.try_emplace(std::u16string(reader), static_cast<uint32_t>(filePaths_.size()));
        if (added)
            filePaths_.push_back(file->first);
        // Ids stay sorted and unique: with 2, 5 and 9 present, adding 5 changes nothing and 7 goes
        // in before 9.
        const auto at = std::lower_bound(entry.Files.begin(), entry.Files.end(), file->second);
        if (at == entry.Files.end() || *at != file->second)
            entry.Files.insert(at, file->second);
    }
}

// An empty function uninstalls the listener.
void DynamicPropertySet::SetStaleReadersListener(StaleReadersListener listener) {
    auto installed = listener ? std::make_shared<const StaleReadersListener>(std::move(listener)) : nullptr;
    std::lock_guard lock(listenerLock_);
    listener_ = std::move(installed);
}

std::vector<std::u16string> DynamicPropertySet::Readers(const DynamicPropertyKey& key) const {
    std::lock_guard lock(readersLock_);
    std::vector<std::u16string> files;
    if (auto found = readers_.find(key); found != readers_.end())
        for (uint32_t id : found->second.Files)
            files.push_back(filePaths_[id]);
    return files;
}

// Needs lock_ held, as it merges the live entries. A property whose entries were all dropped
// yields null, just like one never written.
DynamicPropertySet::VarPtr DynamicPropertySet::MakeVar(const ClassProperties& type, const DynamicPropertyKey& key,
                                                       const Property& property) const {
    if (property.Entries.empty())
        return nullptr;
    return std::make_shared<const DynamicPropertyVar>(type.Context, lock_, key, property.Merged());
}

// The usual read needs only the shared lock. It must be released before the exclusive one is
// taken, since a std::shared_mutex cannot be upgraded and the thread would block itself.
DynamicPropertySet::VarPtr DynamicPropertySet::GetProperty(const DynamicPropertyKey& key) const {
    {
        std::shared_lock lock(*lock_);
        auto type = classes_.find(key.Class);
        if (type == classes_.end())
            return nullptr;
        auto property = type->second->Properties.find(key.Property);
        if (property == type->second->Properties.end())
            return nullptr;
        if (!IsDirty(property->second))
            return MakeVar(*type->second, key, property->second);
    }
    // A cleanup is due: take the lock exclusively and look again, since
    // another writer may have come first.
    std::unique_lock lock(*lock_);
    // Does nothing if another thread has already cleaned up. The lookups are repeated because the
    // cleanup, or a writer in between, may have removed or added the class or property.
    CleanupNoLock();
    auto type = classes_.find(key.Class);
    if (type == classes_.end())
        return nullptr;
    auto property = type->second->Properties.find(key.Property);
    if (property == type->second->Properties.end())
        return nullptr;
    return MakeVar(*type->second, key, property->second);
}

std::vector<DynamicPropertySet::VarPtr> DynamicPropertySet::GetProperties(const syntax::QualifiedName& name) const {
    // Made under the lock: writers change the entry lists in place.
    auto collect = [&](const ClassProperties& type) {
        std::vector<VarPtr> result;
        result.reserve(type.Properties.size());
        for (const auto& [property, entries] : type.Properties)
            if (VarPtr var = MakeVar(type, DynamicPropertyKey{name, property}, entries))
                result.push_back(std::move(var));
        return result;
    };
    {
        std::shared_lock lock(*lock_);
        auto type = classes_.find(name);
        if (type == classes_.end())
            return {};
        if (!AnyDirty(*type->second))
            return collect(*type->second);
    }
    std::unique_lock lock(*lock_);
    CleanupNoLock();
    auto type = classes_.find(name);
    if (type == classes_.end())
        return {};
    return collect(*type->second);
}

// Leaves the entries in place and only records the time, so the cost does not depend on how much
// the file wrote. Marking a file again moves its mark forward, which also covers entries written
// since the first mark.
void DynamicPropertySet::RemoveProperties(std::u16string_view sourceFile) {
    {
        std::shared_lock lock(*lock_);
        if (classes_.empty())
            return;
    }
    std::unique_lock lock(*lock_);
    // Tested again because the set may have been cleared between the two locks; without classes
    // there is nothing to mark.
    if (classes_.empty())
        return;
    if (!dirtyFiles_)
        dirtyFiles_ = std::make_unique<DirtyFiles>();
    (*dirtyFiles_)[std::u16string(sourceFile)] = ++clock_;
}

void DynamicPropertySet::Clear() {
    {
        std::unique_lock lock(*lock_);
        dirtyFiles_.reset();
        // Swapping with a temporary also frees the map's memory, which clear() need not do.
        ClassMap().swap(classes_);
    }
    std::lock_guard lock(readersLock_);
    readers_.clear();
    // Reader lists hold ids that index filePaths_, so the three containers must be emptied under
    // one lock.
    fileIds_.clear();
    filePaths_.clear();
}

void DynamicPropertySet::Cleanup() {
    std::unique_lock lock(*lock_);
    CleanupNoLock();
}

// Requires lock_ held exclusively: although const, it changes the maps, because the getters run it
// on demand. Emptied slots go in stages. The cleanup that drops a property's last entry keeps the
// property, the next one erases it, and the one after that erases a class left without properties.
void DynamicPropertySet::CleanupNoLock() const {
    if (!dirtyFiles_)
        return;
    CurrentNodes nodes;
    std::vector<syntax::QualifiedName> emptyClasses;
    for (auto& [className, type] : classes_) {
        if (type->Properties.empty()) {
            emptyClasses.push_back(className);
            continue;
        }
        std::vector<syntax::VariableName> emptyProperties;
        for (auto& [name, property] : type->Properties) {
            if (property.Entries.empty()) {
                emptyProperties.push_back(name);
                continue;
            }
            // What is read now lacks the dropped entries' types: when the
            // file's new analysis writes them again, that is growth for the
            // readers in between.
            if (std::erase_if(property.Entries, [&](const Entry& entry) { return IsStale(entry, nodes); }) != 0)
                property.Seen = property.Merged().Value;
        }
        // Erased after the loop, since erasing the element being visited would invalidate the
        // iteration.
        for (const auto& name : emptyProperties)
            type->Properties.erase(name);
    }
    for (const auto& name : emptyClasses)
        classes_.erase(name);
    // All entries have been checked, so the marks are spent. Survivors of a marked file count as
    // current until it is marked again.
    dirtyFiles_.reset();
}

bool DynamicPropertySet::HasDirtyFiles() const {
    std::shared_lock lock(*lock_);
    return dirtyFiles_ != nullptr;
}

std::size_t DynamicPropertySet::ClassCount() const {
    std::shared_lock lock(*lock_);
    return classes_.size();
}

// Includes properties whose entries are gone but whose slot awaits a later cleanup; an unknown
// class counts 0.
std::size_t DynamicPropertySet::PropertyCount(const syntax::QualifiedName& type) const {
    std::shared_lock lock(*lock_);
    auto found = classes_.find(type);
    return found == classes_.end() ? 0 : found->second->Properties.size();
}

} // namespace quorvale::php::nodes::project::containers
