// The class hierarchy over one symbol-table object: assignability,
// subclassing and the types a set of classes inherits from.
#pragma once

#include "types/BoundClassRefNode.h"
#include "types/ClassRefNode.h"
#include "types/MixinClassRefNode.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {

/// Nodes are made lazily, one per qualified name, and never removed; their
/// base types are resolved when they are made. Walks mark visited nodes with
/// a colour taken from a 64-bit counter (it cannot wrap in the life of a
/// graph, so an old mark never looks current). A graph reflects the tables
/// as they were when each answer was first computed: take a new graph when
/// the tables change.
///
/// The graph owns every node it made, bound nodes too, and they go with it:
/// whoever keeps a node, a node list or a walk keeps the graph's shared
/// pointer as long, or uses them only inside one call that holds it.
///
/// One thread at a time: no locks. The queues and lists of walks are kept by
/// the graph and reused.
class ClassRefGraph {
public:
    using ITables = nodes::tables::ITables;
    using ITableType = nodes::tables::ITableType;
    using TypeRefMask = nodes::typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;
    using NodeListPtr = std::unique_ptr<std::vector<ClassRefNode*>>;

    /// A null `tables` fails with an argument-null error naming "tables".
    explicit ClassRefGraph(std::shared_ptr<const ITables> tables);
    ClassRefGraph(const ClassRefGraph&) = delete;
    ClassRefGraph& operator=(const ClassRefGraph&) = delete;
    ~ClassRefGraph();

    /// The graph of `tables`: the calling worker's graph of tables that keep
    /// one (shared with them until they replace it), the project's tables'
    /// graph for a project, otherwise a new graph.
    static std::shared_ptr<ClassRefGraph> Get(const std::shared_ptr<const ITables>& tables);

    const ITables& Tables() const noexcept { return *tables_; }
    /// The tables' sub-type index, or the empty one.
    const nodes::tables::ITypeInheritanceGraph& SubTypes() const noexcept { return *subTypes_; }
    ClassRefNode& Root() noexcept { return *root_; }
    /// How many nodes the graph made, the root included; may be read on any
    /// thread while the owner adds nodes.
    std::size_t NodeCount() const noexcept { return nodeCount_.load(std::memory_order_relaxed); }

    /// The node of `name`, made from the tables' declaration on first lookup.
    ClassRefNode& operator[](const syntax::QualifiedName& name);
    /// The node map's entry, never made; null when there is none.
    ClassRefNode* TryGetNode(const syntax::QualifiedName& name) const;
    /// Registers the node of `name`: an unknown node without a declaration;
    /// a new node, stored before its bases are resolved, for a declaration of
    /// that very name; for a declaration of another name (an alias), that
    /// declaration's node.
    ClassRefNode& AddNodeInternal(const syntax::QualifiedName& name, std::shared_ptr<const ITableType> declaration);
    /// A node without declaration, base types the root list; not registered.
    ClassRefNode& CreateUnknownNode(const syntax::QualifiedName& name);
    /// Gives `node` its declaration and resolves its base types.
    void InitNode(ClassRefNode& node, std::shared_ptr<const ITableType> declaration);
    /// Appends the base nodes of `declaration` not yet coloured `colour`.
    void ResolveBaseTypes(std::vector<ClassRefNode*>& list, const ITableType& declaration, ClassRefNode& node,
                          uint64_t colour);
    /// The node of one declaration, also when its name resolves to another
    /// declaration. A null `type` fails with an argument-null error naming "type".
    ClassRefNode& GetNodeForTableType(const std::shared_ptr<const ITableType>& type);
    /// A new bound node in the arena.
    BoundClassRefNode& CreateBoundNode(ClassRefNode& unbound, const TypeRefContext* table,
                                       std::span<const TypeRefMask> typeArguments);
    /// A copy of `nodes` in the arena; the root list when empty.
    std::span<ClassRefNode* const> StoreNodeList(std::span<ClassRefNode* const> nodes);
    std::span<ClassRefNode* const> RootList() const noexcept { return rootList_; }

    /// The next walk colour.
    uint64_t NextColour() noexcept { return ++colour_; }

    bool IsAssignableFrom(const syntax::QualifiedName& target, const syntax::QualifiedName& source);
    bool IsAssignableFrom(const syntax::QualifiedName& target, ClassRefNode& source);
    /// Whether a class of `source` is one of `target` (masks of `table`):
    /// none for unknown, when an undeclared class was met and no answer was
    /// found. A source of void is false. Bits 62 and 63 are flags and are not
    /// read; a type bit beyond the table's entries fails with an
    /// out-of-range error naming "index".
    std::optional<bool> IsAssignableFrom(TypeRefMask target, TypeRefMask source, const TypeRefContext& table,
                                         bool includeSubTypes);
    /// Some type of `mask` (or a user of a trait among them) has `colour`.
    bool IsColored(TypeRefMask mask, uint64_t colour, const TypeRefContext& table);
    bool IsSubclassOf(const syntax::QualifiedName& className, const syntax::QualifiedName& baseName);
    /// The nodes the classes are assignable to, each with the OR of the mixin
    /// flags it was reached with; at most 16 work entries are taken and none
    /// once the result holds 128 nodes (the walk under way is finished).
    std::vector<MixinClassRefNode> GetAssignableFrom(std::span<const syntax::QualifiedName> qnames, bool includeMixins);
    /// The same from nodes; a null node fails naming "classRefNode".
    std::vector<MixinClassRefNode> GetAssignableFrom(std::span<ClassRefNode* const> nodes, bool includeMixins);
    /// Colours `node` and its base types; `hasUnknown` tells whether one of
    /// them has no declaration.
    void ColorizeBaseTypes(ClassRefNode& node, uint64_t colour, bool& hasUnknown);

    /// Walks a node and its base types breadth first, each node once, never
    /// the root. The start node is current before the first `MoveNext`.
    class BaseTypesEnumerator {
    public:
        /// A walk with a fresh colour.
        BaseTypesEnumerator(ClassRefGraph& graph, ClassRefNode& start);
        /// A walk with `colour`; no current node when the start already has it.
        BaseTypesEnumerator(ClassRefGraph& graph, ClassRefNode& start, uint64_t colour);
        BaseTypesEnumerator(const BaseTypesEnumerator&) = delete;
        BaseTypesEnumerator& operator=(const BaseTypesEnumerator&) = delete;
        ~BaseTypesEnumerator();

        bool MoveNext();
        ClassRefNode* Current() const noexcept { return current_; }
        uint64_t Colour() const noexcept { return colour_; }

    private:
        void End() noexcept;

        ClassRefGraph* graph_;
        ClassRefNode* current_;
        NodeListPtr queue_;
        std::size_t head_ = 0;
        uint64_t colour_;
    };

    /// The declarations of the base types (not the start) whose declaration
    /// offers `T` through `select` (a function from `const ITableType&` to
    /// `const T*`), in walk order.
    template <class T, class Select>
    std::vector<const T*> SelectTypeInfo(ClassRefNode& start, Select&& select) {
        std::vector<const T*> result;
        BaseTypesEnumerator walk(*this, start);
        while (walk.MoveNext())
            if (const auto& declaration = walk.Current()->Declaration())
                if (const T* info = select(*declaration))
                    result.push_back(info);
        return result;
    }

    // Scratch lists kept for reuse by the walks.
    NodeListPtr RentList();
    void ReturnList(NodeListPtr list) noexcept;

private:
    struct NameHash {
        std::size_t operator()(const syntax::QualifiedName& n) const noexcept {
            return static_cast<std::size_t>(static_cast<uint32_t>(n.GetHashCode()));
        }
    };

    ClassRefNode& NewNode(const syntax::QualifiedName& name);

    std::shared_ptr<const ITables> tables_;
    const nodes::tables::ITypeInheritanceGraph* subTypes_;
    std::pmr::monotonic_buffer_resource arena_;
    std::deque<ClassRefNode> nodes_;
    std::atomic<std::size_t> nodeCount_{0};
    std::deque<BoundClassRefNode> boundNodes_;
    std::unordered_map<syntax::QualifiedName, ClassRefNode*, NameHash> nodeMap_;
    std::unordered_map<const ITableType*, ClassRefNode*> declarationMap_;
    ClassRefNode* root_ = nullptr;
    std::span<ClassRefNode* const> rootList_;
    uint64_t colour_ = 0;
    std::vector<NodeListPtr> freeLists_;
    std::vector<MixinClassRefNode> workScratch_;
    std::unordered_map<ClassRefNode*, std::size_t> entryScratch_;
    bool scratchInUse_ = false;
};

} // namespace quorvale::php::controlflow
