// The declarations a recognised caret element names: variables, functions,
// classes, constants, the members of the types an expression evaluates to,
// labels, keywords, files, template parameters and the expected arguments of
// the call around the caret. Hover, navigation, signature help and the
// completion producers all resolve names through here.
#pragma once

#include "codesense/completion/BoundNode.h"
#include "codesense/completion/PathFileSystem.h"
#include "codesense/parser/INodeInfo.h"
#include "types/TypeRefMask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::frameworks {
class IExpectedArgumentsProvider;
}
namespace quorvale::php::nodes::tables {
class ITables;
class ITableType;
} // namespace quorvale::php::nodes::tables
namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow
namespace quorvale::php::controlflow::typeref {
class StructuredObjectTypeRef;
class TypeRefContext;
} // namespace quorvale::php::controlflow::typeref
namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class TraitsUse;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::completion {

/// What the project around the caret offers besides its tables.
struct ResolverServices {
    /// The frameworks' expected arguments and path bases; null when the
    /// project has no framework support.
    const nodes::frameworks::IExpectedArgumentsProvider* ExpectedArguments = nullptr;
    /// Null: the local file system.
    const IPathFileSystem* Files = nullptr;
    /// Told what a resolution left out; may be empty.
    std::function<void(const std::string&)> Log;

    const IPathFileSystem& FileSystem() const { return Files ? *Files : LocalPathFileSystem::Instance(); }
    static const ResolverServices& None();
};

/// No state between calls; everything runs on the calling thread, with that
/// thread's class graph of the tables.
class NodeResolver {
public:
    using Tables = std::shared_ptr<const nodes::tables::ITables>;
    using NodeInfo = std::shared_ptr<const parser::ICodeSenseNodeInfo>;
    using Graph = std::shared_ptr<controlflow::ClassRefGraph>;

    /// The most names a folder listing offers; the rest are dropped.
    static constexpr std::size_t MaxListedEntries = 5000;

    /// A null `tables` or `nodeInfo` fails naming the argument.
    static std::vector<BoundNode> ResolveNodes(const Tables& tables, const NodeInfo& nodeInfo, bool unalias,
                                               const ResolverServices& services = ResolverServices::None());
    /// What a call at the caret invokes: functions, methods, constructors,
    /// `__invoke` methods and closure types; the visible ones, else the others.
    static std::vector<BoundNode> ResolveCallable(const Tables& tables, const NodeInfo& nodeInfo,
                                                  const ResolverServices& services = ResolverServices::None());
    /// Appends constructors: kind 0 the base class's, 1 the class's own, 2
    /// those of every subtype and then the class's own. True when the list grew.
    static bool ResolveConstructor(std::vector<BoundNode>& list, const Graph& graph,
                                   controlflow::ClassRefNode& classNode, int32_t kind);
    /// Appends the declarations of a found member (the parts of a merged
    /// one) bound to the declaring class with `typeNode` as the calling type;
    /// `owner` keeps the class nodes alive (their graph).
    static void AddToList(std::vector<BoundNode>& list, const std::vector<std::shared_ptr<const nodes::INode>>& member,
                          controlflow::ClassRefNode* declaringNode, controlflow::ClassRefNode* typeNode,
                          const std::shared_ptr<const void>& owner);

    /// An object shape a member access may name, with the context of its masks.
    struct StructuredObjectNode {
        std::shared_ptr<controlflow::typeref::TypeRefContext> Context;
        const controlflow::typeref::StructuredObjectTypeRef* Type = nullptr;
    };
    /// The types a member access refers to. `Owner` keeps alive the type
    /// context the bound class nodes read.
    struct MemberOfTypes {
        std::vector<controlflow::ClassRefNode*> ClassNodes;
        std::vector<StructuredObjectNode> StructuredObjects;
        std::shared_ptr<const void> Owner;
    };
    /// A record without the type-member kind bit fails naming "nodeInfo".
    static MemberOfTypes GetIsMemberOf(const Graph& graph, const Tables& tables, const NodeInfo& nodeInfo,
                                       int32_t flag);

    /// The type of `expression` at the caret: the flow state of the caret's
    /// routine computed for it (`flag` is the insertion mode, 0 or 1).
    struct ExpressionType {
        std::shared_ptr<controlflow::typeref::TypeRefContext> Context;
        nodes::typeref::TypeRefMask Mask = nodes::typeref::TypeRefMask::Mixed();
    };
    static ExpressionType ResolveExpressionType(const Tables& tables, const NodeInfo& nodeInfo,
                                                const syntax::ast::Expression& expression, int32_t flag);

    /// The trait's own node for `$this` inside a trait; null otherwise.
    static controlflow::ClassRefNode* TryResolveClassNameFast(controlflow::ClassRefGraph& graph,
                                                              const parser::ICodeSenseNodeInfo& nodeInfo);
    /// The trait's declared parent types; without one, the parent classes of
    /// the classes that use it. Computed when first called.
    static std::vector<controlflow::ClassRefNode*> GuessTraitParentType(controlflow::ClassRefGraph& graph,
                                                                        const nodes::tables::ITableType& trait,
                                                                        controlflow::typeref::TypeRefContext& context);

    /// The names of a trait-adaptation block.
    static std::vector<std::shared_ptr<const nodes::INode>>
    TraitAdaptationNames(const syntax::ast::TraitsUse& traitsUse, const Tables& tables,
                         const parser::ICodeSenseNodeInfo& nodeInfo);

    /// The template parameter named at the caret, or null.
    static std::shared_ptr<const nodes::INode> TryGetTemplateTypeName(const NodeInfo& nodeInfo);
    /// The innermost namespace, type or member among `elements` holding `position`.
    static const syntax::ast::LangElement* FindScopeBelow(std::span<const syntax::ast::LangElement* const> elements,
                                                          int32_t position);

    /// The folders a path at the caret is relative to, and the path below them.
    static bool CollectPossibleBasePaths(const parser::ICodeSenseNodeInfo& nodeInfo, const ResolverServices& services,
                                         std::vector<std::u16string>& baseFolders, std::u16string& relativePath);
    /// The file a path names: the one existing candidate, else every candidate.
    static std::vector<BoundNode> ResolvePathNode(const NodeInfo& nodeInfo, const ResolverServices& services);
    /// ".." and the names in the folder of the path typed so far: names
    /// only, at most `MaxListedEntries`.
    static std::vector<std::shared_ptr<const nodes::INode>> CompletePathNodes(const NodeInfo& nodeInfo,
                                                                              const ResolverServices& services);

    /// Keeps a value (true) or leaves it out; may be empty.
    using ExpectedFilter = std::function<bool(const syntax::ast::Expression&)>;
    /// Appends the expected arguments of the call around the caret: named
    /// arguments, the frameworks' values and paths, and the `declare`
    /// snippets after the opening tag.
    static void CollectExpectedNodes(std::vector<std::shared_ptr<const nodes::INode>>& list, const Tables& tables,
                                     const NodeInfo& nodeInfo, bool& hasConstantUse, bool completion,
                                     const ExpectedFilter& filter,
                                     const ResolverServices& services = ResolverServices::None());
};

} // namespace quorvale::php::codesense::completion
