#include "project/tables/ProjectTables.h"

namespace quorvale::php::nodes::project::containers {

namespace {

template <class Cache>
std::unique_ptr<Cache> MakeCache(IProjectContainer& project) {
    auto cache = std::make_unique<Cache>(&project);
    cache->Initialize();
    return cache;
}

/// Every value of a cache as the node interface `T` (values that are no
/// such node are left out), keeping each value's owner.
template <class T, class Cache, class As>
NodeList<T> AllNodes(const Cache& cache, As as) {
    NodeList<T> result;
    for (const auto& value : cache.EnumerateNodes())
        if (value)
            if (const T* node = as(*value))
                result.push_back(std::shared_ptr<const T>(value, node));
    return result;
}

} // namespace

ProjectTables::ProjectTables(IProjectContainer& project)
    : project_(project), dynamicProperties_(std::make_unique<DynamicPropertySet>()),
      functions_(MakeCache<ProjectFunctionsCache>(project)), types_(MakeCache<ProjectTypesCache>(project)),
      constants_(MakeCache<ProjectConstantsCache>(project)), subTypes_(MakeCache<ProjectSubTypesCache>(project)),
      traitUsers_(MakeCache<ProjectTraitUseCache>(project)), globals_(MakeCache<ProjectGlobalsCache>(project)) {
    // The properties a file's routines recorded go with the file's old
    // version; the next analysis records them anew.
    updatedToken_ = project_.NodeUpdated().Add(
        [this](const NodeUpdatedEventArgs& e) { dynamicProperties_->RemoveProperties(e.FilePath.View()); });
    removedToken_ = project_.NodeRemoved().Add(
        [this](const NodeRemovedEventArgs& e) { dynamicProperties_->RemoveProperties(e.FilePath.View()); });
}

ProjectTables::~ProjectTables() {
    Dispose();
}

void ProjectTables::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    // The cached declarations keep their files' trees alive, and the trees
    // their project: a disposed project lets go of all of them.
    auto release = [](auto& cache) {
        cache->Dispose();
        cache->Clear();
    };
    release(functions_);
    release(types_);
    release(constants_);
    release(subTypes_);
    release(traitUsers_);
    release(globals_);
    dynamicProperties_->Clear();
    project_.NodeUpdated().Remove(updatedToken_);
    project_.NodeRemoved().Remove(removedToken_);
}

std::shared_ptr<const tables::ITableType> ProjectTables::GetClass(const syntax::QualifiedName& name) const {
    return types_->GetNode(name);
}

std::shared_ptr<const tables::ITableFunction> ProjectTables::GetFunction(const syntax::QualifiedName& name) const {
    return functions_->GetNode(name);
}

std::shared_ptr<const tables::ITableConstant> ProjectTables::GetConstant(const syntax::QualifiedName& name) const {
    return constants_->GetNode(name);
}

std::shared_ptr<const tables::ITableVar> ProjectTables::GetGlobalVar(const syntax::VariableName& name) const {
    return globals_->GetNode(name);
}

std::shared_ptr<const IFileInfo> ProjectTables::GetFile(std::u16string_view path) const {
    return project_.GetNode(path);
}

NodeList<IFunctionNode> ProjectTables::Functions() const {
    return AllNodes<IFunctionNode>(*functions_, [](const tables::ITableFunction& f) { return f.AsFunctionNode(); });
}

NodeList<ITypeNode> ProjectTables::Types() const {
    return AllNodes<ITypeNode>(*types_, [](const tables::ITableType& t) { return t.AsTypeNode(); });
}

NodeList<IConstantNode> ProjectTables::Constants() const {
    return AllNodes<IConstantNode>(*constants_, [](const tables::ITableConstant& c) { return c.AsConstantNode(); });
}

NodeList<IVariableNode> ProjectTables::GlobalVars() const {
    return AllNodes<IVariableNode>(*globals_,
                                   [](const GlobalVarNode& g) { return static_cast<const IVariableNode*>(&g); });
}

tables::TableTypeList ProjectTables::GetSubTypes(const syntax::QualifiedName& name) const {
    return subTypes_->GetNode(name).Types;
}

tables::TableTypeList ProjectTables::GetTraitUsers(const syntax::QualifiedName& name) const {
    return traitUsers_->GetNode(name).Types;
}

void ProjectTables::SetDynamicProperty(const tables::DynamicPropertyKey& key, std::u16string_view sourceFile,
                                       std::u16string_view routineId,
                                       const controlflow::typeref::TypeRefContext& context,
                                       typeref::TypeRefMask mask) const {
    dynamicProperties_->SetProperty(key, DynamicPropertySource{std::u16string(sourceFile), std::u16string(routineId)},
                                    context, mask);
}

std::shared_ptr<const IFieldNode> ProjectTables::GetDynamicProperty(const tables::DynamicPropertyKey& key) const {
    return dynamicProperties_->GetProperty(key);
}

NodeList<IFieldNode> ProjectTables::EnumerateDynamicProperties(const syntax::QualifiedName& type) const {
    auto properties = dynamicProperties_->GetProperties(type);
    return NodeList<IFieldNode>(properties.begin(), properties.end());
}

} // namespace quorvale::php::nodes::project::containers
