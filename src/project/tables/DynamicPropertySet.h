// The properties a project's code creates by assigning them, as the flow
// analysis records them while it analyses routines.
#pragma once

#include "project/tables/DynamicPropertyVar.h"
#include "types/TypeRefContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvale::php::nodes::project::containers {

/// Where an assignment was found: one routine of one file. Files compare
/// with the project's file-path comparer, routine ids exactly.
struct DynamicPropertySource {
    std::u16string SourceFile;
    std::u16string RoutineId;

    friend bool operator==(const DynamicPropertySource& a, const DynamicPropertySource& b) noexcept;
    std::size_t Hash() const noexcept;
};

/// One entry per (routine, file) and property: a new analysis of a routine
/// replaces its entry. Removing a file only marks it; its stale entries go
/// at the next read or write of an affected property. Readers take the lock
/// shared and take it exclusively only for such a cleanup; every answer is a
/// snapshot made under the lock.
///
/// Which entries are stale: a set that knows the project's nodes keeps with
/// each entry the file's node at the time of the write (the node an analysis
/// reads is stored before anyone hears of it), and a cleanup takes those not
/// from the file's node at that time, or all of them once the file is gone.
/// So what a new node's analysis writes stays however late the event that
/// marks its file comes, also when it names an older node. Without the
/// nodes, the entries written before the mark go.
///
/// An analysis that reads a property before another routine fills it saw
/// less than there is: `ReadProperty` remembers the reading files per
/// property, and when a write makes the property's merged type grow (its
/// first entry, or bits no earlier answer held) the readers are handed to
/// the listener, once, and forgotten until they read again. What counts as
/// grown only grows, so a project's analyses settle; only dropping a changed
/// file's entries lowers it to what the others still hold, since readers in
/// between saw less.
class DynamicPropertySet {
public:
    using TypeRefContext = controlflow::typeref::TypeRefContext;
    using TypeRefMask = typeref::TypeRefMask;
    using VarPtr = std::shared_ptr<const DynamicPropertyVar>;
    /// Called on the writing thread, outside the set's locks, with the files
    /// that read a property before its type grew.
    using StaleReadersListener = std::function<void(const std::vector<std::u16string>& files)>;

    /// The node a project holds for a file path, or null; its identity is
    /// all the set uses.
    using CurrentNode = std::function<std::shared_ptr<const void>(std::u16string_view file)>;

    /// `currentNode` may be null: then a mark takes what was written before it.
    explicit DynamicPropertySet(CurrentNode currentNode = nullptr);
    DynamicPropertySet(const DynamicPropertySet&) = delete;
    DynamicPropertySet& operator=(const DynamicPropertySet&) = delete;

    void SetProperty(const tables::DynamicPropertyKey& key, const DynamicPropertySource& source,
                     const TypeRefContext& context, TypeRefMask mask);
    /// Null when the property has no entry.
    VarPtr GetProperty(const tables::DynamicPropertyKey& key) const;
    /// `GetProperty`, remembering `readers` (file paths; empty ones skipped)
    /// as files whose analysis depends on the answer; `revision` gets how
    /// often the property had grown when they were remembered.
    VarPtr ReadProperty(const tables::DynamicPropertyKey& key, std::span<const std::u16string_view> readers,
                        uint64_t& revision) const;
    /// Remembers `readers` for properties read earlier. Where a property has
    /// grown since its read, the readers go to the listener at once instead.
    void AddReaders(std::span<const tables::DynamicPropertyRead> reads, std::span<const std::u16string_view> readers);
    /// Replaces the listener; null for none.
    void SetStaleReadersListener(StaleReadersListener listener);
    /// The files remembered as readers of the property (for tests).
    std::vector<std::u16string> Readers(const tables::DynamicPropertyKey& key) const;
    /// One node per property of the class that has entries; empty for an unknown class.
    std::vector<VarPtr> GetProperties(const syntax::QualifiedName& type) const;
    /// Marks the file's entries for removal; nothing when no property is recorded.
    void RemoveProperties(std::u16string_view sourceFile);
    void Clear();
    /// Drops the entries of marked files now.
    void Cleanup();

    /// Whether files are marked and not yet cleaned up.
    bool HasDirtyFiles() const;
    /// The number of classes and properties held, empty ones included.
    std::size_t ClassCount() const;
    std::size_t PropertyCount(const syntax::QualifiedName& type) const;

private:
    struct Entry {
        TypeRefMask Mask;
        DynamicPropertySource Source;
        // When it was written, on the set's own count of writes and marks.
        uint64_t Written = 0;
        // The file's node then, when the set knows the nodes.
        std::weak_ptr<const void> Node;
    };
    struct Property {
        std::vector<Entry> Entries;
        // Every bit a merged answer of the property has held since entries
        // were last dropped, and whether it had an entry at all: a write that
        // adds to neither changes no reader.
        uint64_t Seen = 0;
        bool Announced = false;

        /// The union of the entries' types: what a read answers.
        TypeRefMask Merged() const noexcept {
            TypeRefMask merged;
            for (const Entry& entry : Entries)
                merged |= entry.Mask;
            return merged;
        }
    };
    struct ClassProperties {
        std::unordered_map<syntax::VariableName, Property> Properties;
        // Grows under the set's exclusive lock; the nodes given out read it
        // under the shared lock.
        std::shared_ptr<TypeRefContext> Context = std::make_shared<TypeRefContext>();
    };
    struct PathHash {
        std::size_t operator()(const std::u16string& path) const noexcept;
    };
    struct PathEqual {
        bool operator()(const std::u16string& a, const std::u16string& b) const noexcept;
    };
    // A marked file, and when it was marked.
    using DirtyFiles = std::unordered_map<std::u16string, uint64_t, PathHash, PathEqual>;
    using ClassMap = std::unordered_map<syntax::QualifiedName, std::shared_ptr<ClassProperties>>;

    // The marked files' nodes as a cleanup finds them.
    using CurrentNodes = std::unordered_map<std::u16string, std::shared_ptr<const void>, PathHash, PathEqual>;
    /// Whether a cleanup has to look at the entry.
    bool IsMarked(const Entry& entry) const;
    bool IsStale(const Entry& entry, CurrentNodes& nodes) const;
    bool IsDirty(const Property& property) const;
    bool AnyDirty(const ClassProperties& type) const;
    void CleanupNoLock() const;
    /// Hands the property's readers to the listener and forgets them.
    void AnnounceGrowth(const tables::DynamicPropertyKey& key);
    struct ReaderFiles;
    void AddReadersNoLock(ReaderFiles& entry, std::span<const std::u16string_view> readers) const;
    void Announce(const std::vector<std::u16string>& files);
    VarPtr MakeVar(const ClassProperties& type, const tables::DynamicPropertyKey& key, const Property& property) const;

    // Shared with the nodes handed out, which read their class's context under it.
    const CurrentNode currentNode_;
    std::shared_ptr<std::shared_mutex> lock_;
    // Readers clean up too, under the exclusive lock.
    mutable ClassMap classes_;
    mutable std::unique_ptr<DirtyFiles> dirtyFiles_;
    uint64_t clock_ = 0;

    // The readers, apart from the entries: a property may be read before it
    // has any. Files are numbered once; each key keeps its readers sorted,
    // and how often it grew.
    struct ReaderFiles {
        uint64_t Revision = 0;
        std::vector<uint32_t> Files;
    };
    mutable std::mutex readersLock_;
    mutable std::unordered_map<tables::DynamicPropertyKey, ReaderFiles> readers_;
    mutable std::unordered_map<std::u16string, uint32_t, PathHash, PathEqual> fileIds_;
    mutable std::vector<std::u16string> filePaths_;
    std::mutex listenerLock_;
    std::shared_ptr<const StaleReadersListener> listener_;
};

} // namespace quorvale::php::nodes::project::containers
