#include "project/tables/ProjectTables.h"

#include "nodes/GlobalCodeNode.h"
#include "text/ReadEpochs.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"

#include <optional>
#include <vector>

namespace quorvale::php::nodes::project::containers {

namespace {

namespace merged = controlflow::analysis::tables;

template <class Cache>
std::unique_ptr<Cache> MakeCache(IProjectContainer& project) {
    auto cache = std::make_unique<Cache>(&project);
    cache->Initialize();
    return cache;
}

/// The declarations of the entries a cache lends, in its order. An entry of
/// a file that is its own tree is made while the cache lends it, copying
/// nothing but the answer's count. An entry of a file kept without its tree
/// is copied and made after the read: making it may parse the file again,
/// and a read held open that long would hold back what every writer of the
/// process frees.
template <class T, class Entry, class Make>
class Declarations {
public:
    explicit Declarations(Make make) : make_(make) {}

    /// Called while the cache lends `entry`.
    void Lend(const Entry& entry) {
        if (entry.Kind == FileTreeKind::Lazy)
            Place(Slot{nullptr, entry});
        else if (std::shared_ptr<const T> node = make_(entry))
            Place(Slot{std::move(node), std::nullopt});
    }

    /// After the read: the declaration when at most one entry was lent
    /// (null for none), else the merge of all by `merge`.
    template <class Merge>
    std::shared_ptr<const T> One(Merge merge) {
        if (rest_.empty())
            return hasFirst_ ? Made(first_) : nullptr;
        std::vector<std::shared_ptr<const T>> nodes = All();
        if (nodes.size() <= 1)
            return nodes.empty() ? nullptr : std::move(nodes.front());
        return merge(std::span<const std::shared_ptr<const T>>(nodes));
    }

    /// After the read: every declaration, in order.
    std::vector<std::shared_ptr<const T>> All() {
        std::vector<std::shared_ptr<const T>> result;
        if (!hasFirst_)
            return result;
        result.reserve(1 + rest_.size());
        if (auto node = Made(first_))
            result.push_back(std::move(node));
        for (Slot& slot : rest_)
            if (auto node = Made(slot))
                result.push_back(std::move(node));
        return result;
    }

private:
    struct Slot {
        std::shared_ptr<const T> Node;
        std::optional<Entry> Later;
    };
    void Place(Slot slot) {
        if (!hasFirst_) {
            first_ = std::move(slot);
            hasFirst_ = true;
        } else {
            rest_.push_back(std::move(slot));
        }
    }
    std::shared_ptr<const T> Made(Slot& slot) { return slot.Later ? make_(*slot.Later) : std::move(slot.Node); }

    Make make_;
    // The usual name has one entry: its slot needs no list.
    Slot first_;
    bool hasFirst_ = false;
    std::vector<Slot> rest_;
};

/// The declaration of each entry of `name`, or their merge when there are
/// several.
template <class T, class Cache, class Key, class Make, class Merge>
std::shared_ptr<const T> Lookup(const Cache& cache, const Key& name, Make make, Merge merge) {
    using Entry = typename Cache::Values::value_type;
    Declarations<T, Entry, Make> declarations(make);
    cache.VisitValues(name, [&](const Entry& entry) { declarations.Lend(entry); });
    return declarations.One(merge);
}

/// The declaration of `name`'s one entry lent for the caller's read scope,
/// or when there are several their merge, made by `shared` and kept for the
/// scope: a merge is a new node nobody else holds.
template <class T, class Cache, class Key, class LendEntry, class Shared>
const T* LendLookup(const Cache& cache, const Key& name, LendEntry lend, Shared shared) {
    text::ReadEpochs::ExpectReading();
    using Entry = typename Cache::Values::value_type;
    // Valid after the visit: the caller's scope outlasts the cache's own.
    const Entry* first = nullptr;
    bool several = false;
    cache.VisitValues(name, [&](const Entry& entry) {
        if (first)
            several = true;
        else
            first = &entry;
    });
    if (!several)
        return first ? lend(*first) : nullptr;
    std::shared_ptr<const T> merged = shared();
    const T* lent = merged.get();
    text::ReadEpochs::KeepWhileReading(std::move(merged));
    return lent;
}

/// The declaration of every entry of a cache as the node interface `T`
/// (values that are no such node are left out), keeping each one's tree.
template <class T, class Cache, class Make, class As>
NodeList<T> AllNodes(const Cache& cache, Make make, As as) {
    NodeList<T> result;
    for (const auto& entry : cache.EnumerateNodes())
        if (auto value = make(entry))
            if (const T* node = as(*value))
                result.push_back(std::shared_ptr<const T>(value, node));
    return result;
}

/// The types every record of `name` lists, in order. A popular base holds
/// thousands: they are read in place, not copied into a merged record first.
tables::TableTypeList TypesUnder(const ProjectSubTypesCache& cache, const syntax::QualifiedName& name) {
    Declarations<tables::ITableType, DeclarationEntry, decltype(&FileDeclarations::GetType)> types(
        &FileDeclarations::GetType);
    cache.VisitValues(name, [&](const SubType& value) {
        for (const DeclarationEntry& entry : value.Types)
            types.Lend(entry);
    });
    return types.All();
}

} // namespace

ProjectTables::ProjectTables(IProjectContainer& project)
    : project_(project),
      dynamicProperties_(std::make_unique<DynamicPropertySet>(
          [&project](std::u16string_view file) -> std::shared_ptr<const void> { return project.GetNode(file); })),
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
    return Lookup<tables::ITableType>(
        *types_, name, &FileDeclarations::GetType,
        [](std::span<const std::shared_ptr<const tables::ITableType>> v) { return merged::MergedClass::Merge(v); });
}

std::shared_ptr<const tables::ITableFunction> ProjectTables::GetFunction(const syntax::QualifiedName& name) const {
    return Lookup<tables::ITableFunction>(*functions_, name, &FileDeclarations::GetFunction,
                                          [](std::span<const std::shared_ptr<const tables::ITableFunction>> v) {
                                              return merged::MergedFunction::Merge(v);
                                          });
}

std::shared_ptr<const tables::ITableConstant> ProjectTables::GetConstant(const syntax::QualifiedName& name) const {
    return Lookup<tables::ITableConstant>(*constants_, name, &FileDeclarations::GetConstant,
                                          [](std::span<const std::shared_ptr<const tables::ITableConstant>> v) {
                                              return merged::MergedConstant::Merge(v);
                                          });
}

const tables::ITableType* ProjectTables::LendClass(const syntax::QualifiedName& name) const {
    return LendLookup<tables::ITableType>(*types_, name, &FileDeclarations::LendType, [&] { return GetClass(name); });
}

const tables::ITableFunction* ProjectTables::LendFunction(const syntax::QualifiedName& name) const {
    return LendLookup<tables::ITableFunction>(*functions_, name, &FileDeclarations::LendFunction,
                                              [&] { return GetFunction(name); });
}

const tables::ITableConstant* ProjectTables::LendConstant(const syntax::QualifiedName& name) const {
    return LendLookup<tables::ITableConstant>(*constants_, name, &FileDeclarations::LendConstant,
                                              [&] { return GetConstant(name); });
}

std::shared_ptr<const tables::ITableVar> ProjectTables::GetGlobalVar(const syntax::VariableName& name) const {
    return Lookup<GlobalVarNode>(*globals_, name, &FileDeclarations::GetGlobal, &FileDeclarations::MergeGlobals);
}

std::shared_ptr<const IFileInfo> ProjectTables::GetFile(std::u16string_view path) const {
    return project_.GetNode(path);
}

NodeList<IFunctionNode> ProjectTables::Functions() const {
    return AllNodes<IFunctionNode>(*functions_, &FileDeclarations::GetFunction,
                                   [](const tables::ITableFunction& f) { return f.AsFunctionNode(); });
}

NodeList<ITypeNode> ProjectTables::Types() const {
    return AllNodes<ITypeNode>(*types_, &FileDeclarations::GetType,
                               [](const tables::ITableType& t) { return t.AsTypeNode(); });
}

NodeList<IConstantNode> ProjectTables::Constants() const {
    return AllNodes<IConstantNode>(*constants_, &FileDeclarations::GetConstant,
                                   [](const tables::ITableConstant& c) { return c.AsConstantNode(); });
}

NodeList<IVariableNode> ProjectTables::GlobalVars() const {
    // A file's globals are read once per file, not once per entry.
    NodeList<IVariableNode> result;
    const IFileInfo* scanned = nullptr;
    std::vector<GlobalVarPtr> globals;
    for (const GlobalEntry& entry : globals_->EnumerateNodes()) {
        if (entry.File.get() != scanned) {
            scanned = entry.File.get();
            globals = FileDeclarations::GlobalNodes(FileDeclarations::Tree(entry.File));
        }
        if (entry.Ordinal < globals.size() && globals[entry.Ordinal]->VarName() == entry.Name)
            result.push_back(globals[entry.Ordinal]);
    }
    return result;
}

tables::TableTypeList ProjectTables::GetSubTypes(const syntax::QualifiedName& name) const {
    return TypesUnder(*subTypes_, name);
}

tables::TableTypeList ProjectTables::GetTraitUsers(const syntax::QualifiedName& name) const {
    return TypesUnder(*traitUsers_, name);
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

std::shared_ptr<const IFieldNode> ProjectTables::ReadDynamicProperty(const tables::DynamicPropertyKey& key,
                                                                     std::span<const std::u16string_view> readers,
                                                                     uint64_t& revision) const {
    return dynamicProperties_->ReadProperty(key, readers, revision);
}

void ProjectTables::AddDynamicPropertyReaders(std::span<const tables::DynamicPropertyRead> reads,
                                              std::span<const std::u16string_view> readers) const {
    dynamicProperties_->AddReaders(reads, readers);
}

NodeList<IFieldNode> ProjectTables::EnumerateDynamicProperties(const syntax::QualifiedName& type) const {
    auto properties = dynamicProperties_->GetProperties(type);
    return NodeList<IFieldNode>(properties.begin(), properties.end());
}

} // namespace quorvale::php::nodes::project::containers
