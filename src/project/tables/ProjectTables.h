// The symbol tables of one project's own files: per-file caches of its
// functions, types, constants, sub-types, trait users and globals, and the
// properties its code creates dynamically.
#pragma once

#include "project/container/ProjectContainer.h"
#include "project/tables/DynamicPropertySet.h"
#include "project/tables/ProjectTablesCaches.h"

#include <atomic>
#include <memory>

namespace quorvale::php::nodes::project::containers {

/// Made by its container over itself and disposed with it. Lookups may come
/// from any thread: the caches answer them without a lock, the property set
/// locks itself.
class ProjectTables final : public IProjectOwnTables {
public:
    /// Indexes the files the project already holds, then follows its events.
    explicit ProjectTables(IProjectContainer& project);
    ~ProjectTables() override;
    ProjectTables(const ProjectTables&) = delete;
    ProjectTables& operator=(const ProjectTables&) = delete;

    /// The project's own version.
    int32_t Version() const override { return project_.Version(); }
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const IFileInfo> GetFile(std::u16string_view path) const override;
    /// One declaration of the name is lent as the tables hold it; several
    /// are merged as by the shared form and the merge kept for the scope.
    const tables::ITableType* LendClass(const syntax::QualifiedName& name) const override;
    const tables::ITableFunction* LendFunction(const syntax::QualifiedName& name) const override;
    const tables::ITableConstant* LendConstant(const syntax::QualifiedName& name) const override;
    const tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }

    NodeList<IFunctionNode> Functions() const override;
    NodeList<ITypeNode> Types() const override;
    NodeList<IConstantNode> Constants() const override;
    NodeList<IVariableNode> GlobalVars() const override;

    tables::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    tables::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;

    void SetDynamicProperty(const tables::DynamicPropertyKey& key, std::u16string_view sourceFile,
                            std::u16string_view routineId, const controlflow::typeref::TypeRefContext& context,
                            typeref::TypeRefMask mask) const override;
    std::shared_ptr<const IFieldNode> GetDynamicProperty(const tables::DynamicPropertyKey& key) const override;
    std::shared_ptr<const IFieldNode> ReadDynamicProperty(const tables::DynamicPropertyKey& key,
                                                          std::span<const std::u16string_view> readers,
                                                          uint64_t& revision) const override;
    void AddDynamicPropertyReaders(std::span<const tables::DynamicPropertyRead> reads,
                                   std::span<const std::u16string_view> readers) const override;
    NodeList<IFieldNode> EnumerateDynamicProperties(const syntax::QualifiedName& type) const override;
    DynamicPropertySet& DynamicProperties() const noexcept { return *dynamicProperties_; }

    /// Stops following the project and forgets the dynamic properties; the
    /// caches keep answering from their last state. Runs once.
    void Dispose() override;

private:
    IProjectContainer& project_;
    std::unique_ptr<DynamicPropertySet> dynamicProperties_;
    std::unique_ptr<ProjectFunctionsCache> functions_;
    std::unique_ptr<ProjectTypesCache> types_;
    std::unique_ptr<ProjectConstantsCache> constants_;
    std::unique_ptr<ProjectSubTypesCache> subTypes_;
    std::unique_ptr<ProjectTraitUseCache> traitUsers_;
    std::unique_ptr<ProjectGlobalsCache> globals_;
    IProjectContainer::NodeUpdatedEvent::Token updatedToken_ = 0;
    IProjectContainer::NodeRemovedEvent::Token removedToken_ = 0;
    std::atomic<bool> disposed_{false};
};

} // namespace quorvale::php::nodes::project::containers
