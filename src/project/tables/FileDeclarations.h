// What one parsed file contributes to its project's symbol tables: its
// functions, types and constants, who extends, implements or uses what, and
// its global variables; and how several contributions of one name merge.
#pragma once

#include "project/tables/GlobalVarNode.h"
#include "syntax/QualifiedName.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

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

/// The types that extend, implement or use the type `Name`.
struct SubType {
    tables::TableTypeList Types;
    syntax::QualifiedName Name;

    friend bool operator==(const SubType& a, const SubType& b) noexcept {
        return a.Name == b.Name && a.Types == b.Types;
    }
};

using GlobalVarPtr = std::shared_ptr<const GlobalVarNode>;

struct FileDeclarations {
    /// The file's root declaration node when it is a parsed file; null for
    /// any other node, which contributes nothing.
    static const GlobalCodeNode* AsParsedFile(const IFileInfo& node);

    static std::vector<std::shared_ptr<const tables::ITableFunction>> Functions(const IFileInfo& node);
    static std::vector<std::shared_ptr<const tables::ITableType>> Types(const IFileInfo& node);
    static std::vector<std::shared_ptr<const tables::ITableConstant>> Constants(const IFileInfo& node);

    /// Per type in order: one entry under its base class, then one under each
    /// implemented interface.
    static std::vector<SubType> SubTypes(const IFileInfo& node);
    /// One entry per trait written as a class name in a trait-use clause.
    static std::vector<SubType> TraitUses(const IFileInfo& node);
    /// No values give the empty entry; several one entry over all their types.
    static SubType MergeSubTypes(std::span<const SubType> values);

    /// The globals of global code, then of each function.
    static std::vector<GlobalVarPtr> Globals(const IFileInfo& node);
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
            hash = hash * 31 + std::hash<const void*>{}(type.get());
        return hash;
    }
};
