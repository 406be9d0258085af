// What the caret designates: the caret context, and the declarations that
// definition, type definition and hover answer with.
#include "services/NodeUtils.h"

#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/CodeSenseTokensFacts.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/tables/FileNode.h"
#include "flow/PhpMemberResolution.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/ProjectExtension.h"
#include "nodes/TypeNode.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedTableNode.h"
#include "types/NameUtils.h"
#include "types/TypeHelpers.h"

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
namespace nodes = quorvale::php::nodes;
namespace ast = quorvale::php::syntax::ast;
using php::codesense::completion::BoundNode;
using php::codesense::completion::NodeResolver;
using php::codesense::parser::ICodeSenseNodeInfo;
using php::codesense::parser::NodeUsage;
using php::controlflow::ClassRefGraph;
using php::controlflow::ClassRefNode;
using CaretInfo = std::shared_ptr<const ICodeSenseNodeInfo>;

// A caret inside a string literal: the string may name a declaration (a
// class or callable name) that only the element finder knows of.
constexpr int32_t StringLiteralUsage = static_cast<int32_t>(NodeUsage::StringLiteral);
constexpr int32_t NamedArgumentFlags = 2;

// True as soon as one bit is shared, so a mask of several bits doesn't need all of them to be set.
bool Has(nodes::NodeKind kind, nodes::NodeKind bit) {
    return (static_cast<int32_t>(kind) & static_cast<int32_t>(bit)) != 0;
}

// May be null for a file outside every project; ResolveNode tests for that before it looks for
// callables.
const nodes::project::IProject* ProjectOf(const nodes::GlobalCodeNode& file) {
    return nodes::AstHelpers::GetProject(file.Root().ContainingSourceUnit());
}

std::shared_ptr<const nodes::GlobalCodeNode> Shared(const nodes::GlobalCodeNode* file) {
    // Shares the ownership of the unit the node lives in.
    return std::shared_ptr<const nodes::GlobalCodeNode>(file->LifetimeOwner(), file);
}

// The declaration of the class the caret's code lies in, or null.
const nodes::tables::ITableType* CurrentType(const ICodeSenseNodeInfo& info, ClassRefGraph& graph,
                                             std::shared_ptr<const nodes::tables::ITableType>& holder) {
    // The routine around the caret is asked first, and the type declaration is used only if that
    // yields no type. In the second case the result points into `holder`, so the caller must keep
    // `holder` alive as long as it uses the pointer.
    if (const auto* routine = info.Context().Routine)
        if (const nodes::tables::ITableType* type =
                php::controlflow::analysis::helpers::PhpMemberResolution::EnclosingType(*routine, graph))
            return type;
    if (const ast::TypeDecl* decl = info.Context().TypeDecl) {
        holder = graph.Tables().GetClass(decl->QualifiedName());
        return holder.get();
    }
    return nullptr;
}

// A node without a span counts as declared elsewhere.
bool IsDeclaredIn(const nodes::INode& node, const nodes::GlobalCodeNode& file) {
    const nodes::INodeWithSpan* withSpan = node.AsNodeWithSpan();
    std::shared_ptr<const nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr;
    return span && span->FileName().View() == file.FileName().View();
}

// The constructors `new self`, `new static` and `new parent` call.
void AddKeywordConstructor(std::vector<BoundNode>& list, const nodes::INode& keyword,
                           const std::shared_ptr<ClassRefGraph>& graph, const nodes::tables::ITableType* current) {
    // The keywords are compared in lower case exactly; any other name adds nothing to the list.
    const std::u16string_view name = keyword.Name().View();
    const bool parent = name == u"parent";
    if (!current || (!parent && name != u"self" && name != u"static"))
        return;
    ClassRefNode* classNode = graph->TryGetNode(current->QualifiedName());
    if (!classNode)
        classNode = &(*graph)[current->QualifiedName()];
    // The node passed is that of the current class even for `parent`. Only the last argument, 0
    // instead of 1, tells the resolver which of the two is meant.
    NodeResolver::ResolveConstructor(list, graph, *classNode, parent ? 0 : 1);
}

// Each declaration part of a merged declaration, else the declaration.
void AddDeclarations(std::vector<BoundNode>& list, const std::shared_ptr<const nodes::tables::ITableFunction>& callable) {
    if (const auto* merged =
            dynamic_cast<const php::controlflow::analysis::tables::IMergedTableNode<>*>(callable.get())) {
        for (std::shared_ptr<const nodes::INode>& part : merged->Nodes())
            list.emplace_back(std::move(part));
        return;
    }
    // The new pointer shares ownership with `callable` but points at its node side, so the
    // declaration lives as long as the list entry does.
    if (const auto* node = dynamic_cast<const nodes::INode*>(callable.get()))
        list.emplace_back(std::shared_ptr<const nodes::INode>(callable, node));
}

} // namespace

// `position` refers to the syntax tree and `offset` to the token buffer, and the two may differ.
// An offset equal to the text length is accepted: with 10 characters, 0 to 10 are valid, so a
// caret at the very end works.
std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>
NodeUtils::FindNodeAt(const php::nodes::GlobalCodeNode* file, int32_t position,
                      php::codesense::parser::TokensBuffer& tokens, int32_t offset, int32_t flags) {
    if (!file || position < 0 || offset < 0 || offset > tokens.Snapshot()->TextLength())
        return nullptr;
    CaretInfo info = php::codesense::parser::ParserFactory::FindNodeAt(file, position, tokens, offset, flags);
    // The usage must equal the string literal value exactly; one that carries further bits skips
    // this lookup.
    if (info && static_cast<int32_t>(info->Usage()) == StringLiteralUsage) {
        // Fails naming "project" for a file outside every project.
        const std::shared_ptr<ClassRefGraph> graph = nodes::ProjectExtension::GetClassRefGraph(ProjectOf(*file));
        const php::refactoring::RefactoringTypeProvider provider(graph);
        // If the element finder comes back empty, the caret info is returned as it was.
        if (std::shared_ptr<const php::refactoring::visitors::FindNodeVisitor::NodeInfo> element =
                php::refactoring::visitors::FindNodeVisitor::FindNodeAt(Shared(file), position, &provider, false))
            info = info->With(element);
    }
    return info;
}

// Sorts the candidates into visible, invisible and ignored ones and answers with the best group
// that isn't empty. Visible ones are then narrowed to the caret's file where that applies, and for
// `new` each is followed by its constructors.
std::vector<BoundNode> NodeUtils::ResolveVisibleNodes(const CaretInfo& caret,
                                                      const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                      bool includeConstructors) {
    if (!caret || !tables)
        return {};
    const std::vector<BoundNode> candidates = NodeResolver::ResolveNodes(tables, caret, false);
    if (candidates.empty())
        return {};
    // The graph is built only when there are candidates, and the same one serves both the
    // visibility checks and the constructor lookup.
    const std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    std::shared_ptr<const nodes::tables::ITableType> holder;
    const nodes::tables::ITableType* current = CurrentType(*caret, *graph, holder);
    const bool isNew = includeConstructors && (static_cast<int32_t>(caret->Usage()) & 1) != 0;

    std::vector<BoundNode> ignored, invisible, visible;
    for (const BoundNode& bound : candidates) {
        const nodes::INode& node = *bound.Node();
        // Tested before visibility, so an internal member that is also out of reach lands among
        // the ignored ones.
        if (Has(node.Kind(), nodes::NodeKind::IsIgnored) || Has(node.Kind(), nodes::NodeKind::IsInternal)) {
            ignored.push_back(bound);
            continue;
        }
        // Nodes that aren't type members, and members without an owner, skip the visibility test
        // and count as visible.
        if (const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&node);
            member && member->MemberOf() &&
            !php::controlflow::typeref::helpers::TypeHelpers::IsVisible(*member, member->MemberOf()->QualifiedName(),
                                                                        current, nullptr, *graph)) {
            invisible.push_back(bound);
            continue;
        }
        visible.push_back(bound);
    }
    // A private member used from outside is still an answer if nothing better exists. With two
    // invisible and one ignored candidate, the two invisible ones are returned. This exit skips
    // both the file preference and the constructors.
    if (visible.empty())
        return !invisible.empty() ? invisible : ignored;

    // Two declarations of one name, one of them here: the editor means the
    // one it sees. Decided before constructors join, so that `new` of such
    // a class keeps to it too.
    const auto* file = static_cast<const nodes::GlobalCodeNode*>(caret->File());
    const nodes::NodeKind kind = visible.front().Node()->Kind();
    // Candidates of mixed kinds, say a class and a function, are all kept, since they aren't rival
    // declarations of the same thing.
    const bool oneKind = std::all_of(visible.begin(), visible.end(),
                                     [&](const BoundNode& bound) { return bound.Node()->Kind() == kind; });
    if (oneKind && file) {
        std::vector<BoundNode> here;
        for (const BoundNode& bound : visible)
            if (IsDeclaredIn(*bound.Node(), *file))
                here.push_back(bound);
        // With three declarations of which one is in this file, that one remains; if none is here,
        // all three stay.
        if (!here.empty())
            visible = std::move(here);
    }
    if (!isNew)
        return visible;
    // Constructors go into a separate list because appending to `visible` while looping over it
    // would invalidate the iteration. Each declaration comes directly before its constructors.
    std::vector<BoundNode> withConstructors;
    for (const BoundNode& bound : visible) {
        withConstructors.push_back(bound);
        const nodes::INode& node = *bound.Node();
        if (const nodes::ITypeNode* type = node.AsType()) {
            // An interface can't be instantiated, so no constructor is looked up for it.
            if (!type->IsInterface()) {
                const std::shared_ptr<const nodes::tables::ITableType> declaration(bound.Node(), type);
                NodeResolver::ResolveConstructor(withConstructors, graph, graph->GetNodeForTableType(declaration), 1);
            }
        } else if (node.Kind() == nodes::NodeKind::Keyword) {
            AddKeywordConstructor(withConstructors, node, graph, current);
        }
    }
    return withConstructors;
}

// Resolves the name in a call such as `f(limit: 5)` to the parameter it sets: the tokens give the
// name and where the callee stands, the callee is resolved like a caret placed on it, and its
// callables are searched for that parameter. On false, `node` is null.
bool NodeUtils::TryResolveNamedArgument(const ResolveRequest& request, std::shared_ptr<const INode>& node) {
    node = nullptr;
    if (!request.File || !request.Tokens || request.Offset < 0 || request.Position < 0)
        return false;
    php::syntax::ast::NodeArena arena;
    php::codesense::parser::CodeSenseTokensFacts::NamedArgument named;
    if (!php::codesense::parser::CodeSenseTokensFacts::MaybeNamedArgument(*request.Tokens, request.Offset, true, arena,
                                                                          named) ||
        named.Name.empty() || named.SignatureIndex < 0)
        return false;
    // The callee's name, as the caret on it would find it.
    const int32_t start = (*request.Tokens)[named.SignatureIndex].Span.Start();
    // Token offsets are carried over to tree positions by the caret's own shift. With position 120
    // and offset 100 the shift is 20, so a callee at offset 85 is looked up at 105. A sum below
    // zero becomes 0, since FindNodeAt rejects negative positions.
    const int32_t shift = request.Position - request.Offset;
    const CaretInfo callee = FindNodeAt(request.File, start + shift < 0 ? 0 : start + shift, *request.Tokens, start,
                                        NamedArgumentFlags);
    const php::syntax::VariableName parameter(named.Name);
    for (const BoundNode& callable : NodeUtils::ResolveCallable(callee)) {
        const nodes::IFunctionNode* function = callable.Node()->AsFunction();
        int32_t index = -1;
        // The first callable with such a parameter wins; later ones aren't consulted.
        if (function && function->TryGetParamByName(parameter, index)) {
            node = std::make_shared<php::codesense::tables::NamedArgNode>(
                std::shared_ptr<const nodes::IFunctionNode>(callable.Node(), function), index);
            return true;
        }
    }
    return false;
}

// Tries three answers in order: a named argument, the visible declarations at the caret, then a
// callable named by an expression. The caret and the document context are outputs as well, and may
// be filled even when the returned list is empty.
std::vector<BoundNode> NodeUtils::ResolveNode(const ResolveRequest& request, CaretInfo& caret,
                                              DocumentContext& document) {
    caret = nullptr;
    if (!request.File || !request.Tokens || request.Offset < 0 || request.Position < 0)
        return {};
    // Set only after the request has been checked, so an invalid request leaves `document`
    // untouched.
    document.File = request.File;
    caret = FindNodeAt(request.File, request.Position, *request.Tokens, request.Offset, request.Flags);
    if (caret) {
        document.Naming = caret->Context().Naming;
        document.Span = caret->ElementSpan();
    }
    std::shared_ptr<const INode> named;
    // Comes before the caret's own declarations, so a parameter name in a call leads to the
    // parameter and not to something else of that name. The caret and its span stay filled in.
    if (TryResolveNamedArgument(request, named))
        return {BoundNode(std::move(named))};
    if (caret) {
        std::vector<BoundNode> visible = ResolveVisibleNodes(caret, request.Tables, request.IncludeConstructors);
        if (!visible.empty())
            return visible;
    }

    // A string or array that names a callable.
    const nodes::project::IProject* project = ProjectOf(*request.File);
    if (!project)
        return {};
    // The const is dropped only for the position lookup; this method writes nothing through the
    // reference.
    auto& root = const_cast<ast::GlobalCode&>(request.File->Root());
    ast::LangElement* element = GetNodeAtPosition(root, request.Position);
    const auto* expression = dynamic_cast<const ast::Expression*>(element);
    std::shared_ptr<const nodes::tables::ITableFunction> callable;
    // A null element gives a null `expression`, so past this test `element` can be dereferenced.
    if (!expression || !nodes::ProjectExtension::TryResolveCallable(project, expression, callable) || !callable)
        return {};
    // The caret's naming context is kept if there is one, whereas the span is replaced in any
    // case, because the answer now belongs to the whole expression.
    if (!document.Naming)
        document.Naming = &php::controlflow::NameUtils::GetNamingContext(element);
    document.Span = element->Span();
    std::vector<BoundNode> result;
    AddDeclarations(result, callable);
    return result;
}

// Looks only at the types the file itself declares; a class that is merely used there gives false.
bool NodeUtils::ContainsClass(const php::nodes::GlobalCodeNode& file, const php::syntax::QualifiedName& name) {
    for (const auto& type : file.Types())
        if (type && type->QualifiedName() == name)
            return true;
    return false;
}

} // namespace quorvale::languageserver::utils
