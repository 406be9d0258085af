// The names a workspace-symbol query is matched against: the functions,
// constants, types and type members of a project and its references, kept
// until one of those tables changes, so that a query is one pass over names.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::project {
class IReference;
}

namespace quorvale::languageserver::utils {

/// One thread at a time (the server's loop thread).
class WorkspaceSymbolIndex {
public:
    /// Kind bits of the search mask: functions 0x8, types 0x10, constants
    /// 0x20; members need 0x200 as well: methods 0x208, fields 0x202, class
    /// constants 0x220.
    enum : int32_t {
        Functions = 0x8,
        Types = 0x10,
        Constants = 0x20,
        Members = 0x200,
        Methods = 0x208,
        Fields = 0x202,
        ClassConstants = 0x220,
    };

    /// The declarations of the tables, in their order, whose kind the mask
    /// asks for and whose name holds the query as a subsequence; members only
    /// of types whose name holds `memberOf` (ignoring case). Anonymous types
    /// are never listed.
    std::vector<std::shared_ptr<const php::nodes::INode>>
    Find(std::span<const php::nodes::project::IReference* const> tables, int32_t mask, std::u16string_view query,
         std::u16string_view memberOf);

    /// How often the names were gathered (once per change of the tables).
    int32_t Builds() const noexcept { return builds_; }

private:
    struct Entry {
        int32_t Kind = 0;
        std::u16string Name;
        /// The name in upper case, unit for unit.
        std::u16string Folded;
        /// Which letters, digits and "_" the name holds: a quick "no" for
        /// names that lack a character of the query.
        uint64_t Letters = 0;
        /// The declaring type's name, for members.
        std::u16string TypeName;
        std::shared_ptr<const php::nodes::INode> Node;
    };

    void Build(std::span<const php::nodes::project::IReference* const> tables);
    void Add(int32_t kind, std::u16string_view name, std::u16string_view typeName,
             std::shared_ptr<const php::nodes::INode> node);

    std::vector<std::pair<const void*, int32_t>> versions_;
    std::vector<Entry> entries_;
    int32_t builds_ = 0;
};

} // namespace quorvale::languageserver::utils
