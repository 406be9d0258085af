/*
 * Finds the PHPDoc type text of a function's return value or a method's parameter, together with
 * the context needed to interpret that text. The method's own text wins; otherwise a walk over the
 * class graph asks same-named methods until one has text. Return and parameter lookups share that
 * walk and differ only in the getter passed to it. The result carries raw context pointers, so it
 * also holds an owner that keeps what they point into alive.
 */
#include "nodes/TypeNameAndContext.h"

#include "nodes/TypeNode.h"
#include "syntax/ast/TypeRefs.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/FunctionCallContext.h"
#include "types/TablesHelpers.h"

namespace quorvale::php::nodes {

namespace {

using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;

// Aliased nodes are followed at most this often (an alias of an alias ...).
constexpr int32_t MaxAliasDepth = 6;

// Ignores the index; the parameter is there so that both getters fit the one signature the shared
// walk calls.
TypeHintValue ReturnTypeOf(const IMethodNode& method, int32_t) {
    return method.GetReturnType(TypeHintSources::PhpDoc);
}

TypeHintValue ParameterTypeOf(const IMethodNode& method, int32_t index) {
    return method.GetParameterType(index, TypeHintSources::PhpDoc);
}

// The getter's text, else the text of its syntax element; missing when
// neither is there.
text::SharedString FoundText(const TypeHintValue& value) {
    // An empty text counts as absent here and falls through to the syntax element, while callers
    // test the result for null.
    if (!value.TypeText().IsEmpty())
        return value.TypeText();
    if (value.TypeHint())
        return text::SharedString::Make(value.TypeHint()->ToString());
    return {};
}

// Null when the containing type is not a `TypeNode`; the search then ends after the method's own
// type.
std::shared_ptr<const tables::ITables> TablesOfMethod(const IMethodNode& method) {
    const auto* type = dynamic_cast<const TypeNode*>(method.MemberOf());
    return type ? type->FileProjectTables() : nullptr;
}

std::shared_ptr<const IMethodNode> FollowAliases(std::shared_ptr<const IMethodNode> method) {
    // The bound also ends aliases that form a cycle. A longer chain is not an error: the method
    // reached after six steps is returned.
    for (int32_t depth = 0; method && depth < MaxAliasDepth; ++depth) {
        const IAliasedNode* aliased = method->AsAliased();
        if (!aliased)
            break;
        std::shared_ptr<const INode> target = aliased->TargetNode();
        const auto* targetMethod = dynamic_cast<const IMethodNode*>(target.get());
        if (!targetMethod)
            break;
        // Shares ownership with the node while pointing at its method interface, so the target
        // stays alive through this pointer.
        method = std::shared_ptr<const IMethodNode>(target, targetMethod);
    }
    return method;
}

bool IsConstructorName(const syntax::Name& name) {
    return name == std::u16string_view(u"__construct");
}

} // namespace

TypeNameAndContext TypeNameAndContext::GetReturnTypeName(const IFunctionNode* function) {
    TypeNameAndContext result;
    if (!function)
        return result;
    const TypeHintValue value = function->GetReturnType(TypeHintSources::PhpDoc);
    result.TypeText = FoundText(value);
    if (result.TypeText.IsNull())
        return {};
    result.TypeContext = value.TypeContext();
    result.Naming = value.NamingContext();
    return result;
}

TypeNameAndContext
TypeNameAndContext::ResolveReturnTypeNameRecursively(const std::shared_ptr<const IMethodNode>& method,
                                                     const std::shared_ptr<const typeref::ICallSiteContext>& callSite,
                                                     std::shared_ptr<const tables::ITables> tables) {
    if (!method)
        return {};
    if (!tables)
        tables = TablesOfMethod(*method);
    // The -1 is a filler, since the return type getter does not read the index.
    return ResolveTypeNameRecursively(method, tables, callSite, &ReturnTypeOf, -1);
}

TypeNameAndContext TypeNameAndContext::ResolveParameterTypeNameRecursively(
    const std::shared_ptr<const IMethodNode>& method, const std::shared_ptr<const typeref::ICallSiteContext>& callSite,
    int32_t index, std::shared_ptr<const tables::ITables> tables) {
    if (!method)
        return {};
    if (!tables)
        tables = TablesOfMethod(*method);
    return ResolveTypeNameRecursively(method, tables, callSite, &ParameterTypeOf, index);
}

TypeNameAndContext TypeNameAndContext::ResolveTypeNameRecursively(
    const std::shared_ptr<const IMethodNode>& method, const std::shared_ptr<const tables::ITables>& tables,
    const std::shared_ptr<const typeref::ICallSiteContext>& callSite, TypeGetter getter, int32_t index) {
    TypeNameAndContext result;
    if (!method || !getter)
        return result;
    // The method's own type.
    {
        const TypeHintValue own = getter(*method, index);
        if (text::SharedString found = FoundText(own); !found.IsNull()) {
            // The call site is preferred as context, then the method itself, and only then the
            // context the value came with.
            if (const auto* context = dynamic_cast<const typeref::ITypeContext*>(callSite.get()))
                result.TypeContext = context;
            else if (const auto* context = dynamic_cast<const typeref::ITypeContext*>(method.get()))
                result.TypeContext = context;
            else
                result.TypeContext = own.TypeContext();
            result.CallSite = callSite;
            result.TypeText = std::move(found);
            result.Naming = own.NamingContext();
            result.Owner = method;
            return result;
        }
    }
    // Constructors and private methods inherit nothing.
    if (!tables || (static_cast<int32_t>(method->MemberAttributes()) & 3) == 1 ||
        IsConstructorName(method->MemberName()))
        return result;

    // The class node of the declaring class.
    std::shared_ptr<ClassRefGraph> graph;
    ClassRefNode* start = nullptr;
    // A call site that knows its calling type starts the walk there, with the graph of its own
    // tables; otherwise the walk starts at the type declaring the method.
    if (const auto* call = dynamic_cast<const controlflow::typeref::FunctionCallContext*>(callSite.get());
        call && call->CallingTypeNode()) {
        graph = ClassRefGraph::Get(call->Tables());
        start = call->CallingTypeNode();
    } else {
        const tables::ITableType* declaring = method->MemberOf();
        if (!declaring)
            return result;
        graph = ClassRefGraph::Get(tables);
        if (!graph)
            return result;
        start = graph->TryGetNode(declaring->QualifiedName());
        // The walk needs a node to start from, so a declaring type not yet in the graph is added.
        // Should its declaration be null, the loop skips it.
        if (!start)
            start = &graph->AddNodeInternal(declaring->QualifiedName(), tables->GetClass(declaring->QualifiedName()));
    }
    if (!graph || !start)
        return result;

    const syntax::Name& name = method->MemberName();
    ClassRefGraph::BaseTypesEnumerator walk(*graph, *start);
    // `Current()` is read before the first `MoveNext()`, so the initial node is examined too. If C
    // extends B extends A and only A's method has a return text of "int", C and B are passed over
    // and "int" is returned with A's method as owner.
    for (ClassRefNode* visited = walk.Current(); visited; visited = walk.MoveNext() ? walk.Current() : nullptr) {
        const std::shared_ptr<const tables::ITableType>& declaration = visited->Declaration();
        if (!declaration)
            continue;
        std::shared_ptr<const tables::ITableFunction> found = declaration->GetMethod(name);
        if (!found)
            continue;
        std::shared_ptr<const IMethodNode> contract;
        if (!controlflow::analysis::tables::TablesHelpers::TryGetNodeContract<IMethodNode>(found, contract))
            continue;
        // Aliases are resolved before the getter runs, so the text and context come from the
        // target method.
        contract = FollowAliases(std::move(contract));
        if (!contract)
            continue;
        // The index is passed on unchanged: a parameter is matched by position, so a different
        // name in the base method does not matter.
        const TypeHintValue value = getter(*contract, index);
        text::SharedString text = FoundText(value);
        // A same-named method without text does not end the search; a type further along may still
        // supply it.
        if (text.IsNull())
            continue;
        // Unlike for the method's own type, the caller's site is not tried as context, because
        // this text was written in another declaration.
        if (const auto* context = dynamic_cast<const typeref::ITypeContext*>(contract.get()))
            result.TypeContext = context;
        else if (value.TypeContext())
            result.TypeContext = value.TypeContext();
        else
            result.TypeContext = visited;
        // Points at the visited node but shares ownership of the graph, so holding the call site
        // keeps the graph alive.
        const std::shared_ptr<const typeref::ICallSiteContext> visitedSite(graph, visited);
        result.CallSite =
            callSite ? typeref::CallSiteContextExtensions::WithBindingFallback(visitedSite, callSite) : visitedSite;
        result.TypeText = std::move(text);
        result.Naming = value.NamingContext();
        // The contract keeps its declaration; the graph keeps the node.
        result.Owner = std::shared_ptr<const void>(
            std::make_shared<std::pair<std::shared_ptr<const IMethodNode>, std::shared_ptr<ClassRefGraph>>>(contract,
                                                                                                            graph));
        return result;
    }
    // Still empty here, since the fields are filled only just before a return.
    return result;
}

} // namespace quorvale::php::nodes
