// One book of built-in declarations: the node that owns the declaration
// nodes of a manual book, a merged set of books or package stubs.
//
// Building happens on one thread: names and texts go through a pooled string
// table and a namespace cache, manual links into a link-pool builder, and the
// declaration arrays are assigned (and sorted). `FreeStringTable` ends the
// building phase; from then on the node is read-only and may be shared by
// every thread (hand it out through `std::shared_ptr<const LibraryNode>` and
// its declarations with `Share`).
#pragma once

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/ILibraryNodeLocation.h"
#include "library/nodes/IgnoreCaseText.h"
#include "syntax/ast/NodeArena.h"
#include "text/IStringTable.h"
#include "text/PackedStringPool.h"
#include "text/StringTable.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {

class AliasedTypeNode;

/// After building, the node answers lookups as symbol tables: by name through
/// maps built on first use, and aliases through `Tables()`, which may reach
/// other libraries and the project. It is always held by a `std::shared_ptr`.
class LibraryNode : public BaseLibraryNode,
                    public virtual syntax::IStringTable,
                    public ILibraryNodeLocation,
                    public virtual nodes::tables::ITables,
                    public nodes::tables::ITypeInheritanceGraph,
                    public nodes::IGlobalNodesCollection,
                    public std::enable_shared_from_this<LibraryNode> {
public:
    /// A null `location` gives a `DefaultLibraryNodeLocation`. `tables` are
    /// the tables the node's declarations belong to (a project's with its
    /// references); null when there are none.
    LibraryNode(std::u16string name, std::u16string language,
                std::shared_ptr<const ILibraryNodeLocation> location = nullptr,
                const nodes::tables::ITables* tables = nullptr);
    ~LibraryNode() override;

    text::SharedString Name() const override { return name_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Unknown; }
    bool TryGetSummary(text::SharedString& summary) const override {
        summary = {};
        return false;
    }
    const std::u16string& Language() const noexcept { return language_; }
    int32_t VersionStamp() const noexcept { return version_; }
    /// The tables aliases and trait users resolve through: the given ones,
    /// else the node itself; never null.
    const nodes::tables::ITables* Tables() const noexcept {
        return tables_ ? tables_ : static_cast<const nodes::tables::ITables*>(this);
    }
    bool IsBuilding() const noexcept { return stringTable_ != nullptr; }

    // The declaration arrays, each sorted by name ignoring case.
    std::span<const nodes::IFunctionNode* const> Functions() const noexcept { return functions_; }
    std::span<const nodes::ITypeNode* const> Types() const noexcept { return types_; }
    std::span<const nodes::IConstantNode* const> Constants() const noexcept { return constants_; }
    std::span<const nodes::IVariableNode* const> GlobalVars() const noexcept { return globalVars_; }
    // Assigned only while building, before any lookup.
    void SetFunctions(std::vector<const nodes::IFunctionNode*> nodes);
    void SetTypes(std::vector<const nodes::ITypeNode*> nodes);
    void SetConstants(std::vector<const nodes::IConstantNode*> nodes);
    void SetGlobalVars(std::vector<const nodes::IVariableNode*> nodes);

    /// Makes a declaration node owned by this library node.
    template <class T, class... Args>
    T* New(Args&&... args) {
        return arena_.New<T>(std::forward<Args>(args)...);
    }
    syntax::ast::NodeArena& Arena() noexcept { return arena_; }
    std::size_t BytesAllocated() const noexcept { return arena_.BytesAllocated(); }

    /// A declaration of this node kept alive by it.
    template <class T>
    std::shared_ptr<const T> Share(const T* node) const {
        return std::shared_ptr<const T>(weak_from_this().lock(), node);
    }

    /// The shared text of `text`: common strings first, then the string
    /// table while building, else a new text.
    text::SharedString GetOrAdd(std::u16string_view text) override;
    text::SharedString GetOrAdd(std::u16string_view text) const;
    syntax::QualifiedName::NameArray Intern(syntax::QualifiedName::NameArray names) const override;
    using BaseLibraryNode::Intern;

    /// The 1-based index of a manual link in the link pool; 0 for an empty
    /// text or after building.
    int32_t PackUri(std::u16string_view uri);
    bool UnpackUri(int32_t index, std::u16string& uri) const;

    /// Ends the building phase.
    void FreeStringTable();
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire) > 0; }

    std::shared_ptr<const nodes::INodeSpan> GetNodeSpan(const nodes::INode& node) const override;
    bool TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const override;

    /// Keeps a compatibility for the node's declarations.
    const LibraryNodeCompatibility* KeepCompatibility(const LibraryNodeCompatibility& compatibility);

    /// Records that `alias` names `target`, a class this node does not
    /// declare; building only.
    void AddAlias(syntax::QualifiedName alias, syntax::QualifiedName target);
    bool HasAliases() const noexcept { return !aliases_.empty(); }
    /// One alias node per alias of a class found through `Tables()`; a merged
    /// target gives one per type among its parts.
    std::vector<std::shared_ptr<const AliasedTypeNode>> AliasedTypes() const;

    // ITables: the version is the stamp, which never changes.
    int32_t Version() const override { return version_; }
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const nodes::tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const nodes::project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
    const nodes::tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }

    // ITypeInheritanceGraph.
    nodes::tables::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    nodes::tables::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;

    // IGlobalNodesCollection: a library adds nothing to what every project shares.
    nodes::NodeList<nodes::IVariableNode> AutoGlobalVars() const override { return {}; }
    nodes::NodeList<nodes::IKeywordNode> Keywords() const override { return {}; }
    nodes::NodeList<nodes::IKeywordNode> PHPDocKeywords() const override { return {}; }
    std::shared_ptr<const nodes::INode> GetSelfNode(const syntax::ast::TypeDecl*) const override { return nullptr; }
    std::shared_ptr<const nodes::INode> GetParentNode(const syntax::ast::TypeDecl*) const override { return nullptr; }
    std::shared_ptr<const nodes::INode> GetStaticNode(const syntax::ast::TypeDecl*) const override { return nullptr; }
    nodes::NodeList<nodes::IFunctionNode> MagicFunctions() const override { return {}; }
    nodes::NodeList<nodes::IMethodNode> MagicMethods() const override { return {}; }

    /// The node as a project reference: its declarations as node lists (the
    /// types followed by `AliasedTypes`), no references of its own, lookups
    /// answered by the node. Keeps the node alive.
    std::shared_ptr<const nodes::project::IReference> AsReference() const;

private:
    class Reference;
    // A name met once maps to its node alone; a name met more often to all
    // of them in array order.
    template <class T>
    using ByName = std::unordered_map<syntax::QualifiedName, std::vector<const T*>>;
    using TypesByName = ByName<nodes::ITypeNode>;
    using FunctionsByName = ByName<nodes::IFunctionNode>;
    using ConstantsByName = ByName<nodes::IConstantNode>;
    using VarsByName = std::unordered_map<text::SharedString, std::vector<const nodes::IVariableNode*>, IgnoreCaseHash,
                                          IgnoreCaseEqual>;

    const TypesByName& TypesMap() const;
    const FunctionsByName& FunctionsMap() const;
    const ConstantsByName& ConstantsMap() const;
    const VarsByName& VarsMap() const;
    std::shared_ptr<const nodes::tables::ITableType> ResolveAlias(const syntax::QualifiedName& name) const;

    struct NamespaceHash {
        std::size_t operator()(const syntax::QualifiedName& name) const noexcept {
            return std::hash<syntax::QualifiedName>()(name);
        }
    };

    syntax::ast::NodeArena arena_;
    const nodes::tables::ITables* tables_;
    std::shared_ptr<const ILibraryNodeLocation> location_;
    std::unordered_map<syntax::QualifiedName, syntax::QualifiedName, NamespaceHash> aliases_;
    std::vector<const nodes::IFunctionNode*> functions_;
    std::vector<const nodes::ITypeNode*> types_;
    std::vector<const nodes::IConstantNode*> constants_;
    std::vector<const nodes::IVariableNode*> globalVars_;
    syntax::StringTable::Handle stringTable_;
    std::unique_ptr<std::unordered_map<syntax::QualifiedName, syntax::QualifiedName::NameArray, NamespaceHash>>
        namespaces_;
    std::unique_ptr<text::compression::PackedStringPool::CharSeparatedPoolBuilder> linkBuilder_;
    std::shared_ptr<const text::compression::PackedStringPool> links_;
    text::SharedString name_;
    std::u16string language_;
    int32_t version_;
    std::atomic<int32_t> disposed_{0};
    // Built on first lookup and published once; a thread that loses the race
    // drops its copy.
    mutable std::atomic<const TypesByName*> typesByName_{nullptr};
    mutable std::atomic<const FunctionsByName*> functionsByName_{nullptr};
    mutable std::atomic<const ConstantsByName*> constantsByName_{nullptr};
    mutable std::atomic<const VarsByName*> varsByName_{nullptr};
    mutable std::once_flag subTypesOnce_;
    mutable ByName<nodes::ITypeNode> subTypes_;
    // Trait name to the names of the classes that use it, in declaration order.
    mutable std::once_flag traitUsersOnce_;
    mutable std::unordered_map<syntax::QualifiedName, std::vector<syntax::QualifiedName>> traitUsers_;
    mutable std::once_flag referenceOnce_;
    mutable std::unique_ptr<const Reference> reference_;
    // The aliases in the order they were first recorded.
    std::vector<syntax::QualifiedName> aliasOrder_;
};

} // namespace quorvale::php::library
