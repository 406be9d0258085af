// What one parsed file contributes to its project's symbol tables: its
// functions, types and constants, who extends, implements or uses what, and
// its global variables; and how several contributions of one name merge.
#pragma once

#include "project/tables/GlobalVarNode.h"
#include "syntax/QualifiedName.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::nodes::project::containers {

/// How a file node holds its tree, found once when the file is indexed so
/// that a lookup reaches the tree without a cast through the node's type.
enum class FileTreeKind : uint8_t {
    /// No parsed file: it contributes nothing.
    None,
    /// A `GlobalCodeNode`: the node is its tree.
    Code,
    /// A `LazyFileNode`: the tree is made again when nobody holds it.
    Lazy,
};

/// One declaration of a file as the tables keep it: the file's node, the
/// declaration's place among the file's declarations of its kind, and its
/// name. It holds no tree: the declaration node is made from the file's tree
/// when asked for (a file kept without its tree parses again).
template <class TName>
struct FileEntry {
    std::shared_ptr<const IFileInfo> File;
    uint32_t Ordinal = 0;
    FileTreeKind Kind = FileTreeKind::None;
    TName Name;

    friend bool operator==(const FileEntry& a, const FileEntry& b) noexcept {
        return a.File == b.File && a.Ordinal == b.Ordinal;
    }
};

using DeclarationEntry = FileEntry<syntax::QualifiedName>;
using GlobalEntry = FileEntry<syntax::VariableName>;

/// The types that extend, implement or use the type `Name`.
struct SubType {
    std::vector<DeclarationEntry> Types;
    syntax::QualifiedName Name;

    friend bool operator==(const SubType& a, const SubType& b) noexcept {
        return a.Name == b.Name && a.Types == b.Types;
    }
};

using GlobalVarPtr = std::shared_ptr<const GlobalVarNode>;

struct FileDeclarations {
    /// The file's root declaration node, sharing the file's tree (made again
    /// for a file kept without one); null for a node that is no parsed file,
    /// which contributes nothing.
    static std::shared_ptr<const GlobalCodeNode> Tree(const std::shared_ptr<const IFileInfo>& node);
    /// How `node` holds its tree.
    static FileTreeKind KindOf(const IFileInfo* node);

    static std::vector<DeclarationEntry> Functions(const std::shared_ptr<const IFileInfo>& node);
    static std::vector<DeclarationEntry> Types(const std::shared_ptr<const IFileInfo>& node);
    static std::vector<DeclarationEntry> Constants(const std::shared_ptr<const IFileInfo>& node);

    /// The declaration node of an entry of that kind, keeping its tree; null
    /// when the file's tree no longer has it.
    static std::shared_ptr<const tables::ITableFunction> GetFunction(const DeclarationEntry& entry);
    static std::shared_ptr<const tables::ITableType> GetType(const DeclarationEntry& entry);
    static std::shared_ptr<const tables::ITableConstant> GetConstant(const DeclarationEntry& entry);
    /// The same declarations lent until the calling thread's outermost read
    /// scope ends (it must be open): a file that is its own tree, or whose
    /// tree made again is held, lends without writing a count.
    static const tables::ITableFunction* LendFunction(const DeclarationEntry& entry);
    static const tables::ITableType* LendType(const DeclarationEntry& entry);
    static const tables::ITableConstant* LendConstant(const DeclarationEntry& entry);
    /// The types of the entries, in order (those the trees no longer have
    /// left out).
    static tables::TableTypeList GetTypes(std::span<const DeclarationEntry> entries);

    /// Per type in order: one entry under its base class, then one under each
    /// implemented interface.
    static std::vector<SubType> SubTypes(const std::shared_ptr<const IFileInfo>& node);
    /// One entry per trait written as a class name in a trait-use clause.
    static std::vector<SubType> TraitUses(const std::shared_ptr<const IFileInfo>& node);
    /// No values give the empty entry; several one entry over all their types.
    static SubType MergeSubTypes(std::span<const SubType> values);

    /// The globals of global code, then of each function.
    static std::vector<GlobalEntry> Globals(const std::shared_ptr<const IFileInfo>& node);
    /// The same globals as nodes of the tree (made once per tree), sharing it.
    static std::vector<GlobalVarPtr> GlobalNodes(const std::shared_ptr<const GlobalCodeNode>& file);
    /// The global of an entry; null when the file's tree no longer has it.
    static GlobalVarPtr GetGlobal(const GlobalEntry& entry);
    /// Null for none; else one node over every place that gives a value.
    static GlobalVarPtr MergeGlobals(std::span<const GlobalVarPtr> values);

    /// Whether `expression` names a global: a plain variable (one of
    /// `declared` when given), or with `allowGlobals` `$GLOBALS['name']`.
    static bool IsVar(const syntax::ast::Expression* expression,
                      const std::unordered_set<syntax::VariableName>* declared, bool allowGlobals,
                      syntax::VariableName& name);
};

} // namespace quorvale::php::nodes::project::containers

/// Equal sub-type records hash equally: by name and by the identity of
/// their types, as they compare.
template <>
struct std::hash<quorvale::php::nodes::project::containers::SubType> {
    std::size_t operator()(const quorvale::php::nodes::project::containers::SubType& value) const noexcept {
        std::size_t hash = std::hash<quorvale::php::syntax::QualifiedName>{}(value.Name);
        for (const auto& type : value.Types)
            hash = (hash * 31 + std::hash<const void*>{}(type.File.get())) * 31 + type.Ordinal;
        return hash;
    }
};
