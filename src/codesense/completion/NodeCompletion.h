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
#include <utility>
#include <vector>

namespace quorvale::php::nodes {
class INode;
class ITypeNode;
} // namespace quorvale::php::nodes
namespace quorvale::php::controlflow::analysis {
class IRoutine;
}
namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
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
    /// The same with the tables the called routine is looked up in (named
    /// arguments need them; the form above finds no routine).
    static std::vector<Node> CollectExpectedNodes(const Tables& tables, const NodeInfo& info, bool& onlyExpected);
    /// Statement level: types, functions, constants, keywords, variables,
    /// then the reserved class names and the magic constants.
    static NodeSequence GetLocals(const Tables& tables, const NodeInfo& info);
    static NodeSequence GetLocalVariables(const Tables& tables, const NodeInfo& info);

    /// Nodes in arrival order, one per name (exactly, or ignoring case): the
    /// first node of a name stays.
    class NodeNameSet {
    public:
        explicit NodeNameSet(bool ignoreCase);
        ~NodeNameSet();
        NodeNameSet(NodeNameSet&&) noexcept;
        NodeNameSet& operator=(NodeNameSet&&) noexcept;
        /// False (and nothing kept) for a null node or a name already there.
        bool Add(Node node);
        const std::vector<Node>& Items() const noexcept { return items_; }
        std::vector<Node> Take() noexcept;

    private:
        struct Index;
        std::vector<Node> items_;
        std::unique_ptr<Index> index_;
    };

    /// (variable kind, name) of a routine's local: kind 0 is `$this`, 1 any
    /// other local.
    using LocalName = std::pair<int32_t, std::u16string>;
    /// Appends the routine's local variables, each name once, in order:
    /// "this" when the routine has `$this`, then its locals table (collected
    /// afresh when no analysis stored one).
    static void CollectLocalVariableNames(const std::shared_ptr<const controlflow::analysis::IRoutine>& routine,
                                          const Tables& tables, std::vector<LocalName>& names);
    /// Adds the variables written near `offset` in the token text: back to
    /// the enclosing function (or 512 tokens, or three braces out), forward
    /// to the next brace (or 128 tokens). Finds what unparsable code hides
    /// from the locals table.
    static void CollectVariablesFromTokens(parser::TokensBuffer& tokens, int32_t offset, NodeNameSet& set,
                                           const std::shared_ptr<const controlflow::analysis::IRoutine>& routine,
                                           const Tables& tables);

    static NodeSequence GetTypeHints(const Tables& tables, const NodeInfo& info);
    /// Instantiable classes, the reserved names, variables and, for PHP 7.0
    /// or an unknown version, `class` (anonymous classes).
    static NodeSequence AfterNew(const Tables& tables, const NodeInfo& info);
    static NodeSequence AfterThrowNew(const Tables& tables, const NodeInfo& info);
    static NodeSequence AfterAttributeOpening(const Tables& tables, const NodeInfo& info);
    /// `self`, `static` and (with a base class, or in a trait) `parent` of
    /// the caret's type declaration; nothing outside one.
    static NodeSequence GetReserveds(const Tables& tables, const NodeInfo& info);
    /// The magic constants that mean something at the caret.
    static NodeSequence GetPseudoConsts(const Tables& tables, const NodeInfo& info);
    static NodeSequence GetKeywords(const Tables& tables, const NodeInfo& info);
    static NodeSequence GetUseCompletion(const Tables& tables, const NodeInfo& info);
    /// The namespace of every named type, each once.
    static NodeSequence GetNamespaceCompletion(const Tables& tables, const NodeInfo& info);
    /// `@param` snippets for the parameters a routine's doc comment does not
    /// document yet, while the caret is in that comment.
    static NodeSequence SuggestedPhpDocTags(const NodeInfo& info);
    /// Appends the template names visible at the caret.
    static void AddTemplateTypeNames(std::vector<Node>& list, const NodeInfo& info);

    /// A built-in declaration without source (kind bit `IsInternal`).
    static bool IsInternal(const nodes::INode& node);
    /// A class that is neither abstract nor anonymous.
    static bool CanBeInstantiated(const nodes::ITypeNode& type);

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
