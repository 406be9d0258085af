#include "codesense/completion/NodeResolver.h"

#include "codesense/compose/SpecializedArgumentsCompletion.h"
#include "codesense/parser/CodeSenseTokensFacts.h"
#include "codesense/parser/NameUtils.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "codesense/tables/ExpectedArgumentNode.h"
#include "codesense/tables/FileNode.h"
#include "codesense/tables/LabelNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "codesense/tables/TemplateTypeNode.h"
#include "codesense/tables/VariableNode.h"
#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "flow/PhpMemberResolution.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/LambdaTypeRef.h"
#include "types/MergedFunction.h"
#include "types/MergedTableNode.h"
#include "types/PHPDoc.h"
#include "types/PathUtils.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/StringTypeRef.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/FrameworkInterfaces.h"
#include "types/nodes/ITypeInheritanceGraph.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace quorvale::php::codesense::completion {

namespace ast = syntax::ast;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::analysis::IRoutine;
using controlflow::analysis::helpers::PhpMemberResolution;
using controlflow::analysis::helpers::ResolvedMember;
using controlflow::typeref::TypeRefContext;
using nodes::NodeKind;
using nodes::typeref::TypeRefMask;
using parser::ICodeSenseNodeInfo;
using parser::NodeUsage;

const ResolverServices& ResolverServices::None() {
    static const ResolverServices none;
    return none;
}

namespace {

bool Has(NodeKind kind, NodeKind bits) {
    return (static_cast<int32_t>(kind) & static_cast<int32_t>(bits)) == static_cast<int32_t>(bits);
}

bool HasAny(NodeKind kind, int32_t bits) {
    return (static_cast<int32_t>(kind) & bits) != 0;
}

std::u16string_view ElementNameOf(const ICodeSenseNodeInfo& info) {
    const std::optional<std::u16string>& name = info.ElementName();
    return name ? std::u16string_view(*name) : std::u16string_view();
}

const nodes::GlobalCodeNode* FileOf(const ICodeSenseNodeInfo& info) {
    return static_cast<const nodes::GlobalCodeNode*>(info.Context().File);
}

std::shared_ptr<const IRoutine> RoutineOf(const NodeResolver::NodeInfo& info) {
    const IRoutine* routine = info->Context().Routine;
    return routine ? std::shared_ptr<const IRoutine>(info, routine) : nullptr;
}

template <class T>
const T* GlobalsOf(const nodes::tables::ITables& tables) {
    return dynamic_cast<const T*>(&tables);
}

/// The node, or each part of a merged node, that is a semantic node.
template <class T>
std::vector<std::shared_ptr<const nodes::INode>> NodesOf(const std::shared_ptr<const T>& declaration) {
    if (!declaration)
        return {};
    if (const auto* merged = dynamic_cast<const controlflow::analysis::tables::IMergedTableNode<>*>(declaration.get()))
        return merged->Nodes();
    if (const auto* node = dynamic_cast<const nodes::INode*>(declaration.get()))
        return {std::shared_ptr<const nodes::INode>(declaration, node)};
    return {};
}

void AddUnbound(std::vector<BoundNode>& list, std::vector<std::shared_ptr<const nodes::INode>> nodes) {
    for (auto& node : nodes)
        list.emplace_back(std::move(node));
}

/// The project's environment as a target platform: "PHP" without a version
/// when the tables name none, which filters nothing.
class TargetPlatform final : public nodes::environments::IPhpEnvironment {
public:
    explicit TargetPlatform(const nodes::tables::ITables& tables)
        : id_(controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(tables)) {}
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    nodes::environments::PhpEnvironmentId id_;
};

bool IsRemoved(const nodes::INode& node, const nodes::environments::IPhpEnvironment& target) {
    const nodes::INodePlatform* platform = node.AsPlatform();
    std::u16string version, message;
    return platform && platform->CheckTargetPlatform(target, version, message) == nodes::INodePlatform::Removed;
}

std::u16string FileNameOf(const nodes::INode& node) {
    if (const nodes::INodeWithSpan* withSpan = node.AsNodeWithSpan())
        if (std::shared_ptr<const nodes::INodeSpan> span = withSpan->NodeSpan())
            return std::u16string(span->FileName().View());
    return {};
}

/// The node keeps the graph (and what its class nodes' contexts read) alive.
std::shared_ptr<const nodes::typeref::ICallSiteContext> AsCallSite(ClassRefNode* node,
                                                                   const std::shared_ptr<const void>& owner) {
    if (!node)
        return nullptr;
    return std::shared_ptr<const nodes::typeref::ICallSiteContext>(owner, node);
}

/// The first label statement of a routine's body with the name.
class LabelFinder final : public syntax::TreeVisitor {
public:
    explicit LabelFinder(std::u16string_view name) : name_(name) {}
    const ast::LabelStmt* Found = nullptr;
    void VisitLabelStmt(ast::LabelStmt& x) override {
        if (!Found && x.Name() == name_)
            Found = &x;
    }

private:
    std::u16string_view name_;
};

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && parser::NameUtils::ToLowerAscii(a) == parser::NameUtils::ToLowerAscii(b);
}

bool IsTraitDecl(const ast::TypeDecl* type) {
    return type && (static_cast<int32_t>(type->MemberAttributes()) &
                    static_cast<int32_t>(syntax::PhpMemberAttributes::Trait)) != 0;
}

/// What the bound class nodes and their call sites read: the graph and the
/// analysis whose type context bound arguments index.
struct Keep {
    NodeResolver::Graph GraphOwner;
    std::shared_ptr<const void> Analysis;
};

/// The declaration of the class the caret's code lies in, or null.
const nodes::tables::ITableType* CurrentType(const NodeResolver::NodeInfo& info, ClassRefGraph& graph,
                                             std::shared_ptr<const nodes::tables::ITableType>& holder) {
    if (const IRoutine* routine = info->Context().Routine)
        if (const nodes::tables::ITableType* type = PhpMemberResolution::EnclosingType(*routine, graph))
            return type;
    if (const ast::TypeDecl* decl = info->Context().TypeDecl) {
        holder = graph.Tables().GetClass(decl->QualifiedName());
        return holder.get();
    }
    return nullptr;
}

bool IsVisibleMember(const nodes::INode& node, const nodes::tables::ITableType* currentType, ClassRefGraph& graph) {
    const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&node);
    if (!member || !member->MemberOf())
        return true;
    return controlflow::typeref::helpers::TypeHelpers::IsVisible(*member, member->MemberOf()->QualifiedName(),
                                                                 currentType, nullptr, graph);
}

/// `text` with "." and ".." segments applied; the last segment is kept as
/// written (it may be empty: a folder being completed).
std::u16string NormalizePath(std::u16string_view text) {
    const bool absolute = !text.empty() && text.front() == u'/';
    std::vector<std::u16string_view> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t slash = text.find(u'/', at);
        const bool last = slash == std::u16string_view::npos;
        const std::u16string_view part = text.substr(at, last ? std::u16string_view::npos : slash - at);
        if (part == u"..") {
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            if (last)
                parts.push_back(std::u16string_view());
        } else if (part == u"." || (part.empty() && !last)) {
            if (last)
                parts.push_back(std::u16string_view());
        } else {
            parts.push_back(part);
        }
        if (last)
            break;
        at = slash + 1;
    }
    std::u16string result = absolute ? u"/" : u"";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += u'/';
        result += parts[i];
    }
    return result;
}

std::u16string CombinePath(std::u16string_view base, std::u16string_view relative) {
    if (!relative.empty() && relative.front() == u'/')
        return NormalizePath(relative);
    std::u16string combined(base);
    if (!combined.empty() && combined.back() != u'/')
        combined += u'/';
    combined += relative;
    return NormalizePath(combined);
}

std::u16string FolderOfFile(std::u16string_view file) {
    const std::u16string path = controlflow::PathUtils::TrimFileScheme(file);
    if (path.find_first_of(u"/\\") == std::u16string::npos)
        return u".";
    const std::u16string_view folder = controlflow::PathUtils::GetDirectoryName(path);
    // "/a.php" lies in the root, whose name the directory name leaves empty.
    return folder.empty() ? std::u16string(path.substr(0, 1)) : std::u16string(folder);
}

/// Each method named `name` of the type (the parts of a merged one).
void AddMethodsNamed(std::vector<std::shared_ptr<const nodes::INode>>& list,
                     const std::shared_ptr<const nodes::tables::ITableType>& type, std::u16string_view name) {
    if (!type)
        return;
    for (auto& node : NodesOf(type->GetMethod(syntax::Name(name))))
        list.push_back(std::move(node));
}

/// A tag written with a class name (`@Route`) stands for its annotation
/// class: a class whose doc comment carries `@Annotation`.
void AddAnnotationClasses(std::vector<std::shared_ptr<const nodes::INode>>& list, const nodes::tables::ITables& tables,
                          std::u16string_view written, const syntax::NamingContext* naming) {
    while (!written.empty() && written.front() == u'@')
        written.remove_prefix(1);
    while (!written.empty() && written.back() == u'@')
        written.remove_suffix(1);
    if (written.empty())
        return;
    const syntax::QualifiedName name =
        parser::QualifiedNameExtension::Translate(syntax::QualifiedName::Parse(written, false), naming, false);
    for (auto& node : NodesOf(tables.GetClass(name))) {
        const nodes::ITypeNode* type = node->AsType();
        const nodes::INodeWithDocBlock* documented = node->AsNodeWithDocBlock();
        if (!type || !type->IsClass() || type->IsAnonymous() || !documented || !documented->DocBlock())
            continue;
        for (const auto* entry = documented->DocBlock()->GetEntries(); entry; entry = entry->Next())
            if (dynamic_cast<const doccomments::AnnotationTag*>(entry)) {
                list.push_back(std::move(node));
                break;
            }
    }
}

/// The first argument of a call to `function` read as a path of the kind
/// named after the function, when the frameworks give that kind folders.
void AddArgumentPath(std::vector<std::shared_ptr<const nodes::INode>>& list, const nodes::GlobalCodeNode& file,
                     parser::TokensBuffer& tokens, int32_t openIndex, int32_t offset, bool completion,
                     const syntax::QualifiedName& function, const ResolverServices& services) {
    int32_t index = openIndex + 1;
    while (parser::Parser::ReadToken(tokens, index).Category == syntax::TokenCategory::WhiteSpace)
        ++index;
    const syntax::Span string = parser::Parser::ReadToken(tokens, index).Span;
    if (!string.IsValid() || offset <= string.Start() || offset > string.End())
        return;
    std::u16string storage;
    const std::u16string_view text = tokens.SnapshotText(storage);
    std::shared_ptr<const ICodeSenseNodeInfo> path = parser::ParserFactory::TryMatchFilePath(
        file, tokens, text, index, offset, completion ? parser::RecognitionFlags::Completion : 1,
        u"~" + function.ToString());
    if (!path)
        return;
    if (completion) {
        for (auto& node : NodeResolver::CompletePathNodes(path, services))
            list.push_back(std::move(node));
    } else {
        for (BoundNode& node : NodeResolver::ResolvePathNode(path, services))
            list.push_back(node.Node());
    }
}

template <class T>
const T* PropertyOf(const ast::Expression& value) {
    return static_cast<const T*>(value.GetProperty(std::type_index(typeid(T))));
}

} // namespace

void NodeResolver::AddToList(std::vector<BoundNode>& list,
                             const std::vector<std::shared_ptr<const nodes::INode>>& member,
                             ClassRefNode* declaringNode, ClassRefNode* typeNode,
                             const std::shared_ptr<const void>& owner) {
    if (member.empty())
        return;
    std::shared_ptr<const nodes::typeref::ICallSiteContext> declaring = AsCallSite(declaringNode, owner);
    std::shared_ptr<const nodes::typeref::ICallSiteContext> context =
        declaring ? nodes::typeref::CallSiteContextExtensions::With(declaring, AsCallSite(typeNode, owner), nullptr)
                  : AsCallSite(typeNode, owner);
    for (const auto& node : member)
        if (node)
            list.emplace_back(node, context);
}

// --- Members --------------------------------------------------------------

ClassRefNode* NodeResolver::TryResolveClassNameFast(ClassRefGraph& graph, const ICodeSenseNodeInfo& nodeInfo) {
    const ast::TypeDecl* type = nodeInfo.Context().TypeDecl;
    const auto* expression = dynamic_cast<const ast::Expression*>(nodeInfo.IsMemberOf());
    if (!IsTraitDecl(type) || !parser::AstUtils::IsThisVariable(expression))
        return nullptr;
    return &graph[type->QualifiedName()];
}

std::vector<ClassRefNode*> NodeResolver::GuessTraitParentType(ClassRefGraph& graph,
                                                              const nodes::tables::ITableType& trait,
                                                              TypeRefContext& context) {
    std::vector<ClassRefNode*> result;
    const TypeRefMask mask = controlflow::typeref::TypeRefContextExtensions::ResolveTraitParentTypeMask(context, trait);
    if (mask.IsMixed()) {
        // No declared parent: the parents of the classes that use the trait.
        std::unordered_set<ClassRefNode*> seen;
        auto addParentsOf = [&](const nodes::tables::TableTypeList& users) {
            for (const auto& user : users) {
                if (!user || !user->BaseClassName().HasValue())
                    continue;
                ClassRefNode* parent = &graph[user->BaseClassName().QualifiedName()];
                if (seen.insert(parent).second)
                    result.push_back(parent);
            }
        };
        addParentsOf(graph.SubTypes().GetSubTypes(trait.QualifiedName()));
        addParentsOf(graph.SubTypes().GetTraitUsers(trait.QualifiedName()));
        return result;
    }
    for (const auto& typeRef : context.GetTypes(mask)) {
        if (!typeRef.IsObject() || typeRef.IsLambda() || typeRef.IsPrimitive())
            continue;
        result.push_back(&graph[typeRef.QualifiedName()].Bind(graph, context, typeRef.TypeArguments()));
    }
    return result;
}

NodeResolver::ExpressionType NodeResolver::ResolveExpressionType(const Tables& tables, const NodeInfo& nodeInfo,
                                                                 const ast::Expression& expression, int32_t flag) {
    ExpressionType result;
    std::shared_ptr<const IRoutine> routine = RoutineOf(nodeInfo);
    auto at = std::make_shared<controlflow::analysis::State::StateAt>();
    if (routine) {
        try {
            *at = controlflow::analysis::State::AnalyseStateAt(&expression, nodeInfo->Context().Position, routine,
                                                               tables, flag);
        } catch (const InvalidOperationException&) {
            // A routine without a block to stop in: nothing is known there.
        }
    }
    if (!at->Analysis || !at->Analysis->Table) {
        result.Context = std::make_shared<TypeRefContext>();
        return result;
    }
    TypeRefContext& context = at->Analysis->Table->Context();
    result.Context = std::shared_ptr<TypeRefContext>(at, &context);
    TypeRefMask mask;
    if (!at->State || !at->State->TryGetExpressionType(
                          controlflow::analysis::ExpressionAnalysisVisitor::ExpressionKey(&expression), mask))
        mask = TypeRefMask(expression.TypeRefMask());
    if (!mask.HasTypeBits())
        mask = TypeRefMask::Mixed();
    result.Mask = mask.IsMixed() ? mask : (mask | context.TypeArgumentsConstraints(mask, false));
    return result;
}

NodeResolver::MemberOfTypes NodeResolver::GetIsMemberOf(const Graph& graph, const Tables& tables,
                                                        const NodeInfo& nodeInfo, int32_t flag) {
    if (!nodeInfo || !Has(nodeInfo->NodeKind(), NodeKind::IsTypeMember))
        throw ArgumentException("nodeInfo", "The node info names no type member.");
    MemberOfTypes result;
    const parser::CodeSenseContext& context = nodeInfo->Context();
    const auto* expression = dynamic_cast<const ast::Expression*>(nodeInfo->IsMemberOf());
    const std::vector<syntax::QualifiedName> typeNames = nodeInfo->TypeNames();
    if (!expression || !typeNames.empty()) {
        for (syntax::QualifiedName name : typeNames) {
            if (name.IsSimpleName() && !name.IsFullyQualifiedName()) {
                name = parser::QualifiedNameExtension::Translate(name, context.Naming, false);
                name = parser::NameUtils::TranslateReserved(name, context.TypeDecl);
            }
            if (name.IsSimpleName() && controlflow::PHPDoc::IsReservedTypeName(name)) {
                // No enclosing type could say what the name stands for.
                if (name.Name() == std::u16string_view(u"parent") && IsTraitDecl(context.TypeDecl)) {
                    if (auto trait = tables->GetClass(context.TypeDecl->QualifiedName())) {
                        auto fresh = std::make_shared<TypeRefContext>();
                        for (ClassRefNode* node : GuessTraitParentType(*graph, *trait, *fresh))
                            result.ClassNodes.push_back(node);
                        result.Owner = fresh;
                    }
                }
                continue;
            }
            result.ClassNodes.push_back(&(*graph)[name]);
        }
        return result;
    }

    if (ClassRefNode* fast = TryResolveClassNameFast(*graph, *nodeInfo)) {
        result.ClassNodes.push_back(fast);
        return result;
    }
    ExpressionType type = ResolveExpressionType(tables, nodeInfo, *expression, flag);
    result.Owner = type.Context;
    TypeRefContext& types = *type.Context;
    auto classNodesOf = [&](TypeRefMask mask) {
        for (const auto& typeRef : types.GetTypes(types.GetObjectsFromMask(mask))) {
            if (typeRef.IsPrimitive() || typeRef.IsLambda() || typeRef.IsTemplate())
                continue;
            result.ClassNodes.push_back(
                &(*graph)[typeRef.QualifiedName()].Bind(*graph, types, typeRef.TypeArguments()));
        }
    };
    classNodesOf(type.Mask);
    if (result.ClassNodes.empty()) {
        TypeRefMask named;
        for (const auto& typeRef : types.GetTypes(type.Mask))
            if (const auto* string = typeRef.As<controlflow::typeref::StringTypeRef>())
                if (!string->ClassMask().IsMixed())
                    named = named | string->ClassMask();
        if (named.HasTypeBits())
            classNodesOf(named);
    }
    for (const auto& typeRef : types.GetTypes(type.Mask)) {
        if (!typeRef.IsPrimitive())
            continue;
        if (const auto* shape = typeRef.As<controlflow::typeref::StructuredObjectTypeRef>()) {
            result.StructuredObjects.push_back({type.Context, shape});
            continue;
        }
        if (typeRef.IsArray() || typeRef.IsStringKind())
            continue;
        ClassRefNode& node = (*graph)[typeRef.QualifiedName()];
        if (node.Declaration())
            result.ClassNodes.push_back(&node);
    }
    return result;
}

namespace {

/// Appends the members of one class node the name at the caret stands for,
/// split by whether the caret's code sees them.
void ResolveMemberNodes(const nodes::tables::IDynamicTables* dynamicTables, ClassRefNode& classNode,
                        const NodeResolver::NodeInfo& info, ClassRefGraph& graph,
                        const std::shared_ptr<const void>& owner, const nodes::tables::ITableType* currentType,
                        const nodes::tables::ISummaryTables* summaries, std::vector<BoundNode>& visible,
                        std::vector<BoundNode>& hidden) {
    const std::u16string_view name = ElementNameOf(*info);
    const NodeKind kind = info->NodeKind();
    auto add = [&](const std::vector<std::shared_ptr<const nodes::INode>>& nodes, ClassRefNode* declaring) {
        for (const auto& node : nodes)
            NodeResolver::AddToList(IsVisibleMember(*node, currentType, graph) ? visible : hidden, {node}, declaring,
                                    &classNode, owner);
    };
    if (Has(kind, NodeKind::Field)) {
        const syntax::VariableName property(name);
        if (auto found = ClassRefNode::ResolveField(property, graph, &classNode)) {
            add(NodesOf(found.Member), found.Node);
        } else if (dynamicTables) {
            ClassRefGraph::BaseTypesEnumerator walk(graph, classNode);
            for (ClassRefNode* at = walk.Current(); at; at = walk.MoveNext() ? walk.Current() : nullptr) {
                if (auto dynamic = dynamicTables->GetDynamicProperty({at->QualifiedName(), property})) {
                    add(NodesOf(dynamic), at);
                    break;
                }
            }
        }
    }
    if (Has(kind, NodeKind::ClassConstant)) {
        if (EqualsIgnoringCase(name, u"class")) {
            visible.emplace_back(
                std::make_shared<tables::PseudoClassConstNode>(summaries, 0, classNode.QualifiedName()));
        } else if (auto found = classNode.GetConstant(name, graph).ToMemberValue<nodes::tables::ITableConstant>()) {
            NodeResolver::AddToList(visible, NodesOf(found.Member), found.Node, &classNode, owner);
        }
    }
    if (Has(kind, NodeKind::Method)) {
        const syntax::Name method(name);
        if (const IRoutine* routine = info->Context().Routine) {
            TypeRefContext fresh;
            std::vector<ResolvedMember<nodes::tables::ITableFunction>> found;
            PhpMemberResolution::ResolveMember<nodes::tables::ITableFunction>(
                *routine, graph, fresh, found, classNode.GetTypeRefMask(fresh), nullptr,
                [&method](const nodes::tables::ITableType& type) { return type.GetMethod(method); }, u"");
            for (const auto& member : found)
                add(NodesOf(member.Member), member.DeclaringClass);
        } else if (auto found =
                       classNode.GetMethod(method, false, graph).ToMemberValue<nodes::tables::ITableFunction>()) {
            add(NodesOf(found.Member), found.Node);
        }
    }
}

std::vector<BoundNode> ResolveLocalNodes(const NodeResolver::Tables& tables, const NodeResolver::NodeInfo& info,
                                         const ResolverServices& services) {
    std::vector<std::shared_ptr<const nodes::INode>> list;
    const parser::CodeSenseContext& context = info->Context();
    const std::u16string_view elementName = ElementNameOf(*info);
    const bool fullyQualified = !elementName.empty() && elementName.front() == u'\\';
    const syntax::QualifiedName name = syntax::QualifiedName::Parse(elementName, fullyQualified);
    const NodeKind kind = info->NodeKind();
    const NodeUsage usage = info->Usage();
    const auto* globals = GlobalsOf<nodes::IGlobalNodesCollection>(*tables);
    const auto* summaries = GlobalsOf<nodes::tables::ISummaryTables>(*tables);
    const nodes::GlobalCodeNode* file = FileOf(*info);

    if (Has(kind, NodeKind::Function)) {
        const syntax::TranslatedQualifiedName translated =
            parser::QualifiedNameExtension::TranslateFunctionName(name, info->ElementSpan(), context.Naming);
        bool found = false;
        std::shared_ptr<const nodes::tables::ITableFunction> function =
            PhpMemberResolution::GetFunction(*tables, nullptr, translated, found);
        std::vector<std::shared_ptr<const nodes::INode>> parts = NodesOf(function);
        if (parts.size() > 1) {
            // The caret's own file decides; else every declaration the
            // project's PHP version still has.
            const std::u16string own = file ? std::u16string(file->FileName().View()) : std::u16string();
            auto mine = std::find_if(parts.begin(), parts.end(),
                                     [&](const auto& part) { return !own.empty() && FileNameOf(*part) == own; });
            if (mine != parts.end()) {
                list.push_back(*mine);
            } else {
                const TargetPlatform target(*tables);
                for (auto& part : parts)
                    if (!IsRemoved(*part, target))
                        list.push_back(std::move(part));
            }
        } else {
            list.insert(list.end(), parts.begin(), parts.end());
        }
    }

    if (Has(kind, NodeKind::Type)) {
        const std::u16string_view simple = name.IsSimpleName() ? name.Name().View() : std::u16string_view();
        const bool isSelf = EqualsIgnoringCase(simple, u"self"), isStatic = EqualsIgnoringCase(simple, u"static"),
                   isParent = EqualsIgnoringCase(simple, u"parent");
        if (isSelf || isStatic || isParent) {
            if (globals && context.TypeDecl) {
                std::shared_ptr<const nodes::INode> node =
                    isSelf     ? globals->GetSelfNode(context.TypeDecl)
                    : isStatic ? globals->GetStaticNode(context.TypeDecl)
                               : (context.TypeDecl->BaseClass() ? globals->GetParentNode(context.TypeDecl) : nullptr);
                if (node)
                    list.push_back(std::move(node));
            }
        } else if (!simple.empty() && !fullyQualified && controlflow::PHPDoc::IsKnownType(simple)) {
            const std::size_t before = list.size();
            if (globals)
                for (const auto& keyword : globals->Keywords())
                    if (keyword && keyword->Name().View() == simple)
                        list.push_back(keyword);
            if (list.size() == before && simple == u"null")
                for (auto& node : NodesOf(tables->GetConstant(syntax::QualifiedName(syntax::Name(u"null")))))
                    list.push_back(std::move(node));
        } else {
            std::shared_ptr<const nodes::INode> templateNode;
            if (usage == NodeUsage::PhpDoc)
                templateNode = NodeResolver::TryGetTemplateTypeName(info);
            if (templateNode) {
                list.push_back(std::move(templateNode));
            } else {
                syntax::QualifiedName className = name;
                if (usage == NodeUsage::Use && !context.IsInTypeDeclaration()) {
                    className = name.WithFullyQualified(true);
                } else {
                    className = parser::QualifiedNameExtension::Translate(name, context.Naming, false);
                    className = parser::NameUtils::TranslateReserved(className, context.TypeDecl);
                }
                for (auto& node : NodesOf(tables->GetClass(className)))
                    list.push_back(std::move(node));
            }
        }
    }

    if (Has(kind, NodeKind::Constant)) {
        if (const auto pseudo = parser::ParserFactory::IsPseudoConstant(name)) {
            list.push_back(
                std::make_shared<tables::PseudoConstNode>(summaries, *pseudo, tables::CaretContext{context, info}));
        } else {
            const syntax::TranslatedQualifiedName translated =
                parser::QualifiedNameExtension::TranslateConstName(name, info->ElementSpan(), context.Naming);
            std::shared_ptr<const nodes::tables::ITableConstant> constant =
                tables->GetConstant(translated.Name().QualifiedName());
            if (!constant && name.IsSimpleName() && !fullyQualified && context.Naming &&
                context.Naming->CurrentNamespace())
                constant = tables->GetConstant(syntax::QualifiedName(name.Name()));
            for (auto& node : NodesOf(constant))
                list.push_back(std::move(node));
        }
    }

    if (name.IsSimpleName() && !fullyQualified) {
        if (Has(kind, NodeKind::Keyword)) {
            const std::size_t before = list.size();
            if (globals) {
                const auto keywords = usage == NodeUsage::PhpDoc ? globals->PHPDocKeywords() : globals->Keywords();
                for (const auto& keyword : keywords)
                    if (keyword && EqualsIgnoringCase(keyword->Name().View(), elementName))
                        list.push_back(keyword);
            }
            if (list.size() == before)
                AddAnnotationClasses(list, *tables, elementName, context.Naming);
        }
        const std::shared_ptr<const IRoutine> routine = RoutineOf(info);
        if (Has(kind, NodeKind::Label) && routine && routine->Body()) {
            LabelFinder finder(elementName);
            const_cast<ast::LangElement*>(routine->Body())->VisitMe(finder);
            if (finder.Found)
                list.push_back(std::make_shared<tables::LabelNode>(finder.Found, info));
        }
        if (HasAny(kind, static_cast<int32_t>(NodeKind::Variable))) {
            if (elementName == u"this" && routine && routine->TypeCtx())
                list.push_back(
                    std::make_shared<tables::ThisVariableNode>(routine, context.Position, tables, summaries));
            else
                list.push_back(std::make_shared<tables::VariableNode>(
                    tables, routine, context.Position, text::SharedString::Make(elementName), summaries));
        }
    }

    if (usage == NodeUsage::StringLiteral) {
        ast::NodeArena arena;
        const ast::StringLiteral* literal = ast::StringLiteral::Create(arena, syntax::Span::Invalid(), elementName);
        bool hasConstantUse = false;
        NodeResolver::CollectExpectedNodes(
            list, tables, info, hasConstantUse, false,
            [literal](const ast::Expression& value) {
                return syntax::comparison::SemanticComparer::Default().Equals(literal, &value);
            },
            services);
    }

    std::vector<BoundNode> result;
    AddUnbound(result, std::move(list));
    return result;
}

} // namespace

std::vector<BoundNode> NodeResolver::ResolveNodes(const Tables& tables, const NodeInfo& nodeInfo, bool unalias,
                                                  const ResolverServices& services) {
    if (!tables)
        throw ArgumentNullException("tables");
    if (!nodeInfo)
        throw ArgumentNullException("nodeInfo");
    const std::u16string_view name = ElementNameOf(*nodeInfo);
    if (name.empty())
        return {};
    const NodeKind kind = nodeInfo->NodeKind();
    if (Has(kind, NodeKind::Path))
        return ResolvePathNode(nodeInfo, services);
    if (!Has(kind, NodeKind::IsTypeMember))
        return ResolveLocalNodes(tables, nodeInfo, services);

    if (nodeInfo->Usage() == NodeUsage::TraitAdaptation) {
        std::vector<BoundNode> result;
        const parser::CodeSenseContext& context = nodeInfo->Context();
        if (const auto* use = dynamic_cast<const ast::TraitsUse*>(
                syntax::query::QueryExtensions::TypeMemberAtPosition(context.TypeDecl, context.Position)))
            AddUnbound(result, TraitAdaptationNames(*use, tables, *nodeInfo));
        return result;
    }

    const Graph graph = ClassRefGraph::Get(tables);
    MemberOfTypes types = GetIsMemberOf(graph, tables, nodeInfo, 0);
    auto keep = std::make_shared<Keep>(Keep{graph, types.Owner});
    std::shared_ptr<const nodes::tables::ITableType> holder;
    const nodes::tables::ITableType* currentType = CurrentType(nodeInfo, *graph, holder);
    const auto* summaries = GlobalsOf<nodes::tables::ISummaryTables>(*tables);
    // Visibility never hides everything: with nothing visible, the others.
    std::vector<BoundNode> visible, hidden;
    for (ClassRefNode* classNode : types.ClassNodes)
        if (classNode && classNode->Declaration())
            ResolveMemberNodes(tables->AsDynamicTables(), *classNode, nodeInfo, *graph, keep, currentType, summaries,
                               visible, hidden);
    BoundNodeSet set;
    for (BoundNode& node : visible.empty() ? hidden : visible)
        set.Add(unalias ? node.Unalias() : std::move(node));
    if (Has(kind, NodeKind::Field)) {
        for (const StructuredObjectNode& shape : types.StructuredObjects)
            for (const auto& item : shape.Type->Items())
                if (item.Key == name)
                    set.Add(BoundNode(std::make_shared<tables::DynamicInstanceFieldNode>(shape.Context, item.Value,
                                                                                         syntax::Name(name))));
    }
    return set.Take();
}

std::vector<std::shared_ptr<const nodes::INode>>
NodeResolver::TraitAdaptationNames(const ast::TraitsUse& traitsUse, const Tables& tables,
                                   const ICodeSenseNodeInfo& nodeInfo) {
    std::vector<std::shared_ptr<const nodes::INode>> list;
    const std::u16string_view name = ElementNameOf(nodeInfo);
    const NodeKind kind = nodeInfo.NodeKind();
    const std::vector<syntax::QualifiedName> typeNames = nodeInfo.TypeNames();
    if (typeNames.empty()) {
        std::vector<syntax::QualifiedName> traits;
        for (const ast::TypeRef* trait : traitsUse.TraitsList())
            if (trait)
                if (std::optional<syntax::QualifiedName> traitName = trait->QualifiedName())
                    traits.push_back(std::move(*traitName));
        for (const syntax::QualifiedName& traitName : traits) {
            std::shared_ptr<const nodes::tables::ITableType> trait = tables->GetClass(traitName);
            if (!trait)
                continue;
            if (traits.size() == 1 && Has(kind, NodeKind::Method))
                AddMethodsNamed(list, trait, name);
            if (Has(kind, NodeKind::Type)) {
                const syntax::QualifiedName written = parser::QualifiedNameExtension::Translate(
                    syntax::QualifiedName::Parse(name, false), nodeInfo.Context().Naming, false);
                if (written.WithFullyQualified(true) == trait->QualifiedName().WithFullyQualified(true))
                    for (auto& node : NodesOf(trait))
                        list.push_back(std::move(node));
            }
        }
    } else if (Has(kind, NodeKind::Method)) {
        for (const syntax::QualifiedName& typeName : typeNames)
            AddMethodsNamed(list, tables->GetClass(typeName), name);
    }
    return list;
}

// --- Calls ----------------------------------------------------------------

bool NodeResolver::ResolveConstructor(std::vector<BoundNode>& list, const Graph& graph, ClassRefNode& classNode,
                                      int32_t kind) {
    if (!classNode.Declaration() || classNode.IsInterface())
        return false;
    const std::size_t before = list.size();
    auto addOwn = [&](ClassRefNode& node) {
        if (auto constructor = node.ResolveConstructor(*graph))
            AddToList(list, NodesOf(constructor.Member), constructor.Node, &node, graph);
    };
    if (kind == 0) {
        if (ClassRefNode* base = classNode.BaseClass())
            addOwn(*base);
    } else {
        if (kind == 2)
            for (const auto& subType : graph->SubTypes().GetSubTypes(classNode.QualifiedName()))
                if (subType)
                    addOwn(graph->GetNodeForTableType(subType));
        addOwn(classNode);
    }
    return list.size() > before;
}

std::vector<BoundNode> NodeResolver::ResolveCallable(const Tables& tables, const NodeInfo& nodeInfo,
                                                     const ResolverServices& services) {
    std::vector<BoundNode> visible, hidden;
    const std::vector<BoundNode> found = ResolveNodes(tables, nodeInfo, false, services);
    if (found.empty())
        return visible;
    const Graph graph = ClassRefGraph::Get(tables);
    std::shared_ptr<const nodes::tables::ITableType> holder;
    const nodes::tables::ITableType* currentType = CurrentType(nodeInfo, *graph, holder);
    const bool isNew = (static_cast<int32_t>(nodeInfo->Usage()) & static_cast<int32_t>(NodeUsage::New)) != 0;
    for (const BoundNode& bound : found) {
        const nodes::INode& node = *bound.Node();
        if (node.AsFunction()) {
            (IsVisibleMember(node, currentType, *graph) ? visible : hidden).push_back(bound);
        } else if (const nodes::ITypeNode* type = node.AsType()) {
            if (isNew && !type->IsInterface()) {
                const std::shared_ptr<const nodes::tables::ITableType> declaration(bound.Node(), type);
                ClassRefNode& classNode = graph->GetNodeForTableType(declaration);
                if (auto constructor = classNode.ResolveConstructor(*graph))
                    AddToList(visible, NodesOf(constructor.Member), constructor.Node, &classNode, graph);
            }
        } else if (const nodes::IVariableNode* variable = node.AsVariable()) {
            auto context = std::make_shared<TypeRefContext>();
            const TypeRefMask mask = variable->GetExpectedType(*context, nullptr, 0);
            auto keep = std::make_shared<Keep>(Keep{graph, context});
            for (const auto& typeRef : context->GetTypes(context->GetObjectsFromMask(mask))) {
                if (typeRef.IsLambda()) {
                    // The closure's masks live in `context`: the node keeps it alive.
                    if (const auto* closure = dynamic_cast<const nodes::INode*>(&typeRef)) {
                        auto owner = std::make_shared<std::pair<std::shared_ptr<const void>, std::shared_ptr<Keep>>>(
                            typeRef.shared_from_this(), keep);
                        visible.emplace_back(std::shared_ptr<const nodes::INode>(owner, closure));
                    }
                    continue;
                }
                if (typeRef.IsPrimitive() || typeRef.IsTemplate())
                    continue;
                ClassRefNode& classNode =
                    (*graph)[typeRef.QualifiedName()].Bind(*graph, *context, typeRef.TypeArguments());
                if (auto invoke = classNode.GetMethod(syntax::Name(u"__invoke"), false, *graph)
                                      .ToMemberValue<nodes::tables::ITableFunction>())
                    AddToList(visible, NodesOf(invoke.Member), invoke.Node, &classNode, keep);
            }
        }
    }
    return visible.empty() ? hidden : visible;
}

// --- Templates and scopes ---------------------------------------------------

const ast::LangElement* NodeResolver::FindScopeBelow(std::span<const ast::LangElement* const> elements,
                                                     int32_t position) {
    const ast::LangElement* next = nullptr;
    for (const ast::LangElement* element : elements) {
        if (element && element->Span().IsValid() && element->Span().End() >= position) {
            next = element;
            break;
        }
    }
    if (!next)
        return nullptr;
    const syntax::Span span = next->Span();
    if (!(span.Start() <= position && position < span.End()))
        return next;
    std::vector<const ast::LangElement*> inner;
    if (const auto* ns = dynamic_cast<const ast::NamespaceDecl*>(next)) {
        if (ns->Body())
            for (const ast::Statement* statement : ns->Body()->Statements())
                inner.push_back(statement);
    } else if (const auto* type = dynamic_cast<const ast::TypeDecl*>(next)) {
        for (const ast::TypeMemberDecl* member : type->Members())
            inner.push_back(member);
    }
    // A member below the caret (its doc comment holds the caret) counts too.
    const ast::LangElement* deeper = inner.empty() ? nullptr : FindScopeBelow(inner, position);
    return deeper ? deeper : next;
}

std::shared_ptr<const nodes::INode> NodeResolver::TryGetTemplateTypeName(const NodeInfo& nodeInfo) {
    const nodes::GlobalCodeNode* file = FileOf(*nodeInfo);
    if (!file)
        return nullptr;
    std::vector<const ast::LangElement*> statements;
    for (const ast::Statement* statement : file->Root().Statements())
        statements.push_back(statement);
    const ast::LangElement* scope = FindScopeBelow(statements, nodeInfo->Context().Position);
    if (!scope)
        return nullptr;
    const std::u16string_view name = ElementNameOf(*nodeInfo);
    controlflow::typeref::TemplateTypeHelpers::TemplateTypesEnumerator walk(scope);
    while (walk.MoveNext()) {
        const auto& entry = walk.Current();
        const auto* tag = dynamic_cast<const doccomments::TemplateTag*>(entry.Tag);
        if (tag && tag->IdentifierName().View() == name)
            return std::make_shared<tables::TemplateTypeNode>(tag, entry.Owner);
    }
    return nullptr;
}

// --- Paths ----------------------------------------------------------------

bool NodeResolver::CollectPossibleBasePaths(const ICodeSenseNodeInfo& nodeInfo, const ResolverServices& services,
                                            std::vector<std::u16string>& baseFolders, std::u16string& relativePath) {
    const std::u16string_view path = ElementNameOf(nodeInfo);
    if (!Has(nodeInfo.NodeKind(), NodeKind::Path) || path.empty())
        return false;
    const nodes::GlobalCodeNode* file = FileOf(nodeInfo);
    const std::u16string fileName = file ? std::u16string(file->FileName().View()) : std::u16string();
    std::vector<std::u16string> found;
    if (path.front() != u'~') {
        found.push_back(FolderOfFile(fileName));
        relativePath = std::u16string(path);
    } else {
        // "~kind/rest": the frameworks know the folders of the kind.
        const std::size_t slash = path.find(u'/');
        if (slash == std::u16string_view::npos)
            return false;
        const std::u16string_view rest = path.substr(slash + 1);
        if (rest.find(u"://") != std::u16string_view::npos)
            return false;
        if (services.ExpectedArguments)
            services.ExpectedArguments->CollectBasePaths(fileName, found, path.substr(1, slash - 1));
        relativePath = std::u16string(rest);
    }
    if (relativePath.empty())
        relativePath = u"./";
    for (std::u16string& folder : found)
        if (std::find(baseFolders.begin(), baseFolders.end(), folder) == baseFolders.end())
            baseFolders.push_back(std::move(folder));
    return !baseFolders.empty();
}

std::vector<BoundNode> NodeResolver::ResolvePathNode(const NodeInfo& nodeInfo, const ResolverServices& services) {
    std::vector<std::u16string> bases;
    std::u16string relative;
    std::vector<BoundNode> result;
    if (!CollectPossibleBasePaths(*nodeInfo, services, bases, relative))
        return result;
    std::vector<std::u16string> candidates;
    for (const std::u16string& base : bases) {
        std::u16string candidate = CombinePath(base, relative);
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(std::move(candidate));
    }
    const IPathFileSystem& files = services.FileSystem();
    std::vector<const std::u16string*> existing;
    for (const std::u16string& candidate : candidates)
        if (files.FileExists(candidate))
            existing.push_back(&candidate);
    auto add = [&](const std::u16string& path) {
        result.emplace_back(std::make_shared<tables::FileNode>(text::SharedString::Make(path), nodeInfo->NameSpan()));
    };
    if (existing.size() == 1)
        add(*existing.front());
    else
        for (const std::u16string& candidate : candidates)
            add(candidate);
    return result;
}

std::vector<std::shared_ptr<const nodes::INode>> NodeResolver::CompletePathNodes(const NodeInfo& nodeInfo,
                                                                                 const ResolverServices& services) {
    std::vector<std::shared_ptr<const nodes::INode>> result;
    if (nodeInfo->Usage() != NodeUsage::FilePath)
        return result;
    std::vector<std::u16string> bases;
    std::u16string relative;
    if (!CollectPossibleBasePaths(*nodeInfo, services, bases, relative))
        return result;
    for (const std::u16string& base : bases) {
        const std::u16string combined = CombinePath(base, relative);
        const std::size_t slash = combined.find_last_of(u'/');
        if (slash == std::u16string::npos)
            continue;
        const std::u16string parent = slash == 0 ? std::u16string(u"/") : combined.substr(0, slash);
        result.push_back(std::make_shared<tables::FileNode>(text::SharedString::Make(u".."), nodeInfo->ElementSpan()));
        // Names only, and a bounded number of them: this runs at each
        // keystroke, and a string may name any folder (a huge one, /proc, a
        // slow mount).
        std::vector<std::u16string> names;
        bool more = false;
        services.FileSystem().ListNames(parent, MaxListedEntries, names, more);
        for (const std::u16string& name : names)
            result.push_back(std::make_shared<tables::FileNode>(text::SharedString::Make(name), nodeInfo->NameSpan()));
        if (more && services.Log)
            services.Log("The folder " + text::Utf16ToUtf8(parent) + " holds more than " +
                         std::to_string(MaxListedEntries) + " entries; only the first are offered.");
        break;
    }
    return result;
}

// --- Expected arguments ----------------------------------------------------

void NodeResolver::CollectExpectedNodes(std::vector<std::shared_ptr<const nodes::INode>>& list, const Tables& tables,
                                        const NodeInfo& nodeInfo, bool& hasConstantUse, bool completion,
                                        const ExpectedFilter& filter, const ResolverServices& services) {
    using Completion = compose::SpecializedArgumentsCompletion;
    hasConstantUse = false;
    const parser::CodeSenseContext& context = nodeInfo->Context();
    parser::TokensBuffer* tokens = context.Tokens;
    if (!tokens)
        return;
    const nodes::GlobalCodeNode* file = FileOf(*nodeInfo);
    ast::NodeArena arena;
    tokens->AllTokens();
    const int32_t index = context.Offset == 0 ? 0 : tokens->FindTokenIndex(context.Offset - 1);
    parser::CodeSenseTokensFacts::ArgumentPlace place;
    const int32_t signature = parser::CodeSenseTokensFacts::FindSignatureStart(*tokens, index, arena, place);
    if (signature >= 0 && place.Place != -1 && file) {
        const int32_t start = parser::Parser::ReadToken(*tokens, signature).Span.Start();
        std::shared_ptr<const ICodeSenseNodeInfo> called = parser::ParserFactory::FindNodeAt(
            file, context.Position + (start - context.Offset), *tokens, start, parser::RecognitionFlags::AfterElement);
        const std::vector<BoundNode> callables =
            called ? ResolveCallable(tables, called, services) : std::vector<BoundNode>();
        parser::CodeSenseTokensFacts::NamedArgument named;
        const bool namedPlace = place.Place == 0 && parser::CodeSenseTokensFacts::MaybeNamedArgument(
                                                        *tokens, context.Offset, false, arena, named);
        parser::CodeSenseTokensFacts::NamedArgument written;
        const bool namedWritten =
            parser::CodeSenseTokensFacts::MaybeNamedArgument(*tokens, context.Offset, true, arena, written) &&
            !written.Name.empty();
        for (const BoundNode& bound : callables) {
            const nodes::IFunctionNode* function = bound.Node()->AsFunction();
            if (!function)
                continue;
            const std::shared_ptr<const nodes::IFunctionNode> shared(bound.Node(), function);
            if (namedPlace && !filter)
                for (int32_t i = 0; i < function->ParamsCount(); ++i)
                    list.push_back(std::make_shared<tables::NamedArgNode>(shared, i));
            if (!services.ExpectedArguments)
                continue;
            int32_t parameter = place.ArgumentIndex;
            if (namedWritten && !function->TryGetParamByName(syntax::VariableName(written.Name), parameter))
                continue;
            if (!function->AsMethod() && parameter == 0 && place.Place == 0)
                AddArgumentPath(list, *file, *tokens, place.OpenIndex, context.Offset, completion,
                                function->QualifiedName(), services);
            std::vector<const ast::Expression*> values;
            std::shared_ptr<const void> owner;
            services.ExpectedArguments->GetExpectedArguments(context.Routine, *function, parameter, place.Place,
                                                             place.FirstArgument, values, owner);
            for (const ast::Expression* value : values) {
                if (!value || (filter && !filter(*value)))
                    continue;
                if (completion)
                    if (const auto* listed = PropertyOf<Completion::ListedProperty>(*value))
                        if (listed->Listed && !listed->Listed(*value, file))
                            continue;
                std::shared_ptr<const nodes::INodeSpan> location;
                if (const auto* property = PropertyOf<Completion::LocationProperty>(*value))
                    location = property->Location;
                text::SharedString summary;
                if (const auto* property = PropertyOf<Completion::SummaryProperty>(*value))
                    summary = property->Summary;
                const bool constant = dynamic_cast<const ast::ConstantUse*>(value) != nullptr;
                hasConstantUse = hasConstantUse || constant;
                const std::u16string code = syntax::printer::CodeGeneratorExtensions::GenerateCode(
                    const_cast<ast::Expression*>(value), context.Naming);
                list.push_back(std::make_shared<tables::ExpectedArgumentNode>(text::SharedString::Make(code),
                                                                              std::move(location), summary, constant));
            }
        }
    }
    if (!filter && nodeInfo->Usage() != NodeUsage::PhpDoc &&
        parser::CodeSenseTokensFacts::IsAfterFirstOpeningTag(*tokens, context.Offset)) {
        for (std::u16string_view text :
             {std::u16string_view(u"declare"), std::u16string_view(u"declare(strict_types=1);")})
            list.push_back(std::make_shared<tables::ExpectedArgumentNode>(text::SharedString::Make(text), nullptr,
                                                                          text::SharedString()));
    }
}

} // namespace quorvale::php::codesense::completion
