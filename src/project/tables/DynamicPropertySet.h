// The properties a project's code creates by assigning them, as the flow
// analysis records them while it analyses routines.
#pragma once

#include "project/tables/DynamicPropertyVar.h"
#include "types/TypeRefContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <memory>
#include <shared_mutex>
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
/// replaces its entry. Removing a file only marks it; the entries it had by
/// then go at the next read or write of an affected property, while those
/// its routines write after the mark (the new node's analysis) stay. Readers take the lock shared
/// and take it exclusively only for such a cleanup; every answer is a
/// snapshot made under the lock.
class DynamicPropertySet {
public:
    using TypeRefContext = controlflow::typeref::TypeRefContext;
    using TypeRefMask = typeref::TypeRefMask;
    using VarPtr = std::shared_ptr<const DynamicPropertyVar>;

    DynamicPropertySet();
    DynamicPropertySet(const DynamicPropertySet&) = delete;
    DynamicPropertySet& operator=(const DynamicPropertySet&) = delete;

    void SetProperty(const tables::DynamicPropertyKey& key, const DynamicPropertySource& source,
                     const TypeRefContext& context, TypeRefMask mask);
    /// Null when the property has no entry.
    VarPtr GetProperty(const tables::DynamicPropertyKey& key) const;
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
    };
    struct Property {
        std::vector<Entry> Entries;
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

    bool IsStale(const Entry& entry) const;
    bool IsDirty(const Property& property) const;
    bool AnyDirty(const ClassProperties& type) const;
    void CleanupNoLock() const;
    VarPtr MakeVar(const ClassProperties& type, const tables::DynamicPropertyKey& key, const Property& property) const;

    // Shared with the nodes handed out, which read their class's context under it.
    std::shared_ptr<std::shared_mutex> lock_;
    // Readers clean up too, under the exclusive lock.
    mutable ClassMap classes_;
    mutable std::unique_ptr<DirtyFiles> dirtyFiles_;
    uint64_t clock_ = 0;
};

} // namespace quorvale::php::nodes::project::containers
