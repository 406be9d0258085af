// The six per-file caches of a project's own symbol tables: functions,
// types, constants, sub-types, trait users and global variables.
#pragma once

#include "project/caches/ProjectTablesCache.h"
#include "project/tables/FileDeclarations.h"

namespace quorvale::php::nodes::project::containers {

/// Entries of one kind of declaration by name. Lookups read every entry of
/// a name (`GetValues`) and merge the declarations made of them, so the
/// cache itself never merges.
template <class TName, auto Extract>
class ProjectEntriesCache final : public ProjectTablesCache<FileEntry<TName>, TName> {
public:
    using Base = ProjectTablesCache<FileEntry<TName>, TName>;
    using Base::Base;

protected:
    typename Base::Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return Extract(node);
    }
    TName GetKey(const FileEntry<TName>& value) const override { return value.Name; }
    FileEntry<TName> MergeNodes(std::span<const FileEntry<TName>> values) const override { return values.front(); }
};

using ProjectFunctionsCache = ProjectEntriesCache<syntax::QualifiedName, &FileDeclarations::Functions>;
using ProjectTypesCache = ProjectEntriesCache<syntax::QualifiedName, &FileDeclarations::Types>;
using ProjectConstantsCache = ProjectEntriesCache<syntax::QualifiedName, &FileDeclarations::Constants>;
using ProjectGlobalsCache = ProjectEntriesCache<syntax::VariableName, &FileDeclarations::Globals>;

/// Who extends or implements a type, by the type's name.
class ProjectSubTypesCache : public ProjectTablesCache<SubType, syntax::QualifiedName> {
public:
    using ProjectTablesCache::ProjectTablesCache;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::SubTypes(node);
    }
    syntax::QualifiedName GetKey(const SubType& value) const override { return value.Name; }
    SubType MergeNodes(std::span<const SubType> values) const override {
        return FileDeclarations::MergeSubTypes(values);
    }
};

/// Who uses a trait, by the trait's name.
class ProjectTraitUseCache final : public ProjectSubTypesCache {
public:
    using ProjectSubTypesCache::ProjectSubTypesCache;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::TraitUses(node);
    }
};

} // namespace quorvale::php::nodes::project::containers
