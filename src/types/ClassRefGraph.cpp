/*
 * Builds a class hierarchy on demand from symbol tables and answers assignability and subclass
 * questions by walking it. A lookup by name makes a missing node, whose base names are resolved
 * through further lookups, so one request can pull in a whole chain of ancestors. The walks share
 * a colour scheme: a query takes a new number from the counter, stamps the nodes it reaches and
 * treats that stamp as visited. Nodes sit in deques and base lists in an arena, so pointers to
 * them stay good as the graph grows. Even a plain question can therefore add nodes and restamp old
 * ones.
 */
#include "types/ClassRefGraph.h"

#include "text/Exceptions.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/ClassWithMixinsExtensions.h"
#include "types/MergedClass.h"
#include "types/TypeHelpers.h"
#include "types/nodes/ProjectInterfaces.h"

#include <algorithm>

namespace quorvale::php::controlflow {

using nodes::tables::ITableType;
using nodes::typeref::TypeRefMask;

namespace {

// Runs inside the initializer list, so a null fails before the constructor body dereferences the
// tables.
std::shared_ptr<const nodes::tables::ITables> RequireTables(std::shared_ptr<const nodes::tables::ITables> tables) {
    if (!tables)
        throw ArgumentNullException("tables");
    return tables;
}

} // namespace

ClassRefGraph::ClassRefGraph(std::shared_ptr<const ITables> tables) : tables_(RequireTables(std::move(tables))) {
    // The index is a raw pointer obtained from the tables, which tables_ holds for the life of the
    // graph. The shared empty index stands in for null, so users of subTypes_ need no check.
    const nodes::tables::ITypeInheritanceGraph* index = tables_->AsTypeInheritanceGraph();
    subTypes_ = index ? index : &nodes::tables::EmptyTypeInheritanceGraph::Instance();
    const syntax::QualifiedName rootName(syntax::Name::EmptyBaseName());
    root_ = &NewNode(rootName);
    // The root list must exist before other nodes are made: StoreNodeList hands it out for empty
    // input and CreateUnknownNode uses it directly.
    ClassRefNode* const rootArray[] = {root_};
    rootList_ = StoreNodeList(rootArray);
    // The root gets a zero-length list, because the root list itself would make it its own base.
    root_->SetBaseTypes(std::span<ClassRefNode* const>(rootList_.data(), 0));
    // Registering the root keeps a lookup of the empty base name from reaching the tables.
    nodeMap_.emplace(rootName, root_);
}

ClassRefGraph::~ClassRefGraph() = default;

std::shared_ptr<ClassRefGraph> ClassRefGraph::Get(const std::shared_ptr<const ITables>& tables) {
    if (!tables)
        throw ArgumentNullException("tables");
    if (const nodes::tables::ITablesWithClassGraph* owner = tables->AsTablesWithClassGraph())
        return owner->SharedGraph();
    if (const nodes::project::IProject* project = tables->AsProject()) {
        std::shared_ptr<const ITables> projectTables = project->Tables();
        // The inequality stops endless recursion when a project returns itself as its tables; such
        // a project gets a new graph below.
        if (projectTables && projectTables != tables)
            return Get(projectTables);
    }
    // Nothing here remembers this graph: two calls with the same plain tables give two graphs,
    // whose nodes must not be mixed or compared by pointer.
    return std::make_shared<ClassRefGraph>(tables);
}

ClassRefNode& ClassRefGraph::NewNode(const syntax::QualifiedName& name) {
    // A deque keeps references to its elements valid when it grows at the end; the maps, base
    // lists and callers rely on that.
    ClassRefNode& node = nodes_.emplace_back(name);
    // Relaxed order is enough because the count is a bare figure for other threads and publishes
    // no node data to them.
    nodeCount_.fetch_add(1, std::memory_order_relaxed);
    return node;
}

std::span<ClassRefNode* const> ClassRefGraph::StoreNodeList(std::span<ClassRefNode* const> nodes) {
    // A class without bases thus has the root as its one base and takes no arena space.
    if (nodes.empty())
        return rootList_;
    void* memory = arena_.allocate(nodes.size_bytes(), alignof(ClassRefNode*));
    auto* array = static_cast<ClassRefNode**>(memory);
    std::copy(nodes.begin(), nodes.end(), array);
    return {array, nodes.size()};
}

BoundClassRefNode& ClassRefGraph::CreateBoundNode(ClassRefNode& unbound, const TypeRefContext* table,
                                                  std::span<const TypeRefMask> typeArguments) {
    // Every call adds a node: no equal binding is searched for, and the new node enters neither
    // nodeMap_ nor nodeCount_.
    return boundNodes_.emplace_back(this, unbound, table, typeArguments);
}

ClassRefNode& ClassRefGraph::operator[](const syntax::QualifiedName& name) {
    auto found = nodeMap_.find(name);
    if (found != nodeMap_.end())
        return *found->second;
    // A name the tables do not know is remembered as an unknown node, so later lookups of it no
    // longer ask the tables.
    return AddNodeInternal(name, tables_->GetClass(name));
}

ClassRefNode* ClassRefGraph::TryGetNode(const syntax::QualifiedName& name) const {
    auto found = nodeMap_.find(name);
    return found == nodeMap_.end() ? nullptr : found->second;
}

ClassRefNode& ClassRefGraph::CreateUnknownNode(const syntax::QualifiedName& name) {
    ClassRefNode& node = NewNode(name);
    node.SetBaseTypes(rootList_);
    return node;
}

ClassRefNode& ClassRefGraph::AddNodeInternal(const syntax::QualifiedName& name,
                                             std::shared_ptr<const ITableType> declaration) {
    if (!declaration) {
        ClassRefNode& node = CreateUnknownNode(name);
        nodeMap_[name] = &node;
        return node;
    }
    if (declaration->QualifiedName() == name) {
        // Stored before its bases are resolved: a class that names itself,
        // directly or through a cycle, finds this node instead of recursing.
        ClassRefNode& node = NewNode(name);
        nodeMap_[name] = &node;
        InitNode(node, std::move(declaration));
        return node;
    }
    // An alias is first entered with a placeholder, so a base chain that leads back to the alias
    // finds an entry and ends. Once the declaration's node is known it replaces the placeholder,
    // and both names lead to the same node.
    nodeMap_[name] = &CreateUnknownNode(name);
    ClassRefNode& node = GetNodeForTableType(declaration);
    nodeMap_[name] = &node;
    return node;
}

void ClassRefGraph::InitNode(ClassRefNode& node, std::shared_ptr<const ITableType> declaration) {
    const uint64_t colour = NextColour();
    node.SetDeclaration(declaration);
    // The node is marked before its bases are gathered. For a class A that extends A, the base
    // found is already marked and left out, the list stays empty, and StoreNodeList turns it into
    // the root list.
    node.SetColour(colour);
    // Resolving a base can re-enter InitNode; the inner call rents another list, as this one has
    // left the free list.
    NodeListPtr list = RentList();
    std::span<const std::shared_ptr<const ITableType>> parts;
    if (analysis::tables::MergedClass::IsMerged(declaration.get(), parts)) {
        // A merged class takes the bases of its parts in part order. The shared colour drops a
        // base still marked from an earlier part.
        for (const auto& part : parts)
            ResolveBaseTypes(*list, *part, node, colour);
    } else if (declaration) {
        ResolveBaseTypes(*list, *declaration, node, colour);
    }
    node.SetBaseTypes(StoreNodeList(*list));
    ReturnList(std::move(list));
}

void ClassRefGraph::ResolveBaseTypes(std::vector<ClassRefNode*>& list, const ITableType& declaration,
                                     ClassRefNode& node, uint64_t colour) {
    // Stays null until a base with written type arguments needs it, then serves the later bases of
    // this declaration.
    std::unique_ptr<TypeRefContext> refContext;
    for (typeref::helpers::TypeHelpers::ExtendsEnumerator e(declaration); e.MoveNext();) {
        ClassRefNode* base = ClassRefGraphExtensions::Create(*this, declaration, refContext, e.Current(), node);
        if (!base || base->HasColour(colour))
            continue;
        base->SetColour(colour);
        list.push_back(base);
    }
}

ClassRefNode& ClassRefGraph::GetNodeForTableType(const std::shared_ptr<const ITableType>& type) {
    if (!type)
        throw ArgumentNullException("type");
    ClassRefNode& named = (*this)[type->QualifiedName()];
    // The name leads to the declaration the tables prefer. With two declarations of Foo, the other
    // one fails this pointer comparison and gets a separate node, found by address in
    // declarationMap_ and not by name.
    if (named.Declaration() == type)
        return named;
    auto found = declarationMap_.find(type.get());
    if (found != declarationMap_.end())
        return *found->second;
    ClassRefNode& node = NewNode(type->QualifiedName());
    // Entered before InitNode, so a cycle that returns to this declaration finds the node instead
    // of making another.
    declarationMap_.emplace(type.get(), &node);
    InitNode(node, type);
    return node;
}

ClassRefGraph::NodeListPtr ClassRefGraph::RentList() {
    if (freeLists_.empty())
        return std::make_unique<std::vector<ClassRefNode*>>();
    NodeListPtr list = std::move(freeLists_.back());
    freeLists_.pop_back();
    return list;
}

void ClassRefGraph::ReturnList(NodeListPtr list) noexcept {
    // Clearing keeps the capacity, which is what the reuse saves.
    list->clear();
    // push_back may need memory and throw, yet walks come here from their destructor, so nothing
    // may escape. The list is then freed on return.
    try {
        freeLists_.push_back(std::move(list));
    } catch (...) {
        // Only a reuse is lost.
    }
}

// Walks.

ClassRefGraph::BaseTypesEnumerator::BaseTypesEnumerator(ClassRefGraph& graph, ClassRefNode& start)
    : BaseTypesEnumerator(graph, start, graph.NextColour()) {}

ClassRefGraph::BaseTypesEnumerator::BaseTypesEnumerator(ClassRefGraph& graph, ClassRefNode& start, uint64_t colour)
    : graph_(&graph), current_(&start), colour_(colour) {
    // A start that already has the colour leaves the walk empty, so callers that pass a colour
    // test Current() before their do loop.
    if (start.HasColour(colour)) {
        current_ = nullptr;
        return;
    }
    start.SetColour(colour);
}

ClassRefGraph::BaseTypesEnumerator::~BaseTypesEnumerator() {
    End();
}

void ClassRefGraph::BaseTypesEnumerator::End() noexcept {
    current_ = nullptr;
    // End can run at the end of a walk and again in the destructor; the moved-from queue_ is null
    // the second time.
    if (queue_) {
        graph_->ReturnList(std::move(queue_));
        head_ = 0;
    }
}

bool ClassRefGraph::BaseTypesEnumerator::MoveNext() {
    if (!current_)
        return false;
    const std::span<ClassRefNode* const> bases = current_->BaseTypes();
    // With a single base and nothing waiting in the queue, the walk steps straight up, so a chain
    // such as C, B, A rents no list. Waiting entries rule this out, since they come first in
    // breadth-first order.
    if (bases.size() == 1 && (!queue_ || head_ == queue_->size())) {
        ClassRefNode* next = bases[0];
        if (!next->HasColour(colour_) && !next->IsEmptyName()) {
            next->SetColour(colour_);
            current_ = next;
            return true;
        }
        End();
        return false;
    }
    // Nodes are coloured when taken, not when queued, so one can wait twice. If D has bases B and
    // C, which both extend A, then B and C each queue A; the visits are D, B, C, A, and the second
    // copy of A fails the colour test below.
    for (ClassRefNode* base : bases) {
        if (base->HasColour(colour_) || base->IsEmptyName())
            continue;
        if (!queue_)
            queue_ = graph_->RentList();
        queue_->push_back(base);
    }
    while (queue_ && head_ < queue_->size()) {
        ClassRefNode* next = (*queue_)[head_++];
        if (!next->HasColour(colour_)) {
            next->SetColour(colour_);
            current_ = next;
            return true;
        }
    }
    End();
    return false;
}

// Assignability.

bool ClassRefGraph::IsAssignableFrom(const syntax::QualifiedName& target, const syntax::QualifiedName& source) {
    // Empty names fail before the equality test, so two empty names are not assignable to each
    // other.
    if (target.Name().Value().IsEmpty() || source.Name().Value().IsEmpty())
        return false;
    // Equal names need no node, so this also holds for undeclared classes.
    if (target == source)
        return true;
    return IsAssignableFrom(target, (*this)[source]);
}

bool ClassRefGraph::IsAssignableFrom(const syntax::QualifiedName& target, ClassRefNode& source) {
    // Going through the node turns an alias into the declared name. Names are compared instead of
    // pointers because one name can have several nodes, as in GetNodeForTableType.
    const syntax::QualifiedName& targetName = (*this)[target].QualifiedName();
    BaseTypesEnumerator walk(*this, source);
    if (!walk.Current())
        return false;
    do {
        if (walk.Current()->QualifiedName() == targetName)
            return true;
    } while (walk.MoveNext());
    return false;
}

void ClassRefGraph::ColorizeBaseTypes(ClassRefNode& node, uint64_t colour, bool& hasUnknown) {
    hasUnknown = false;
    // If the node already has the colour, the walk is empty and hasUnknown stays false, even if an
    // earlier walk met an undeclared base. Callers therefore combine the results of their walks.
    BaseTypesEnumerator walk(*this, node, colour);
    if (!walk.Current())
        return;
    do {
        if (!walk.Current()->Declaration())
            hasUnknown = true;
    } while (walk.MoveNext());
}

bool ClassRefGraph::IsColored(TypeRefMask mask, uint64_t colour, const TypeRefContext& table) {
    TypeRefContext::TypeRefEnumerator types(&table, mask.TypeBits());
    while (types.MoveNext()) {
        ClassRefNode& node = (*this)[types.Current()->QualifiedName()];
        if (node.HasColour(colour))
            return true;
        if (node.IsTrait())
            for (const auto& user : node.GetTraitUsers(*this))
                if (user && GetNodeForTableType(user).HasColour(colour))
                    return true;
    }
    return false;
}

std::optional<bool> ClassRefGraph::IsAssignableFrom(TypeRefMask target, TypeRefMask source, const TypeRefContext& table,
                                                    bool includeSubTypes) {
    if (source.Value == 0)
        return false;
    // One colour serves all source types, so the stamped nodes form the union of what the source
    // can be. With B extending A and a source of B or C, the nodes A, B and C are stamped, and a
    // target of A is found.
    const uint64_t colour = NextColour();
    bool metUnknown = false;
    // Bits 62 and 63 are flags, not types: only the type bits name entries.
    const uint64_t sourceTypes = source.TypeBits();
    TypeRefContext::TypeRefEnumerator types(&table, sourceTypes);
    while (types.MoveNext()) {
        ClassRefNode& node = (*this)[types.Current()->QualifiedName()];
        if (node.HasColour(colour))
            continue;
        bool hasUnknown = false;
        ColorizeBaseTypes(node, colour, hasUnknown);
        metUnknown |= hasUnknown;
    }
    if (IsColored(target, colour, table))
        return true;
    // The second pass adds what a more derived value could be: the sub-types of a source class or
    // the users of a source trait, with their own bases.
    if (includeSubTypes) {
        bool coloured = false;
        TypeRefContext::TypeRefEnumerator again(&table, sourceTypes);
        while (again.MoveNext()) {
            ClassRefNode& node = (*this)[again.Current()->QualifiedName()];
            const nodes::tables::TableTypeList subTypes =
                node.IsTrait() ? node.GetTraitUsers(*this) : node.GetSubTypes(*this);
            for (const auto& subType : subTypes) {
                if (!subType)
                    continue;
                ClassRefNode& sub = GetNodeForTableType(subType);
                if (sub.HasColour(colour))
                    continue;
                // Unknown bases met here stay out of metUnknown, so they do not turn a false
                // answer into an unknown one.
                bool hasUnknown = false;
                ColorizeBaseTypes(sub, colour, hasUnknown);
                coloured = true;
            }
        }
        // Testing again pays only if this pass stamped something new.
        if (coloured && IsColored(target, colour, table))
            return true;
    }
    // No match was found, but an undeclared ancestor might itself inherit from the target, so the
    // question stays open.
    if (metUnknown)
        return std::nullopt;
    return false;
}

bool ClassRefGraph::IsSubclassOf(const syntax::QualifiedName& className, const syntax::QualifiedName& baseName) {
    // The relation is strict: a class is not a subclass of itself.
    if (className.Name().Value().IsEmpty() || baseName.Name().Value().IsEmpty() || className == baseName)
        return false;
    ClassRefNode& node = (*this)[className];
    if (!node.Declaration() || node.IsInterface())
        return false;
    // Making the node of className has already registered the names of its bases, so the base is
    // looked up without being made; a missing entry gives false below.
    ClassRefNode* base = TryGetNode(baseName);
    if (base && (!base->Declaration() || base->IsInterface()))
        return false;
    if (!base)
        return false;
    const uint64_t colour = NextColour();
    // The stamp ends the climb when base classes form a loop, as with A extending B and B
    // extending A.
    node.SetColour(colour);
    for (ClassRefNode* at = node.BaseClass(); at && !at->HasColour(colour); at = at->BaseClass()) {
        // A generic base can sit in the chain as a bound node, so its unbound node is compared as
        // well.
        if (at == base || &at->Unbound() == base)
            return true;
        at->SetColour(colour);
    }
    return false;
}

std::vector<MixinClassRefNode> ClassRefGraph::GetAssignableFrom(std::span<const syntax::QualifiedName> qnames,
                                                                bool includeMixins) {
    std::vector<ClassRefNode*> nodes;
    nodes.reserve(qnames.size());
    for (const syntax::QualifiedName& name : qnames)
        nodes.push_back(&(*this)[name]);
    return GetAssignableFrom(std::span<ClassRefNode* const>(nodes), includeMixins);
}

std::vector<MixinClassRefNode> ClassRefGraph::GetAssignableFrom(std::span<ClassRefNode* const> nodes,
                                                                bool includeMixins) {
    constexpr std::size_t MaxWorkEntries = 16;
    constexpr std::size_t MaxResultNodes = 128;
    constexpr int32_t NotRepeatedBits = 4 | 8;

    // The scratch lists are the graph's; a nested call (from a mixin
    // collector) gets its own.
    std::vector<MixinClassRefNode> localWork;
    std::unordered_map<ClassRefNode*, std::size_t> localEntries;
    const bool useScratch = !scratchInUse_;
    std::vector<MixinClassRefNode>& work = useScratch ? workScratch_ : localWork;
    std::unordered_map<ClassRefNode*, std::size_t>& entries = useScratch ? entryScratch_ : localEntries;
    // The destructor runs on return and on a throw such as the null check below, so the scratch
    // lists are empty for the next outer call. In a nested call active is false and the outer
    // call's lists are left alone.
    struct Release {
        ClassRefGraph* graph;
        bool active;
        ~Release() {
            if (active) {
                graph->workScratch_.clear();
                graph->entryScratch_.clear();
                graph->scratchInUse_ = false;
            }
        }
    } release{this, useScratch};
    scratchInUse_ = true;

    for (ClassRefNode* node : nodes) {
        if (!node)
            throw ArgumentNullException("classRefNode");
        work.push_back({node, 0});
    }
    std::vector<MixinClassRefNode> result;
    // work can grow inside the loop as mixins are collected, hence the index and the repeated size
    // test. The first cap counts the starting classes too: of 17 passed in, the last is not
    // walked.
    for (std::size_t taken = 0; taken < work.size() && taken < MaxWorkEntries && result.size() < MaxResultNodes;
         ++taken) {
        // Copied because CollectMixins receives work and may append to it; a reallocation would
        // leave a reference dangling.
        const MixinClassRefNode entry = work[taken];
        BaseTypesEnumerator walk(*this, *entry.Node);
        if (!walk.Current())
            continue;
        do {
            // Bound nodes are folded into their unbound one, so Base<int> and Base<string> share a
            // result entry. The map holds an index because result may reallocate.
            ClassRefNode* visited = &walk.Current()->Unbound();
            auto found = entries.find(visited);
            if (found != entries.end()) {
                MixinClassRefNode& held = result[found->second];
                // A revisit counts only if it brings a 4 or 8 bit the node lacks. Held 0 and entry
                // 4 give 4, so the flags are merged and the mixins collected again; a second 4
                // gives 0 and is skipped. This also limits how often mixins that refer to each
                // other are collected. In a do loop, continue still runs MoveNext, so the walk
                // goes on to the bases.
                if ((entry.Flags & NotRepeatedBits & ~held.Flags) == 0)
                    continue;
                held.Flags |= entry.Flags;
            } else {
                entries.emplace(visited, result.size());
                result.push_back({visited, entry.Flags});
            }
            if (includeMixins && visited->Declaration())
                if (const nodes::IClassWithMixins* mixins =
                        analysis::tables::MergedClass::MixinsOf(*visited->Declaration()))
                    ClassWithMixinsExtensions::CollectMixins(*mixins, work, *this, *visited, *entry.Node, entry.Flags);
        } while (walk.MoveNext());
    }
    return result;
}

} // namespace quorvale::php::controlflow
