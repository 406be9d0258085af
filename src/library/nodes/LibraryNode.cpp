/*
 * Keeps the nodes of one library and answers lookups by name, inheritance and alias. While it is
 * built, it takes in sorted node arrays, interned strings, packed links and aliases; freeing the
 * string table drops the interning helpers and turns the links into a read-only pool. The indexes
 * over the arrays are made on first use, safely across threads, and are not refreshed, so the
 * arrays must be set before the first query. Nodes are handed out as shared pointers tied to the
 * library. Aliases are resolved through the surrounding tables, which may lead back here, hence
 * the per-thread cycle guard.
 */
#include "library/nodes/LibraryNode.h"

#include "library/nodes/AliasedTypeNode.h"
#include "library/nodes/DefaultLibraryNodeLocation.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/nodes/PrimitiveTypeExtensionNode.h"
#include "nodes/NodeComparerByName.h"
#include "nodes/TypeNode.h"
#include "text/StringInterns.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"

#include <algorithm>
#include <utility>

namespace quorvale::php::library {

namespace {

// The first library node made (the shared empty library) gets 100.
std::atomic<int32_t> versionCounter{99};

// The order set here is also the order in which the name maps group nodes of the same name, and so
// the order in which they are merged.
template <class T>
void AssignSorted(std::vector<T>& target, std::vector<T> nodes) {
    nodes::NodeComparerByName::OrdinalIgnoreCase().Sort(nodes);
    target = std::move(nodes);
}

// The libraries whose aliases this thread is resolving: an alias lookup that
// comes back to one of them (a cycle through several libraries) answers
// nothing.
thread_local std::vector<const LibraryNode*> resolvingAliases;

// Marks a library as being resolved for the lifetime of the object, so the mark also goes away
// when the lookup throws.
class AliasResolution {
public:
    explicit AliasResolution(const LibraryNode* library) : library_(library) { resolvingAliases.push_back(library); }
    ~AliasResolution() {
        // Searching from the back removes the latest entry: of [A, B, A] the last A goes. `base()`
        // of a reverse iterator points one past its element, so `std::next` is needed to erase the
        // element found.
        auto found = std::find(resolvingAliases.rbegin(), resolvingAliases.rend(), library_);
        if (found != resolvingAliases.rend())
            resolvingAliases.erase(std::next(found).base());
    }
    // A copy would remove an entry it had not added.
    AliasResolution(const AliasResolution&) = delete;
    AliasResolution& operator=(const AliasResolution&) = delete;

    static bool IsActive(const LibraryNode* library) {
        return std::find(resolvingAliases.begin(), resolvingAliases.end(), library) != resolvingAliases.end();
    }

private:
    const LibraryNode* library_;
};

// Publishes the nodes grouped by name on first use: a name met once maps to
// its node alone, a name met more often to all of them in array order. The
// thread that loses the race drops its copy and uses the published one.
template <class Map, class T, class Key>
const Map& PublishByName(std::atomic<const Map*>& slot, std::span<const T* const> nodes, Key&& keyOf) {
    // The acquire load pairs with the release in the exchange below, so a thread that sees the
    // pointer also sees the filled map.
    if (const Map* map = slot.load(std::memory_order_acquire))
        return *map;
    auto made = std::make_unique<Map>(nodes.size());
    for (const T* node : nodes)
        (*made)[keyOf(node)].push_back(node);
    const Map* expected = nullptr;
    // On failure `expected` receives the winner's map and `made` frees this one. On success
    // ownership passes to the slot, and the library's destructor deletes the map.
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *expected;
}

// The node of a name, or the merge of the nodes of a name declared more than
// once, shared with the library.
template <class Merged, class Map>
typename Merged::Part LookUp(const LibraryNode& library, const Map& map, const syntax::QualifiedName& name) {
    auto found = map.find(name);
    if (found == map.end())
        return nullptr;
    // Most names are declared once: no merge and no list to build.
    if (found->second.size() == 1)
        return library.Share(found->second.front());
    std::vector<typename Merged::Part> parts;
    parts.reserve(found->second.size());
    for (const auto* node : found->second)
        parts.push_back(library.Share(node));
    return Merged::Merge(parts);
}

} // namespace

// The node as a project reference. It lives inside the node; handed out, it
// shares the node's ownership.
class LibraryNode::Reference final : public virtual nodes::project::IReference {
public:
    // Holds a plain reference, not a shared pointer: the library owns this object, and a strong
    // pointer back would keep both alive forever.
    explicit Reference(const LibraryNode& library) : library_(library) {}

    int32_t Version() const override { return library_.Version(); }
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        return library_.GetClass(name);
    }
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override {
        return library_.GetFunction(name);
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override {
        return library_.GetConstant(name);
    }
    std::shared_ptr<const nodes::tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override {
        return library_.GetGlobalVar(name);
    }
    std::shared_ptr<const nodes::project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
    const nodes::tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return &library_; }

    nodes::NodeList<nodes::IFunctionNode> Functions() const override { return ShareAll(library_.Functions()); }
    nodes::NodeList<nodes::ITypeNode> Types() const override {
        // The library's own types come first in sorted order, then the aliases in the order they
        // were added; the combined list is not sorted again. The alias nodes are made afresh on
        // every call.
        nodes::NodeList<nodes::ITypeNode> types = ShareAll(library_.Types());
        if (library_.HasAliases())
            for (auto& alias : library_.AliasedTypes())
                types.push_back(std::move(alias));
        return types;
    }
    nodes::NodeList<nodes::IConstantNode> Constants() const override { return ShareAll(library_.Constants()); }
    nodes::NodeList<nodes::IVariableNode> GlobalVars() const override { return ShareAll(library_.GlobalVars()); }
    nodes::project::ReferenceList References() const override { return {}; }

private:
    template <class T>
    nodes::NodeList<T> ShareAll(std::span<const T* const> nodes) const {
        nodes::NodeList<T> list;
        list.reserve(nodes.size());
        for (const T* node : nodes)
            list.push_back(library_.Share(node));
        return list;
    }

    const LibraryNode& library_;
};

// The string table, namespace map and link builder exist from the start and mark the time in which
// text can be shared and links packed. `fetch_add` returns the old value, so adding one turns the
// initial 99 into version 100. Relaxed order is enough because only distinct numbers matter.
LibraryNode::LibraryNode(std::u16string name, std::u16string language,
                         std::shared_ptr<const ILibraryNodeLocation> location, const nodes::tables::ITables* tables)
    : BaseLibraryNode(nullptr), tables_(tables), location_(std::move(location)),
      stringTable_(syntax::StringTable::Allocate()),
      namespaces_(std::make_unique<
                  std::unordered_map<syntax::QualifiedName, syntax::QualifiedName::NameArray, NamespaceHash>>()),
      linkBuilder_(std::make_unique<text::compression::PackedStringPool::CharSeparatedPoolBuilder>()),
      name_(text::SharedString::Make(name)), language_(language.empty() ? u"en" : std::move(language)),
      version_(versionCounter.fetch_add(1, std::memory_order_relaxed) + 1) {
    // Later calls use the location without a null test, so one must be set here.
    if (!location_)
        location_ = std::make_shared<DefaultLibraryNodeLocation>();
}

LibraryNode::~LibraryNode() {
    // A map nobody asked for is still null, and deleting null does nothing.
    delete typesByName_.load(std::memory_order_acquire);
    delete functionsByName_.load(std::memory_order_acquire);
    delete constantsByName_.load(std::memory_order_acquire);
    delete varsByName_.load(std::memory_order_acquire);
}

// Must run before the first function lookup: the name map is built once from this array and does
// not notice a later replacement.
void LibraryNode::SetFunctions(std::vector<const nodes::IFunctionNode*> nodes) {
    AssignSorted(functions_, std::move(nodes));
}

// The subtype and trait user indexes are read from this array too, so it must be set before those
// queries as well as before the first class lookup.
void LibraryNode::SetTypes(std::vector<const nodes::ITypeNode*> nodes) {
    AssignSorted(types_, std::move(nodes));
}

void LibraryNode::SetConstants(std::vector<const nodes::IConstantNode*> nodes) {
    AssignSorted(constants_, std::move(nodes));
}

void LibraryNode::SetGlobalVars(std::vector<const nodes::IVariableNode*> nodes) {
    AssignSorted(globalVars_, std::move(nodes));
}

text::SharedString LibraryNode::GetOrAdd(std::u16string_view text) {
    // `as_const` selects the const overload; without it this function would call itself.
    return std::as_const(*this).GetOrAdd(text);
}

text::SharedString LibraryNode::GetOrAdd(std::u16string_view text) const {
    if (text.empty())
        return text::SharedString::EmptyString();
    if (text::SharedString common = syntax::StringInterns::TryIntern(text); !common.IsNull())
        return common;
    // While the table exists, equal texts can share storage. After it is freed a new string is
    // made for text that is not among the common ones.
    if (stringTable_)
        return stringTable_->Add(text);
    return text::SharedString::Make(text);
}

syntax::QualifiedName::NameArray LibraryNode::Intern(syntax::QualifiedName::NameArray names) const {
    if (!names || names->empty())
        return syntax::Name::EmptyNames();
    if (!namespaces_)
        return BaseLibraryNode::Intern(std::move(names));
    // The key has an empty last name, so only the namespace parts tell entries apart.
    syntax::QualifiedName key(syntax::Name(), names, false);
    auto found = namespaces_->find(key);
    if (found != namespaces_->end())
        return found->second;
    syntax::QualifiedName::NameArray interned = BaseLibraryNode::Intern(std::move(names));
    // The stored key is built from the interned array rather than the caller's, so the map does
    // not hold on to a second copy.
    namespaces_->emplace(syntax::QualifiedName(syntax::Name(), interned, false), interned);
    return interned;
}

int32_t LibraryNode::PackUri(std::u16string_view uri) {
    // Zero means "no link", which is also the answer once the builder is gone; `UnpackUri` treats
    // it the same way.
    if (uri.empty() || !linkBuilder_)
        return 0;
    return linkBuilder_->AddString(uri);
}

bool LibraryNode::UnpackUri(int32_t index, std::u16string& uri) const {
    uri.clear();
    if (index == 0)
        return false;
    // The same index is read from the builder during construction and from the built pool
    // afterwards, so nodes can keep the number they got from `PackUri`.
    if (linkBuilder_)
        return linkBuilder_->TryGetString(index, uri);
    return links_ && links_->TryGetString(index, uri);
}

void LibraryNode::FreeStringTable() {
    stringTable_.reset();
    namespaces_.reset();
    // The pool must be built before its builder is dropped. The test makes a second call harmless:
    // without it the finished links would be lost or a null builder used.
    if (linkBuilder_) {
        links_ = linkBuilder_->Build();
        linkBuilder_.reset();
    }
}

void LibraryNode::Dispose() {
    // Only the call that finds the count at zero goes on; later or concurrent ones return at once.
    // The nodes and name maps stay until the destructor.
    if (disposed_.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    if (stringTable_)
        FreeStringTable();
}

std::shared_ptr<const nodes::INodeSpan> LibraryNode::GetNodeSpan(const nodes::INode& node) const {
    return location_->GetNodeSpan(node);
}

bool LibraryNode::TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const {
    return location_->TryGetHelpUri(node, uri);
}

const LibraryNodeCompatibility* LibraryNode::KeepCompatibility(const LibraryNodeCompatibility& compatibility) {
    // The copy lives in the library's arena, so nodes can keep a bare pointer to it.
    return arena_.New<LibraryNodeCompatibility>(compatibility);
}

void LibraryNode::AddAlias(syntax::QualifiedName alias, syntax::QualifiedName target) {
    // A repeated alias takes the new target but keeps its first place: adding A to X, B to Y and A
    // to Z leaves the order A, B with A leading to Z. The name is copied from the entry because
    // `alias` has been moved from.
    auto [entry, added] = aliases_.insert_or_assign(std::move(alias), std::move(target));
    if (added)
        aliasOrder_.push_back(entry->first);
}

const LibraryNode::TypesByName& LibraryNode::TypesMap() const {
    return PublishByName(typesByName_, Types(), [](const nodes::ITypeNode* node) { return node->QualifiedName(); });
}

const LibraryNode::FunctionsByName& LibraryNode::FunctionsMap() const {
    return PublishByName(functionsByName_, Functions(),
                         [](const nodes::IFunctionNode* node) { return node->QualifiedName(); });
}

const LibraryNode::ConstantsByName& LibraryNode::ConstantsMap() const {
    return PublishByName(constantsByName_, Constants(),
                         [](const nodes::IConstantNode* node) { return node->QualifiedName(); });
}

const LibraryNode::VarsByName& LibraryNode::VarsMap() const {
    return PublishByName(varsByName_, GlobalVars(), [](const nodes::IVariableNode* node) { return node->Name(); });
}

std::shared_ptr<const nodes::tables::ITableType> LibraryNode::GetClass(const syntax::QualifiedName& name) const {
    const TypesByName& types = TypesMap();
    // Types of this library win over aliases: the alias table is asked only when no node carries
    // the name.
    if (auto found = types.find(name); found != types.end()) {
        if (found->second.size() == 1) {
            const nodes::ITypeNode* type = found->second.front();
            if (const auto* alias = dynamic_cast<const AliasedTypeNode*>(type))
                type = alias->Target().get();
            return Share(type);
        }
        std::vector<std::shared_ptr<const nodes::tables::ITableType>> parts;
        parts.reserve(found->second.size());
        for (const nodes::ITypeNode* type : found->second) {
            // The extension of a class to a primitive type carries the class's
            // name but is reached through the primitive name; merged into the
            // class it would hand out its static methods as instance ones.
            if (type->Kind() == PrimitiveTypeExtensionNode::ExtensionKind && found->second.size() > 1)
                continue;
            // An alias of a class of this node stands for the class itself;
            // a class aliased under its own name counts once.
            if (const auto* alias = dynamic_cast<const AliasedTypeNode*>(type))
                type = alias->Target().get();
            // Compares the underlying nodes, so a class C listed together with an alias C of
            // itself gives one part, not two.
            if (std::none_of(parts.begin(), parts.end(),
                             [type](const auto& part) { return part->AsTypeNode() == type; }))
                parts.push_back(Share(type));
        }
        return controlflow::analysis::tables::MergedClass::Merge(parts);
    }
    return ResolveAlias(name);
}

std::shared_ptr<const nodes::tables::ITableType> LibraryNode::ResolveAlias(const syntax::QualifiedName& name) const {
    auto alias = aliases_.find(name);
    // An alias to its own name would ask for itself again, and a library already being resolved on
    // this thread would go round in a circle. Both answer null, as does a disposed library.
    if (alias == aliases_.end() || alias->second == name || IsDisposed() || AliasResolution::IsActive(this))
        return nullptr;
    std::shared_ptr<const nodes::tables::ITableType> target;
    {
        // The mark covers only the table lookup, which can come back to `GetClass` of this
        // library. In that nested call its own types are still found, but its aliases are not
        // followed.
        AliasResolution guard(this);
        target = Tables()->GetClass(alias->second);
    }
    // A class aliased to a primitive name, such as `string`, is wrapped as an extension of that
    // type instead of being handed out as the class.
    if (target && name.IsPrimitiveTypeName())
        return PrimitiveTypeExtensionNode::CreateFrom(target);
    return target;
}

std::shared_ptr<const nodes::tables::ITableFunction> LibraryNode::GetFunction(const syntax::QualifiedName& name) const {
    return LookUp<controlflow::analysis::tables::MergedFunction>(*this, FunctionsMap(), name);
}

std::shared_ptr<const nodes::tables::ITableConstant> LibraryNode::GetConstant(const syntax::QualifiedName& name) const {
    return LookUp<controlflow::analysis::tables::MergedConstant>(*this, ConstantsMap(), name);
}

std::shared_ptr<const nodes::tables::ITableVar> LibraryNode::GetGlobalVar(const syntax::VariableName& name) const {
    const VarsByName& vars = VarsMap();
    auto found = vars.find(name.Value());
    // Global variables have no merged form: the first declaration answers.
    if (found == vars.end() || found->second.empty())
        return nullptr;
    // With several declarations this is the first in array order.
    return Share(found->second.front());
}

std::vector<std::shared_ptr<const AliasedTypeNode>> LibraryNode::AliasedTypes() const {
    std::vector<std::shared_ptr<const AliasedTypeNode>> result;
    for (const syntax::QualifiedName& alias : aliasOrder_) {
        auto target = aliases_.find(alias);
        if (target == aliases_.end())
            continue;
        // Targets are looked up on each call and nothing is cached, so the result follows the
        // tables; an alias whose target is not found is left out.
        std::shared_ptr<const nodes::tables::ITableType> found = Tables()->GetClass(target->second);
        if (!found)
            continue;
        std::span<const std::shared_ptr<const nodes::tables::ITableType>> parts;
        // A target declared several times gives one alias node per declaration, all under the same
        // alias name. Each shares ownership with its part, so it stays valid after `found` is
        // gone.
        if (controlflow::analysis::tables::MergedClass::IsMerged(found.get(), parts)) {
            for (const auto& part : parts)
                if (const nodes::ITypeNode* type = part->AsTypeNode())
                    result.push_back(std::make_shared<const AliasedTypeNode>(
                        std::shared_ptr<const nodes::ITypeNode>(part, type), alias));
        } else if (const nodes::ITypeNode* type = found->AsTypeNode()) {
            result.push_back(
                std::make_shared<const AliasedTypeNode>(std::shared_ptr<const nodes::ITypeNode>(found, type), alias));
        }
    }
    return result;
}

nodes::tables::TableTypeList LibraryNode::GetSubTypes(const syntax::QualifiedName& name) const {
    std::call_once(subTypesOnce_, [this] {
        for (const nodes::ITypeNode* type : types_) {
            if (type->BaseClassName().HasValue())
                subTypes_[type->BaseClassName().QualifiedName()].push_back(type);
            for (const nodes::typeref::QualifiedNameSpec& implemented : type->Implements())
                subTypes_[implemented.QualifiedName()].push_back(type);
        }
    });
    // Uses `find` because `operator[]` would insert an entry for an unknown name into a map that
    // other threads may be reading.
    auto found = subTypes_.find(name);
    nodes::tables::TableTypeList result;
    if (found == subTypes_.end())
        return result;
    result.reserve(found->second.size());
    for (const nodes::ITypeNode* type : found->second)
        result.push_back(Share(type));
    return result;
}

nodes::tables::TableTypeList LibraryNode::GetTraitUsers(const syntax::QualifiedName& name) const {
    std::call_once(traitUsersOnce_, [this] {
        // Only classes: an interface cannot use a trait, and a trait or an
        // enum using one is no class that a trait member could be called on.
        for (const nodes::ITypeNode* type : types_) {
            if (!type->IsClass())
                continue;
            // Library types and types from source keep their trait uses separately; any other kind
            // of node leaves the span empty and adds nothing.
            std::span<const syntax::ast::TraitsUse* const> uses;
            if (const auto* library = dynamic_cast<const LibraryTypeNode*>(type))
                uses = library->TraitUses();
            else if (const auto* source = dynamic_cast<const nodes::TypeNode*>(type))
                uses = source->TraitUses();
            for (const syntax::ast::TraitsUse* use : uses)
                for (const syntax::ast::TypeRef* trait :
                     use ? use->TraitsList() : std::span<syntax::ast::TypeRef* const>())
                    if (std::optional<syntax::QualifiedName> traitName = trait ? trait->QualifiedName() : std::nullopt)
                        traitUsers_[*traitName].push_back(type->QualifiedName());
        }
    });
    nodes::tables::TableTypeList result;
    auto found = traitUsers_.find(name);
    if (found == traitUsers_.end())
        return result;
    // Goes through the tables rather than this library's nodes, so the answer is whatever the name
    // stands for there; a name that no longer resolves is skipped.
    for (const syntax::QualifiedName& user : found->second)
        if (auto type = Tables()->GetClass(user))
            result.push_back(std::move(type));
    return result;
}

std::shared_ptr<const nodes::project::IReference> LibraryNode::AsReference() const {
    std::call_once(referenceOnce_, [this] { reference_ = std::make_unique<const Reference>(*this); });
    // The pointer is to the inner object while the count is the library's, so a held reference
    // keeps the whole library alive. This needs the library itself to be owned by a shared
    // pointer; otherwise the result owns nothing.
    return std::shared_ptr<const nodes::project::IReference>(weak_from_this().lock(), reference_.get());
}

} // namespace quorvale::php::library
