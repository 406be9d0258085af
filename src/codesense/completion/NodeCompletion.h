// The raw completion candidates of a recognised caret context: one producer
// picked by the context's usage bits, giving declarations of the tables,
// nodes of the built-in library and the synthetic nodes of code sense. The
// completion list names and de-duplicates them afterwards; nothing here keeps
// state between calls.
#pragma once

#include "codesense/completion/NodeItemList2.h"
#include "codesense/parser/INodeInfo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::nodes {
class INode;
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::tables {
class ITables;
class ITableTypeMember;
} // namespace quorvale::php::nodes::tables
namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
struct TypeNodeWithFlags;
} // namespace quorvale::php::controlflow
namespace quorvale::php::syntax {
class QualifiedName;
} // namespace quorvale::php::syntax
namespace quorvale::php::syntax::ast {
class TraitsUse;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::completion {

class NodeCompletion {
public:
    using Tables = std::shared_ptr<const nodes::tables::ITables>;
    using NodeInfo = std::shared_ptr<const parser::ICodeSenseNodeInfo>;
    using Node = std::shared_ptr<const nodes::INode>;

    NodeCompletion() = delete;

    // ---- dispatch, statement-level, variables, keywords, names, PHPDoc -----
    // (NodeCompletion.cpp)

    /// The candidates of the producer the usage bits pick; empty when none
    /// applies. A null `info` fails naming "info".
    static NodeSequence CompleteNodes(const Tables& tables, const NodeInfo& info);
    /// The expected nodes of the caret (the call's expected arguments and
    /// the like); `onlyExpected` tells the caller to offer them alone.
    static std::vector<Node> CollectExpectedNodes(const NodeInfo& info, bool& onlyExpected);
    /// Statement level: types, functions, constants, keywords, variables,
    /// then the reserved class names and the magic constants.
    static NodeSequence GetLocals(const Tables& tables, const NodeInfo& info);
    static NodeSequence GetLocalVariables(const Tables& tables, const NodeInfo& info);

    // ---- member access, array keys, overrides, trait adaptations ---------
    // (NodeCompletionMembers.cpp)

    /// The members after "->" or "::" under the visibility and static rules.
    static NodeSequence GetTypeMembers(const Tables& tables, const NodeInfo& info);
    /// The keys of the indexed array's types, or the statement-level
    /// candidates when the bracket has no array before it.
    static NodeSequence GetArrayIndexes(const Tables& tables, const NodeInfo& info);
    /// The methods a PHPDoc reference may name on the context's types.
    static NodeSequence GetMethods(const Tables& tables, const NodeInfo& info);
    /// The methods of the bases (and the magic methods) the type being
    /// written does not declare yet, as override stubs.
    static NodeSequence GetPossibleOverrides(const Tables& tables, const NodeInfo& info);
    /// The names a trait-use clause's adaptation block may name.
    static NodeSequence TraitAdaptationNames(const syntax::ast::TraitsUse& traitsUse, const Tables& tables,
                                             const NodeInfo& info);

    /// Whether the protected members of an owner type are reachable from a
    /// calling scope, by both names; kept for one listing.
    using VisibilityCache = std::unordered_map<std::u16string, bool>;
    /// Public members always; without a scope nothing else; private ones
    /// from the owner itself; protected ones from the owner and its subtypes.
    static bool IsVisible(controlflow::ClassRefNode* scope, controlflow::ClassRefGraph& graph,
                          const nodes::tables::ITableTypeMember& member, const syntax::QualifiedName& owner,
                          VisibilityCache& cache);
    /// A static member, and the framework's query methods callable both ways.
    static bool CompleteAsStaticMember(const nodes::INode& member);
    /// A non-static member, and a static one only when it is a framework
    /// query method or declared by a `@method` tag.
    static bool CompleteAsInstanceMember(const nodes::INode& member);
    /// Appends the types the nodes stand for with their bases (and mixins)
    /// and the walk's flags; a name the tables do not know is tried in the
    /// global namespace, then as any type of that simple name.
    static void ResolveAssignableToTypes(std::vector<controlflow::TypeNodeWithFlags>& list,
                                         std::span<controlflow::ClassRefNode* const> nodes,
                                         controlflow::ClassRefGraph& graph, const Tables& tables, bool withMixins);
};

} // namespace quorvale::php::codesense::completion
