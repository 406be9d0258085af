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
#include "syntax/ast/NodeArena.h"
#include "text/IStringTable.h"
#include "text/PackedStringPool.h"
#include "text/StringTable.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {

class LibraryNode : public BaseLibraryNode,
                    public virtual syntax::IStringTable,
                    public ILibraryNodeLocation,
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
    const nodes::tables::ITables* Tables() const noexcept { return tables_; }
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

private:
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
};

} // namespace quorvale::php::library
