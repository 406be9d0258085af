// The six per-file caches of a project's own symbol tables: functions,
// types, constants, sub-types, trait users and global variables.
#pragma once

#include "project/caches/ProjectTablesCache.h"
#include "project/tables/FileDeclarations.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"

namespace quorvale::php::nodes::project::containers {

namespace merged = controlflow::analysis::tables;

class ProjectFunctionsCache final
    : public ProjectTablesCacheByQualifiedName<std::shared_ptr<const tables::ITableFunction>> {
public:
    using ProjectTablesCacheByQualifiedName::ProjectTablesCacheByQualifiedName;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::Functions(*node);
    }
    std::shared_ptr<const tables::ITableFunction>
    MergeNodes(std::span<const std::shared_ptr<const tables::ITableFunction>> values) const override {
        return merged::MergedFunction::Merge(values);
    }
};

class ProjectTypesCache final : public ProjectTablesCacheByQualifiedName<std::shared_ptr<const tables::ITableType>> {
public:
    using ProjectTablesCacheByQualifiedName::ProjectTablesCacheByQualifiedName;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::Types(*node);
    }
    std::shared_ptr<const tables::ITableType>
    MergeNodes(std::span<const std::shared_ptr<const tables::ITableType>> values) const override {
        return merged::MergedClass::Merge(values);
    }
};

/// Keyed by qualified name like the others; a table constant carries its
/// name through its declaration node.
class ProjectConstantsCache final
    : public ProjectTablesCache<std::shared_ptr<const tables::ITableConstant>, syntax::QualifiedName> {
public:
    using ProjectTablesCache::ProjectTablesCache;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::Constants(*node);
    }
    syntax::QualifiedName GetKey(const std::shared_ptr<const tables::ITableConstant>& value) const override {
        const IConstantNode* node = value->AsConstantNode();
        return node ? node->QualifiedName() : syntax::QualifiedName();
    }
    std::shared_ptr<const tables::ITableConstant>
    MergeNodes(std::span<const std::shared_ptr<const tables::ITableConstant>> values) const override {
        return merged::MergedConstant::Merge(values);
    }
};

/// Who extends or implements a type, by the type's name.
class ProjectSubTypesCache : public ProjectTablesCache<SubType, syntax::QualifiedName> {
public:
    using ProjectTablesCache::ProjectTablesCache;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::SubTypes(*node);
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
        return FileDeclarations::TraitUses(*node);
    }
};

class ProjectGlobalsCache final : public ProjectTablesCache<GlobalVarPtr, syntax::VariableName> {
public:
    using ProjectTablesCache::ProjectTablesCache;

protected:
    Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        return FileDeclarations::Globals(*node);
    }
    syntax::VariableName GetKey(const GlobalVarPtr& value) const override { return value->VarName(); }
    GlobalVarPtr MergeNodes(std::span<const GlobalVarPtr> values) const override {
        return FileDeclarations::MergeGlobals(values);
    }
};

} // namespace quorvale::php::nodes::project::containers
