/*
 * Builds the completion candidates that depend on a resolved type: members after an access
 * operator, array keys, methods a doc reference may name, override stubs and trait adaptation
 * names. For members and doc references, names or expressions become class graph nodes,
 * ResolveAssignableToTypes widens these to their bases, and the members found are filtered before
 * a NodeNameSet drops repeated names. Such a set keeps the first node of a name, so the order of
 * the types decides which declaration is shown. Class nodes travel as raw pointers and are used
 * only while the local graph handle is in scope. Override stubs are the one list handed over as a
 * lazy callback.
 */
#include "codesense/completion/NodeCompletion.h"

#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/NameUtils.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "codesense/tables/ArrayKeyNode.h"
#include "codesense/tables/FunctionOverrideNode.h"
#include "codesense/tables/LabelNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "library/nodes/ServerVariableProvider.h"
#include "nodes/ProjectExtension.h"
#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ArrayTypeRefWithKeys.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/MergedTableNode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TypeNodeWithFlags.h"
#include "types/TypeRefContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/IEloquentQueryMethod.h"

#include <unordered_set>
#include <utility>

namespace quorvale::php::codesense::completion {

namespace ast = syntax::ast;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::TypeNodeWithFlags;
using nodes::NodeKind;
using parser::NodeUsage;

namespace {

using Node = NodeCompletion::Node;

constexpr int32_t Bits(NodeKind kind) noexcept { return static_cast<int32_t>(kind); }

// Every bit of `bits` has to be present, one in common is not enough: kind 0b0101 tested for
// 0b0110 leaves 0b0100, which differs from 0b0110, so the answer is false.
bool KindIncludes(NodeKind kind, NodeKind bits) noexcept { return (Bits(kind) & Bits(bits)) == Bits(bits); }

bool IsIgnored(const nodes::INode& node) noexcept { return (Bits(node.Kind()) & Bits(NodeKind::IsIgnored)) != 0; }

/// Methods not internal and not ignored; the member lists offer no others.
bool IsOfferable(const nodes::INode& node) { return !NodeCompletion::IsInternal(node) && !IsIgnored(node); }

// Finds the type-member view of a node, the one place visibility and static flags are read from.
// The pointer refers into `node` and owns nothing, so it must not outlive it. Null means the node
// is not a type member, and callers must allow for that.
const nodes::tables::ITableTypeMember* MemberOf(const nodes::INode& node) {
    if (const nodes::IMethodNode* method = node.AsMethod())
        return method;
    if (const nodes::IFieldNode* field = node.AsField())
        return field;
    if (const nodes::IConstantNode* constant = node.AsConstant())
        return constant->AsTypeMember();
    return dynamic_cast<const nodes::tables::ITableTypeMember*>(&node);
}

// A node that is no type member yields 0, which the tests below read as public, non-static and
// non-final.
int32_t AttributesOf(const nodes::INode& node) {
    const nodes::tables::ITableTypeMember* member = MemberOf(node);
    return member ? static_cast<int32_t>(member->MemberAttributes()) : 0;
}

// Visibility takes the two low bits, so it has to be masked before comparing, while static and
// final are single bits tested on their own. A private static member carries 1 + 8 = 9: 9 & 3 = 1
// says private and 9 & 8 = 8 says static. A masked value of 0 means public.
constexpr int32_t PrivateFlag = 1, VisibilityFlags = 3, StaticFlag = 8, FinalFlag = 0x40;

bool IsEloquentQueryMethod(const nodes::INode& node) {
    return dynamic_cast<const nodes::tables::IEloquentQueryMethod*>(&node) != nullptr;
}

// Lowercases ASCII letters only, in line with PHP, which ignores case in class and method names
// for ASCII letters. Keys on both sides of a comparison have to pass through here, or equal names
// will not meet.
std::u16string Lower(std::u16string_view text) { return parser::NameUtils::ToLowerAscii(text); }

/// Property and constant names are keyed exactly, as PHP compares them;
/// method names ignoring case.
using NamedNodes = NodeCompletion::NodeNameSet;

/// The declaration, or each part of a merged one, as a type node.
std::vector<std::shared_ptr<const nodes::ITypeNode>>
TypeNodesOf(const std::shared_ptr<const nodes::tables::ITableType>& declaration) {
    std::vector<std::shared_ptr<const nodes::ITypeNode>> types;
    if (!declaration)
        return types;
    // A merged declaration stands for several declarations of one name, and each part that is a
    // type contributes its own node. Null parts and parts that are no type are dropped, so the
    // result may be empty even for a non-null declaration.
    if (const auto* merged = dynamic_cast<const controlflow::analysis::tables::IMergedTableNode<>*>(declaration.get())) {
        for (const auto& part : merged->Nodes())
            if (const nodes::ITypeNode* type = part ? part->AsType() : nullptr)
                types.emplace_back(part, type);
    } else if (const nodes::ITypeNode* type = declaration->AsTypeNode()) {
        // The pointer shares ownership with the declaration but points at its type node, so the
        // type stays alive even if the caller lets go of the declaration. The merged branch does
        // the same with each part.
        types.emplace_back(declaration, type);
    }
    return types;
}

/// The class whose code the caret is in: a closure bound elsewhere names it,
/// else the enclosing type declaration.
ClassRefNode* CallingScope(const parser::CodeSenseContext& context, ClassRefGraph& graph) {
    // The routine's own scope has to be asked first: a closure written inside one class but bound
    // to another sees the private members of the class it is bound to. The cast gives null for a
    // missing routine, which then falls through to the type declaration. Outside both the result
    // is null, and IsVisible then admits public members only.
    if (const auto* routine = dynamic_cast<const controlflow::analysis::RoutineBase*>(context.Routine))
        if (std::optional<syntax::QualifiedName> scope = routine->NewScope())
            return &graph[*scope];
    if (context.TypeDecl)
        return &graph[context.TypeDecl->QualifiedName()];
    return nullptr;
}

// Only the bare spelling counts. `self` is reserved, while a qualified or fully qualified name
// ending in the same word is an ordinary class name.
bool IsReservedName(const syntax::QualifiedName& name) {
    return name.IsSimpleName() && !name.IsFullyQualifiedName() && controlflow::PHPDoc::IsReservedTypeName(name);
}

// Copies the non-null items in order without removing duplicates or filtering internal and ignored
// nodes, unlike the paths that use a NodeNameSet and IsOfferable.
template <class T>
void AppendAll(std::vector<Node>& out, const nodes::NodeList<T>& list) {
    for (const auto& item : list)
        if (item)
            out.push_back(item);
}

syntax::LanguageFeatures LevelOf(const nodes::tables::ITables& tables) {
    const nodes::environments::PhpEnvironmentOfId environment(
        controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(tables));
    return nodes::ProjectExtension::GetLanguageFeaturesForEnvironment(&environment);
}

} // namespace

bool NodeCompletion::IsVisible(ClassRefNode* scope, ClassRefGraph& graph,
                               const nodes::tables::ITableTypeMember& member, const syntax::QualifiedName& owner,
                               VisibilityCache& cache) {
    const int32_t visibility = static_cast<int32_t>(member.MemberAttributes()) & VisibilityFlags;
    // This has to come before the scope check, so that code outside any class still gets the
    // public members.
    if (visibility == 0)
        return true;
    if (!scope)
        return false;
    const std::u16string ownerKey = Lower(owner.ToString()), scopeKey = Lower(scope->QualifiedName().ToString());
    // Private access compares names instead of asking the graph, because a subclass is assignable
    // to the owner and would wrongly pass. With owner `Base` and scope `Child` the keys are "base"
    // and "child", so the member is hidden.
    if (visibility == PrivateFlag)
        return scopeKey == ownerKey;
    // The key holds both names in a fixed order, as the subtype test is not symmetric. A line
    // break cannot occur in a PHP name, so two different pairs never produce the same key. The
    // graph is then asked once per pair, however many protected members the owner has.
    std::u16string key = ownerKey + u'\n' + scopeKey;
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(std::move(key), graph.IsAssignableFrom(owner, *scope)).first;
    return found->second;
}

bool NodeCompletion::CompleteAsStaticMember(const nodes::INode& member) {
    // A `@method static` tag gives its node the static flag; a plain one does not.
    return (AttributesOf(member) & StaticFlag) != 0 || IsEloquentQueryMethod(member);
}

bool NodeCompletion::CompleteAsInstanceMember(const nodes::INode& member) {
    // An instance access takes non-static members without further tests. A static field never
    // passes the line below through its doc comment, since that exemption asks for a method; a
    // static method declared in real code is refused as well, unless it is a query method.
    if ((AttributesOf(member) & StaticFlag) == 0)
        return true;
    return IsEloquentQueryMethod(member) || (member.AsMethod() && member.AsFromDocComment());
}

void NodeCompletion::ResolveAssignableToTypes(std::vector<TypeNodeWithFlags>& list,
                                              std::span<ClassRefNode* const> nodes, ClassRefGraph& graph,
                                              const Tables& tables, bool withMixins) {
    // Tries one set of candidates and reports whether the list grew, which is what stops the
    // fallbacks. One declared candidate is enough for the whole set: the undeclared ones go along
    // into the walk and get no fallback of their own. With no declared candidate nothing is
    // appended.
    auto attempt = [&](std::span<ClassRefNode* const> candidates) {
        bool declared = false;
        for (ClassRefNode* node : candidates)
            declared = declared || (node && node->Declaration());
        if (!declared)
            return false;
        // The caller's list may already hold entries, so success is measured by growth and not by
        // the list being non-empty.
        const std::size_t before = list.size();
        std::vector<ClassRefNode*> present;
        for (ClassRefNode* node : candidates)
            if (node)
                present.push_back(node);
        for (const controlflow::MixinClassRefNode& entry : graph.GetAssignableFrom(present, withMixins))
            controlflow::ClassRefGraphExtensions::SplitToList(entry, list);
        return list.size() > before;
    };
    if (attempt(nodes))
        return;

    // A name the caret's namespace does not declare may be a global class
    // written without its leading backslash.
    std::vector<ClassRefNode*> global;
    // Collected for each named node, whether or not a global class exists, because the last
    // fallback needs the simple names after the global attempt has failed. For an undeclared
    // `App\Date` the order is `App\Date`, then global `Date`, then any type whose lowercased
    // simple name is "date".
    std::unordered_set<std::u16string> simpleNames;
    for (ClassRefNode* node : nodes) {
        if (!node || node->QualifiedName().Name().View().empty())
            continue;
        simpleNames.insert(Lower(node->QualifiedName().Name().View()));
        // Indexing the graph yields a node even for a name nothing declares, so the Declaration()
        // test is what tells a real global class from an empty entry.
        ClassRefNode& inGlobal = graph[syntax::QualifiedName(node->QualifiedName().Name())];
        if (inGlobal.Declaration())
            global.push_back(&inGlobal);
    }
    if (attempt(global))
        return;

    // Then any type of the same simple name, wherever it is declared.
    const auto* collection = dynamic_cast<const nodes::INodesCollection*>(tables.get());
    if (!collection || simpleNames.empty())
        return;
    std::vector<ClassRefNode*> same;
    // Several namespaces may declare the same simple name, and then all of them are taken, so the
    // list can mix members of unrelated classes. This is why it comes last.
    for (const auto& type : collection->Types())
        if (type && simpleNames.contains(Lower(type->QualifiedName().Name().View())))
            same.push_back(&graph.GetNodeForTableType(type));
    attempt(same);
}

NodeSequence NodeCompletion::GetTypeMembers(const Tables& tables, const NodeInfo& info) {
    if (!tables || !info || !KindIncludes(info->NodeKind(), NodeKind::IsTypeMember))
        return {};
    const parser::CodeSenseContext& context = info->Context();
    const int32_t usage = static_cast<int32_t>(info->Usage());
    const auto* expression = dynamic_cast<const ast::Expression*>(info->IsMemberOf());
    const std::vector<syntax::QualifiedName> typeNames = info->TypeNames();
    // Past this point an empty `typeNames` implies a non-null expression; the `isThis` test below
    // relies on that when it passes the pointer on.
    if (!expression && typeNames.empty())
        return {};
    bool throughReserved = false;
    for (const syntax::QualifiedName& name : typeNames)
        throughReserved = throughReserved || IsReservedName(name);
    const bool isThis = typeNames.empty() && parser::AstUtils::IsThisVariable(expression);

    const NodeResolver::Graph graph = ClassRefGraph::Get(tables);
    // Keeps the bound nodes' type context alive while the members are read.
    const NodeResolver::MemberOfTypes receivers = NodeResolver::GetIsMemberOf(graph, tables, info, 1);
    // Structured objects alone are enough to go on: the class list stays empty then, and the
    // property names come from the shapes.
    if (receivers.ClassNodes.empty() && receivers.StructuredObjects.empty())
        return {};
    std::vector<TypeNodeWithFlags> types;
    ResolveAssignableToTypes(types, receivers.ClassNodes, *graph, tables, true);

    ClassRefNode* scope = CallingScope(context, *graph);
    VisibilityCache cache;
    auto visible = [&](const nodes::INode& member, const TypeNodeWithFlags& type) {
        const nodes::tables::ITableTypeMember* asMember = MemberOf(member);
        // Visibility is judged against the type that lists the member, not the receiver. A private
        // field of a base is therefore tested with the base as owner and stays hidden from code in
        // the subclass.
        return !asMember || IsVisible(scope, *graph, *asMember, type.Node->QualifiedName(), cache);
    };

    NodeSequence result;
    // The usage is compared as a whole, not bit by bit, so each branch answers to one exact
    // combination. Here only fields with the static flag qualify, and returning early keeps the
    // reserved-name case below from adding methods to a property list.
    if (usage == static_cast<int32_t>(NodeUsage::Member | NodeUsage::StaticProperty)) {
        NamedNodes fields(false);
        for (const TypeNodeWithFlags& type : types)
            for (const auto& field : type.Node->Fields())
                if (field && (AttributesOf(*field) & StaticFlag) != 0 && visible(*field, type))
                    fields.Add(field);
        result.Add(fields.Take());
        return result;
    }

    // For `parent::` with static-member usage both this block and the next one run: this one gives
    // the instance methods, the next the static members and constants. A method that qualifies in
    // both is added twice to the sequence, as each block has its own name set.
    if (usage == static_cast<int32_t>(NodeUsage::Member | NodeUsage::InstanceMember) || throughReserved) {
        NamedNodes fields(false), methods(true);
        std::unordered_set<std::u16string> seen;
        // Through self, parent or static only methods can follow "::" as
        // instance members: a property there would be read as a static one.
        const bool withFields = !throughReserved;
        for (const TypeNodeWithFlags& type : types) {
            // The name is marked as seen before visibility is tested, so a hidden field also keeps
            // out a later base field, dynamic property or shape item of the same name.
            if (withFields)
                for (const auto& field : type.Node->Fields())
                    if (field && CompleteAsInstanceMember(*field) && seen.insert(std::u16string(field->Name().View())).second &&
                        visible(*field, type))
                        fields.Add(field);
            // Static methods are normally refused after "->", but pass when the type's flags
            // contain 4 or the receiver is `$this`. Visibility is still checked in both cases.
            for (const auto& method : type.Node->Methods())
                if (method && ((type.Flags & 4) != 0 || CompleteAsInstanceMember(*method) || isThis) &&
                    visible(*method, type) && IsOfferable(*method))
                    methods.Add(method);
        }
        // These properties have no class declaration to go by, so they come after the declared
        // fields and only fill in names not yet seen. Neither source is put through the visibility
        // test.
        if (withFields) {
            if (const nodes::tables::IDynamicTables* dynamic = tables->AsDynamicTables())
                for (const TypeNodeWithFlags& type : types)
                    for (const auto& property : dynamic->EnumerateDynamicProperties(type.Node->QualifiedName()))
                        if (property && property->AsField() &&
                            seen.insert(std::u16string(property->Name().View())).second)
                            fields.Add(property);
            for (const NodeResolver::StructuredObjectNode& shape : receivers.StructuredObjects)
                for (const auto& item : shape.Type->Items())
                    if (seen.insert(item.Key).second)
                        fields.Add(std::make_shared<tables::DynamicInstanceFieldNode>(shape.Context, item.Value,
                                                                                      syntax::Name(item.Key)));
        }
        result.Add(fields.Take());
        result.Add(methods.Take());
    }

    if (usage == static_cast<int32_t>(NodeUsage::Member | NodeUsage::StaticMember)) {
        NamedNodes fields(false), methods(true), constants(false);
        const auto* summaries = dynamic_cast<const nodes::tables::ISummaryTables*>(tables.get());
        // The rule is the mirror of the instance branch: non-static methods are admitted only
        // where the type's flags contain 8 or they are query methods.
        for (const TypeNodeWithFlags& type : types) {
            for (const auto& field : type.Node->Fields())
                if (field && CompleteAsStaticMember(*field) && visible(*field, type))
                    fields.Add(field);
            for (const auto& method : type.Node->Methods())
                if (method && ((type.Flags & 8) != 0 || CompleteAsStaticMember(*method)) && visible(*method, type) &&
                    IsOfferable(*method))
                    methods.Add(method);
            // Constants answer to visibility as properties do: a private
            // one outside its class is an error, not a completion.
            for (const auto& constant : type.Node->Constants())
                if (constant && visible(*constant, type))
                    constants.Add(constant);
            // It goes into the same exact-name set as the declared constants and after those of
            // its type, so a name already present wins and the first type's node stays.
            // `summaries` is null when the tables do not offer that interface, and is passed on as
            // it is.
            constants.Add(std::make_shared<tables::PseudoClassConstNode>(summaries, 0, type.Node->QualifiedName()));
        }
        result.Add(fields.Take());
        result.Add(methods.Take());
        result.Add(constants.Take());
    }
    return result;
}

NodeSequence NodeCompletion::GetArrayIndexes(const Tables& tables, const NodeInfo& info) {
    const auto* expression = info ? dynamic_cast<const ast::Expression*>(info->ArrayExpression()) : nullptr;
    if (!expression)
        return GetLocals(tables, info);
    NodeSequence result;
    if (!tables)
        return result;

    const NodeResolver::ExpressionType type = NodeResolver::ResolveExpressionType(tables, info, *expression, 1);
    const controlflow::typeref::TypeRefContext& context = *type.Context;
    // The vector keeps the order in which keys were first met, and `at` maps a key to its index
    // there. An index stays valid when the vector grows, where a pointer or iterator would not.
    std::vector<std::pair<std::u16string, std::u16string>> keys;
    std::unordered_map<std::u16string, std::size_t> at;
    for (const auto& typeRef : context.GetTypes(context.GetArraysFromMask(type.Mask))) {
        const auto* keyed = typeRef.As<controlflow::typeref::ArrayTypeRefWithKeys>();
        if (!keyed)
            continue;
        for (const auto& item : keyed->Items()) {
            std::u16string text = !item.Value.HasTypeBits() ? std::u16string(u"void")
                                  : item.Value.IsMixed()     ? std::u16string(u"mixed")
                                                             : context.ToString(item.Value, false, false, false, 0,
                                                                                info->Context().Naming, 0, 3);
            // A key found in several array types is listed once, at its first position, with the
            // text of the last type. If `id` is int in the first array and string in the second,
            // the entry stays in place and reads "string".
            auto [slot, added] = at.emplace(item.Key, keys.size());
            if (added)
                keys.emplace_back(item.Key, std::move(text));
            else
                keys[slot->second].second = std::move(text);
        }
    }
    // Keys known from the array's type win outright; the superglobal lists below are used only
    // when there are none.
    if (!keys.empty()) {
        std::vector<Node> nodes;
        for (auto& [key, text] : keys)
            nodes.push_back(std::make_shared<tables::ArrayKeyNode>(text::SharedString::Make(key),
                                                                   text::SharedString::Make(text)));
        result.Add(std::move(nodes));
        return result;
    }

    const auto* globals = dynamic_cast<const nodes::IGlobalNodesCollection*>(tables.get());
    if (!globals)
        return result;
    // The `$_SERVER` keys come from the provider and not from the tables, yet this branch is
    // reached only when the tables also serve as a global nodes collection.
    if (controlflow::NameUtils::IsDirectVarUse(expression, u"_SERVER")) {
        const library::ServerVariableProvider& server = library::ServerVariableProvider::Instance();
        std::vector<Node> nodes;
        for (const library::ServerVariableProvider::Entry& entry : server.Entries())
            nodes.push_back(std::make_shared<tables::ServerVarArrayKeyNode>(text::SharedString::Make(entry.Key), server));
        result.Add(std::move(nodes));
    } else if (controlflow::NameUtils::IsDirectVarUse(expression, u"GLOBALS")) {
        // `$GLOBALS` gets two groups, the superglobals first and then the project's global
        // variables. The second needs a further interface of the tables and is left out without
        // it.
        std::vector<Node> superglobals;
        for (const auto& variable : globals->AutoGlobalVars()) {
            if (!variable)
                continue;
            const nodes::INodeWithTypeString* typed = variable->AsNodeWithTypeString();
            superglobals.push_back(
                std::make_shared<tables::ArrayKeyNode>(variable->Name(), typed ? typed->TypeString() : text::SharedString()));
        }
        result.Add(std::move(superglobals));
        if (const auto* collection = dynamic_cast<const nodes::INodesCollection*>(tables.get())) {
            std::vector<Node> variables;
            for (const auto& variable : collection->GlobalVars())
                if (variable)
                    variables.push_back(std::make_shared<tables::GlobalsVarArrayKeyNode>(variable));
            result.Add(std::move(variables));
        }
    }
    return result;
}

NodeSequence NodeCompletion::GetMethods(const Tables& tables, const NodeInfo& info) {
    NodeSequence result;
    if (!tables || !info)
        return result;
    const parser::CodeSenseContext& context = info->Context();
    const NodeResolver::Graph graph = ClassRefGraph::Get(tables);
    std::vector<ClassRefNode*> nodes;
    for (syntax::QualifiedName name : info->TypeNames()) {
        if (name.IsSimpleName() && !name.IsFullyQualifiedName()) {
            // The order matters: the name is first translated by the file's naming context, then a
            // reserved word is replaced using the enclosing type. A word still reserved after that
            // names no class and is skipped below, so it never enters the graph.
            name = parser::QualifiedNameExtension::Translate(name, context.Naming, false);
            name = parser::NameUtils::TranslateReserved(name, context.TypeDecl);
        }
        if (!IsReservedName(name))
            nodes.push_back(&(*graph)[name]);
    }
    std::vector<TypeNodeWithFlags> types;
    // Mixins are left out here, unlike in the member listing. No visibility test follows either,
    // so private and protected methods are offered too.
    ResolveAssignableToTypes(types, nodes, *graph, tables, false);
    NamedNodes methods(true);
    for (const TypeNodeWithFlags& type : types)
        for (const auto& method : type.Node->Methods())
            if (method && IsOfferable(*method))
                methods.Add(method);
    result.Add(methods.Take());
    return result;
}

NodeSequence NodeCompletion::GetPossibleOverrides(const Tables& tables, const NodeInfo& info) {
    NodeSequence result;
    if (!tables || !info || !info->Context().TypeDecl)
        return result;
    // The callback copies both shared pointers, which keeps the syntax tree's context reachable
    // until the list is asked for. The checks above still hold then for the captured pointers, so
    // `TypeDecl` is dereferenced without a new test.
    result.AddLazy([tables, info]() {
        const ast::TypeDecl& declaration = *info->Context().TypeDecl;
        // One set serves two purposes: seeded with the methods the type already declares, it
        // blocks those, and `offer` adds each accepted name, so the first base to supply a method
        // wins. Names are lowercased, so a declared `getName` also blocks an inherited `GETNAME`.
        std::unordered_set<std::u16string> names;
        for (const ast::TypeMemberDecl* member : declaration.Members())
            if (const auto* method = dynamic_cast<const ast::MethodDecl*>(member))
                names.insert(Lower(method->Name().View()));
        const tables::CaretContext caret{info->Context(), info};
        const syntax::LanguageFeatures level = LevelOf(*tables);
        std::vector<Node> overrides;
        auto offer = [&](const std::shared_ptr<const nodes::IFunctionNode>& method) {
            if (method && names.insert(Lower(method->Name().View())).second)
                overrides.push_back(std::make_shared<tables::FunctionOverrideNode>(method, caret, level));
        };

        const NodeResolver::Graph graph = ClassRefGraph::Get(tables);
        ClassRefGraph::BaseTypesEnumerator walk(*graph, (*graph)[declaration.QualifiedName()]);
        while (walk.MoveNext()) {
            for (const auto& type : TypeNodesOf(walk.Current()->Declaration()))
                for (const auto& method : type->Methods()) {
                    // What a subclass cannot redeclare, or would only hide.
                    const int32_t attributes = method ? AttributesOf(*method) : 0;
                    if (!method || (attributes & (StaticFlag | FinalFlag)) != 0 ||
                        (attributes & VisibilityFlags) == PrivateFlag)
                        continue;
                    offer(method);
                }
        }
        // Magic methods come last so that an inherited one takes precedence: if a base has an
        // overridable `__construct`, its stub is kept and the generic one is dropped by the name
        // set.
        if (const auto* globals = dynamic_cast<const nodes::IGlobalNodesCollection*>(tables.get()))
            for (const auto& magic : globals->MagicMethods())
                offer(magic);
        return overrides;
    });
    return result;
}

NodeSequence NodeCompletion::TraitAdaptationNames(const ast::TraitsUse& traitsUse, const Tables& tables,
                                                  const NodeInfo& info) {
    NodeSequence result;
    if (!tables || !info)
        return result;
    const NodeKind kind = info->NodeKind();
    std::vector<Node> list;
    const std::vector<syntax::QualifiedName> typeNames = info->TypeNames();
    // No type name has been written yet, so the clause's own traits are the source. Once one is
    // written, as in `A::`, the branch below lists the methods of that name alone.
    if (typeNames.empty()) {
        std::vector<std::shared_ptr<const nodes::tables::ITableType>> traits;
        for (const ast::TypeRef* trait : traitsUse.TraitsList())
            if (trait)
                if (std::optional<syntax::QualifiedName> name = trait->QualifiedName())
                    traits.push_back(tables->GetClass(*name));
        for (const auto& trait : traits) {
            if (!trait)
                continue;
            // A bare method name is clear only when the clause has a single trait; with several,
            // just the trait names are offered. The size counts unresolved traits too, so `use A,
            // Unknown` gives 2 and lists no bare methods. Private methods are included, as PHP
            // lets `as` change the visibility of a trait's private method.
            if (traits.size() == 1 && KindIncludes(kind, NodeKind::Method))
                for (const auto& type : TypeNodesOf(trait))
                    AppendAll(list, type->Methods());
            if (KindIncludes(kind, NodeKind::Type))
                for (const auto& type : TypeNodesOf(trait))
                    list.push_back(type);
        }
    } else if (KindIncludes(kind, NodeKind::Method)) {
        for (const syntax::QualifiedName& name : typeNames)
            for (const auto& type : TypeNodesOf(tables->GetClass(name)))
                AppendAll(list, type->Methods());
    }
    result.Add(std::move(list));
    return result;
}

} // namespace quorvale::php::codesense::completion
