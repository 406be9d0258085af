/*
 * Turns the situation at the caret into the nodes that completion can offer there. CompleteNodes
 * reads the usage bits and hands over to a helper for that situation, which joins its candidates
 * into a NodeSequence. At statement level the big sources (types, functions, constants, keywords)
 * are producers that run when a walk first reaches them, while local variables, reserved names and
 * pseudo constants are gathered at once. Producers capture what they need by value, which keeps
 * the tables alive until then. Type lists filtered by a plain function are also kept between
 * requests.
 */
#include "codesense/completion/NodeCompletion.h"

#include "codesense/completion/NodeNameComparer.h"
#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/CodeSenseContext.h"
#include "codesense/tables/CaretContext.h"
#include "codesense/tables/DocTagKeywordNode.h"
#include "codesense/tables/FunctionOverrideNode.h"
#include "codesense/tables/LabelNode.h"
#include "codesense/tables/NamespaceNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "codesense/tables/TemplateTypeNode.h"
#include "codesense/tables/VariableNode.h"
#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "library/nodes/KeywordNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeComparer.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "syntax/snippets/SnippetBuilder.h"
#include "syntax/snippets/SnippetDefinition.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/IHasPhpEnvironment.h"
#include "types/PHPDoc.h"
#include "types/RoutineHelpers.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeNameReduce.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/NodeInterfaces.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <unordered_set>

namespace quorvale::php::codesense::completion {

namespace ast = syntax::ast;
using controlflow::analysis::IRoutine;
using nodes::NodeKind;
using parser::NodeUsage;

namespace {

using Node = NodeCompletion::Node;
using NodeVector = std::vector<Node>;
using Tables = NodeCompletion::Tables;
using NodeInfo = NodeCompletion::NodeInfo;

constexpr int32_t Bits(NodeKind kind) noexcept { return static_cast<int32_t>(kind); }

// Every given bit must be set here, while HasAny is content with one. The difference matters for a
// kind made of several bits.
bool HasAll(int32_t kind, NodeKind bits) noexcept { return (kind & Bits(bits)) == Bits(bits); }
bool HasAny(int32_t kind, NodeKind bits) noexcept { return (kind & Bits(bits)) != 0; }
/// No kind restriction, or the given bits.
bool Admits(int32_t kind, NodeKind bits) noexcept { return kind == 0 || HasAny(kind, bits); }

// The cast of a null pointer gives null, so one test of the result covers both absent tables and
// tables that do not offer this interface. The two helpers below work the same way.
const nodes::INodesCollection* CollectionOf(const Tables& tables) {
    return dynamic_cast<const nodes::INodesCollection*>(tables.get());
}
const nodes::IGlobalNodesCollection* GlobalsOf(const Tables& tables) {
    return dynamic_cast<const nodes::IGlobalNodesCollection*>(tables.get());
}
const nodes::tables::ISummaryTables* SummariesOf(const Tables& tables) {
    return dynamic_cast<const nodes::tables::ISummaryTables*>(tables.get());
}

// The result shares the record's ownership through the aliasing constructor: whoever holds the
// routine keeps the whole record alive, and the routine gets no second owner that would delete it.
std::shared_ptr<const IRoutine> RoutineOf(const NodeInfo& info) {
    const IRoutine* routine = info->Context().Routine;
    return routine ? std::shared_ptr<const IRoutine>(info, routine) : nullptr;
}

tables::CaretContext CaretOf(const NodeInfo& info) { return tables::CaretContext{info->Context(), info}; }

// ---- the shared filters: one predicate each, made once ------------------

bool NotIgnored(const nodes::INode& node) { return !HasAny(Bits(node.Kind()), NodeKind::IsIgnored); }

bool IsPlainType(const nodes::ITypeNode& type) {
    return !type.IsAnonymous() && !NodeCompletion::IsInternal(type) && NotIgnored(type);
}
bool IsPlainNonTraitType(const nodes::ITypeNode& type) { return IsPlainType(type) && !type.IsTrait(); }

/// The annotation classes a doc comment may name as tags.
bool IsAnnotationClass(const nodes::ITypeNode& type) {
    // The node must have a syntax element and a doc block; the walk over the block's entries stops
    // at the first annotation tag.
    if (!type.AsNodeWithElement() || !type.IsClass() || type.IsAnonymous())
        return false;
    const nodes::INodeWithDocBlock* documented = type.AsNodeWithDocBlock();
    const auto* block = documented ? documented->DocBlock() : nullptr;
    if (!block)
        return false;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next())
        if (dynamic_cast<const doccomments::AnnotationTag*>(entry))
            return true;
    return false;
}

template <class T, class Keep>
NodeVector Filtered(const nodes::NodeList<T>& list, Keep&& keep) {
    // Order is kept and null entries are dropped. The reserve covers the case that every node
    // passes, so the vector does not grow in the loop.
    NodeVector out;
    out.reserve(list.size());
    for (const auto& node : list)
        if (node && keep(*node))
            out.push_back(node);
    return out;
}

/// `Filtered` over a list of the caller's own: the kept references move
/// instead of being copied and the list's released (two shared counts
/// written fewer per node of lists thousands long).
template <class T, class Keep>
NodeVector Filtered(nodes::NodeList<T>&& list, Keep&& keep) {
    // Kept entries of the list are null after the move, so the caller must not read the list
    // again.
    NodeVector out;
    out.reserve(list.size());
    for (auto& node : list)
        if (node && keep(*node))
            out.push_back(std::move(node));
    return out;
}

template <class T>
NodeVector All(nodes::NodeList<T>&& list) {
    // Moves everything across first and then removes the nulls, so the result holds none.
    NodeVector out(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    std::erase(out, nullptr);
    return out;
}

using TypeFilter = bool (*)(const nodes::ITypeNode&);

/// The last few lists of the types of some tables that passed a filter,
/// held weakly: a statement-level list wants thousands of types at every
/// keystroke, and the tables make each anew from its file. A list serves
/// while its tables' version holds and every node of it lives; a node that
/// has gone (its file replaced, its tree let go) sends the caller to the
/// tables again.
class KeptTypeLists {
public:
    // One cache serves all requests of the process. The static is initialised once under
    // concurrent calls, and lock_ guards the lists after that.
    static NodeVector Get(const Tables& tables, const nodes::INodesCollection& collection, TypeFilter keep) {
        static KeptTypeLists lists;
        return lists.Find(tables, collection, keep);
    }

private:
    // One kept result, identified by its tables and its filter together. The references are weak,
    // so the cache prolongs the life of neither the tables nor the types.
    struct List {
        std::weak_ptr<const nodes::tables::ITables> Owner;
        const nodes::tables::ITables* Address = nullptr;
        int32_t Version = 0;
        TypeFilter Keep = nullptr;
        std::vector<std::weak_ptr<const nodes::INode>> Nodes;
    };
    // At most four lists are held. A hit does not move its entry, so the one stored longest ago
    // goes first: after A, B, C, D a new E pushes out A, even if A was just used.
    static constexpr std::size_t Kept = 4;

    NodeVector Find(const Tables& tables, const nodes::INodesCollection& collection, TypeFilter keep) {
        // Read before the types: a change made while they are read leaves
        // the list under the older version.
        const int32_t version = tables->Version();
        // Tables no one owns could be told apart by their address alone.
        if (tables.use_count() == 0)
            return Filtered(collection.Types(), keep);
        {
            // Held for the lookup alone and released before the types are read below, so a slow
            // read does not block other requests. Two threads that miss together each read the
            // tables and each get a full list.
            std::lock_guard held(lock_);
            for (auto list = lists_.begin(); list != lists_.end(); ++list) {
                // The same owner tells the same tables, also after a reuse of
                // the address.
                if (list->Keep != keep || list->Address != tables.get() || list->Owner.owner_before(tables) ||
                    tables.owner_before(list->Owner))
                    continue;
                NodeVector out;
                // A list of another version falls through to the erase below and is made anew.
                if (list->Version == version) {
                    out.reserve(list->Nodes.size());
                    for (const auto& weak : list->Nodes) {
                        Node node = weak.lock();
                        // One lost node spoils the whole list. With five nodes and the third gone,
                        // out holds two, the size test compares 2 with 5 and fails, and the entry
                        // is dropped. A kept list that is empty compares 0 with 0 and is a proper
                        // hit.
                        if (!node)
                            break;
                        out.push_back(std::move(node));
                    }
                    if (out.size() == list->Nodes.size())
                        return out;
                }
                // Erasing invalidates the loop's iterator, so the loop must end right here.
                lists_.erase(list);
                break;
            }
        }
        NodeVector out = Filtered(collection.Types(), keep);
        std::lock_guard held(lock_);
        // Makes room before the push, so the count never exceeds the limit.
        if (lists_.size() >= Kept)
            lists_.erase(lists_.begin());
        // The braces build weak references from the strong ones in out; out itself goes to the
        // caller and keeps the nodes alive for this request.
        lists_.push_back(List{tables, tables.get(), version, keep, {out.begin(), out.end()}});
        return out;
    }

    std::mutex lock_;
    std::vector<List> lists_;
};

/// The types of the tables that pass `keep`, read when the sequence is walked.
template <class Keep>
NodeSequence::Producer TypesWhere(const Tables& tables, Keep keep) {
    // The tables are captured by value: the producer may run long after the call that made it, and
    // it must still find them alive.
    return [tables, keep]() -> NodeVector {
        const nodes::INodesCollection* collection = CollectionOf(tables);
        if (!collection)
            return {};
        // A plain function, or a lambda without captures, converts to a function pointer, which
        // can serve as part of the cache key. A lambda that captured a name cannot: its result
        // depends on that name, so its list is filtered anew for each sequence.
        if constexpr (std::is_convertible_v<Keep, TypeFilter>)
            return KeptTypeLists::Get(tables, *collection, keep);
        else
            return Filtered(collection->Types(), keep);
    };
}

NodeSequence::Producer FunctionsWhere(const Tables& tables, bool (*keep)(const nodes::INode&)) {
    return [tables, keep]() -> NodeVector {
        const nodes::INodesCollection* collection = CollectionOf(tables);
        return collection ? Filtered(collection->Functions(), [keep](const nodes::INode& n) { return keep(n); })
                          : NodeVector();
    };
}

NodeSequence::Producer AllConstants(const Tables& tables) {
    return [tables]() -> NodeVector {
        const nodes::INodesCollection* collection = CollectionOf(tables);
        return collection ? All(collection->Constants()) : NodeVector();
    };
}

bool AnyNode(const nodes::INode&) { return true; }

// The comparison is exact, case included. An empty list of expected words matches nothing.
bool InExpected(const nodes::INode& node, const std::vector<std::u16string>& expected) {
    const text::SharedString name = node.Name();
    return std::any_of(expected.begin(), expected.end(),
                       [&](const std::u16string& word) { return word == name.View(); });
}

/// The keywords that apply at the caret, or that the situation expects.
NodeSequence::Producer ApplicableKeywords(const Tables& tables, const NodeInfo& info) {
    return [tables, info]() -> NodeVector {
        const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables);
        if (!globals)
            return {};
        const parser::CodeSenseContext& context = info->Context();
        // Both references point into the record, which the capture of info keeps alive while the
        // producer runs.
        const std::vector<std::u16string>& expected = info->Expected();
        return Filtered(globals->Keywords(), [&](const nodes::IKeywordNode& keyword) {
            // Being expected is enough on its own: such a keyword is offered even where it says it
            // does not apply.
            return keyword.IsApplicableIn(context) || InExpected(keyword, expected);
        });
    };
}

NodeSequence::Producer ExpectedKeywords(const Tables& tables, const NodeInfo& info) {
    return [tables, info]() -> NodeVector {
        const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables);
        if (!globals)
            return {};
        return Filtered(globals->Keywords(),
                        [&](const nodes::IKeywordNode& keyword) { return InExpected(keyword, info->Expected()); });
    };
}

NodeSequence Lazy(NodeSequence::Producer producer) {
    NodeSequence sequence;
    sequence.AddLazy(std::move(producer));
    return sequence;
}

// An empty vector adds no source, so the result is then the same as an empty sequence.
NodeSequence Of(NodeVector nodes) {
    NodeSequence sequence;
    sequence.Add(std::move(nodes));
    return sequence;
}

bool IsTraitDecl(const ast::TypeDecl& type) {
    return (static_cast<int32_t>(type.MemberAttributes()) & static_cast<int32_t>(syntax::PhpMemberAttributes::Trait)) !=
           0;
}

/// The name a type declaration gives its type: the empty name without one.
syntax::QualifiedName DeclaredName(const ast::TypeDecl* type) {
    return type ? type->QualifiedName() : syntax::QualifiedName();
}

const syntax::QualifiedName& ThrowableName() {
    // Made once, because IsThrowable compares against it for type after type.
    static const syntax::QualifiedName name(syntax::Name(u"Throwable"));
    return name;
}

/// `Throwable` or a class that implements it. Throwable is an interface, so
/// the walk of base classes alone would never reach it.
bool IsThrowable(controlflow::ClassRefGraph& graph, const syntax::QualifiedName& name) {
    return name == ThrowableName() || graph.IsAssignableFrom(ThrowableName(), name);
}

/// The parameter list of a routine's element; null for global code.
const ast::Signature* SignatureOf(const ast::LangElement* element) {
    if (const auto* function = dynamic_cast<const ast::FunctionDecl*>(element))
        return &function->Signature();
    if (const auto* method = dynamic_cast<const ast::MethodDecl*>(element))
        return &method->Signature();
    if (const auto* lambda = dynamic_cast<const ast::LambdaFunctionExpr*>(element))
        return &lambda->Signature();
    if (const auto* hook = dynamic_cast<const ast::PropertyHookDecl*>(element))
        return &hook->Signature();
    return nullptr;
}

/// Whether the project is known to target a PHP version older than 7.0.
bool IsKnownBeforePhp70(const nodes::tables::ITables& tables) {
    // Doubt counts as no: without an environment, without a version or with major version 0 the
    // answer is false. A major version of 5 gives true, 7 gives false.
    const auto* known = dynamic_cast<const controlflow::analysis::tables::IHasPhpEnvironment*>(&tables);
    const nodes::environments::PhpEnvironmentId* id = known ? known->PhpEnvironmentId() : nullptr;
    if (!id || !id->PhpVersion || id->PhpVersion->Major == 0)
        return false;
    return id->PhpVersion->Major < 7;
}

/// The whole doc comment around the token at `index`: the lexer gives one
/// token per line.
syntax::Span DocCommentAround(parser::TokensBuffer& tokens, int32_t index, std::u16string_view text) {
    // White space counts as part of the comment, since it may stand between the tokens of two
    // comment lines; any other token ends the walk.
    auto isComment = [&](int32_t i) {
        const parser::TokenInfo token = tokens[i];
        return token.Token == syntax::Tokens::T_DOC_COMMENT || token.Category == syntax::TokenCategory::WhiteSpace;
    };
    // An invalid span, or one that reaches past the text, reads as empty, which contains neither
    // the opening nor the closing mark.
    auto textOf = [&](int32_t i) {
        const syntax::Span span = tokens[i].Span;
        return span.IsValid() && span.End() <= static_cast<int32_t>(text.size())
                   ? text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()))
                   : std::u16string_view();
    };
    int32_t first = index;
    while (first > 0 && textOf(first).find(u"/**") == std::u16string_view::npos && isComment(first - 1))
        --first;
    int32_t last = index;
    while (textOf(last).find(u"*/") == std::u16string_view::npos && tokens[last + 1].Span.IsValid() &&
           isComment(last + 1))
        ++last;
    const int32_t start = tokens[first].Span.Start(), end = tokens[last].Span.End();
    return syntax::Span(start, end - start);
}

} // namespace

// ---- NodeNameSet ------------------------------------------------------------

struct NodeCompletion::NodeNameSet::Index {
    // Hash and equality get the same ignoreCase value. If they differed, names that are equal
    // could land in different buckets and be stored twice.
    explicit Index(bool ignoreCase) : names(16, NodeNameComparer(ignoreCase), NodeNameComparer(ignoreCase)) {}
    std::unordered_set<Node, NodeNameComparer, NodeNameComparer> names;
};

// Index is complete only in this file, so the destructor and the moves, which must be able to
// delete one, are defaulted here and not in the header.
NodeCompletion::NodeNameSet::NodeNameSet(bool ignoreCase) : index_(std::make_unique<Index>(ignoreCase)) {}
NodeCompletion::NodeNameSet::~NodeNameSet() = default;
NodeCompletion::NodeNameSet::NodeNameSet(NodeNameSet&&) noexcept = default;
NodeCompletion::NodeNameSet& NodeCompletion::NodeNameSet::operator=(NodeNameSet&&) noexcept = default;

bool NodeCompletion::NodeNameSet::Add(Node node) {
    // The name set takes a copy of the pointer and decides; the list keeps the order of arrival.
    // The first node of a name wins, so callers add their preferred source first.
    if (!node || !index_->names.insert(node).second)
        return false;
    items_.push_back(std::move(node));
    return true;
}

std::vector<NodeCompletion::Node> NodeCompletion::NodeNameSet::Take() noexcept {
    // The names go together with the items, otherwise they would keep the nodes alive and refuse
    // the same names later.
    index_->names.clear();
    return std::move(items_);
}

// ---- the filters callers share ------------------------------------------------

bool NodeCompletion::IsInternal(const nodes::INode& node) {
    // The flag alone does not decide: a node that has a syntax element counts as visible in spite
    // of it.
    return HasAny(Bits(node.Kind()), NodeKind::IsInternal) && !node.AsNodeWithElement();
}

bool NodeCompletion::CanBeInstantiated(const nodes::ITypeNode& type) {
    return type.IsClass() && !type.IsAbstract() && !type.IsAnonymous();
}

// ---- dispatch -------------------------------------------------------------------

NodeSequence NodeCompletion::CompleteNodes(const Tables& tables, const NodeInfo& info) {
    // Unlike absent tables, which lead to empty lists in the helpers here, a null record is an
    // error.
    if (!info)
        throw ArgumentNullException("info");
    const int32_t usage = static_cast<int32_t>(info->Usage());
    const int32_t kind = static_cast<int32_t>(info->NodeKind());
    const parser::CodeSenseContext& context = info->Context();
    auto has = [usage](NodeUsage bit) { return (usage & static_cast<int32_t>(bit)) != 0; };

    // Declarations are settled before all else, because every path of this block returns. The
    // switch compares the whole usage value, so an additional bit leads to the default and an
    // empty list.
    if (has(NodeUsage::Declaration)) {
        switch (usage) {
        case 0x402000: // a function or method name being declared
            if (kind == Bits(NodeKind::Function)) {
                const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables);
                if (!globals)
                    return {};
                // Without a token buffer the language level is unknown, and PhpLevel84 is assumed.
                const syntax::LanguageFeatures level =
                    context.Tokens ? context.Tokens->Features() : syntax::LanguageFeatures::PhpLevel84;
                NodeVector stubs;
                for (const auto& function : globals->MagicFunctions())
                    if (function)
                        stubs.push_back(std::make_shared<tables::FunctionOverrideNode>(function, CaretOf(info), level));
                return Of(std::move(stubs));
            }
            if (kind == Bits(NodeKind::Method) && context.TypeDecl)
                return GetPossibleOverrides(tables, info);
            return {};
        case 0x408000:
            return GetNamespaceCompletion(tables, info);
        case 0x480000: { // a property hook
            // Built on the first request and shared by later ones; Of receives a copy of the
            // vector, so the static list stays intact. Each entry is named by the plain text of
            // its snippet and carries the snippet itself as well.
            static const NodeVector hooks = [] {
                NodeVector list;
                for (const char16_t* snippet :
                     {u"get => $1;", u"get { $0 }", u"get;", u"set => $1;", u"set { $0 }", u"set;"}) {
                    const std::u16string plain = text::snippets::SnippetDefinition(snippet).GetPlainText(true);
                    list.push_back(std::make_shared<library::CommonKeywordNode>(
                        text::SharedString::Make(plain), library::CommonKeywordNode::Predicate(),
                        text::SharedString::Make(snippet)));
                }
                return list;
            }();
            return Of(hooks);
        }
        default:
            return {};
        }
    }
    if (usage == 0)
        return {};

    // From here on the first matching bit wins, so the order of the tests is a priority: a usage
    // with both Expression and New is answered by GetLocals.
    if (has(NodeUsage::Expression))
        return GetLocals(tables, info);
    if (has(NodeUsage::Variable))
        return GetLocalVariables(tables, info);
    if (has(NodeUsage::GlobalVariable))
        return Lazy([tables]() -> NodeVector {
            const nodes::INodesCollection* collection = CollectionOf(tables);
            return collection ? All(collection->GlobalVars()) : NodeVector();
        });
    if (has(NodeUsage::Member))
        return GetTypeMembers(tables, info);
    if (has(NodeUsage::ArrayKey))
        return GetArrayIndexes(tables, info);
    if (has(NodeUsage::TypeHint))
        return GetTypeHints(tables, info);
    if (has(NodeUsage::New)) {
        // Throw and Attribute refine New and must be tested inside this block before the general
        // case. Throw wins when both are set.
        if (has(NodeUsage::Throw))
            return AfterThrowNew(tables, info);
        if (has(NodeUsage::Attribute))
            return AfterAttributeOpening(tables, info);
        return AfterNew(tables, info);
    }
    if (has(NodeUsage::InstanceOf)) {
        NodeSequence result;
        result.AddLazy(TypesWhere(tables, IsPlainNonTraitType));
        result.Add(GetReserveds(tables, info));
        return result;
    }
    if (has(NodeUsage::Extends)) {
        // The name is copied into the filter, because the filter runs when the sequence is walked.
        // It keeps a class from being offered as its own base; outside a type declaration it is
        // the empty name.
        syntax::QualifiedName own = DeclaredName(context.TypeDecl);
        return Lazy(TypesWhere(tables, [own](const nodes::ITypeNode& type) {
            return type.IsClass() && !type.IsFinal() && !type.IsAnonymous() && !IsInternal(type) &&
                   NotIgnored(type) && !(type.QualifiedName() == own);
        }));
    }
    if (has(NodeUsage::Implements)) {
        syntax::QualifiedName own = DeclaredName(context.TypeDecl);
        return Lazy(TypesWhere(tables, [own](const nodes::ITypeNode& type) {
            return type.IsInterface() && !IsInternal(type) && NotIgnored(type) && !(type.QualifiedName() == own);
        }));
    }
    if (has(NodeUsage::Label)) {
        const IRoutine* routine = context.Routine;
        if (context.IsInTypeDeclaration() || !routine || !routine->Element())
            return {};
        NodeVector labels;
        // The query takes a mutable element; the loop merely reads what it returns.
        auto* root = const_cast<ast::LangElement*>(routine->Element());
        for (ast::LangElement* element : syntax::query::QueryExtensions::ElementsInScope<ast::LangElement>(root))
            if (const auto* label = dynamic_cast<const ast::LabelStmt*>(element))
                labels.push_back(std::make_shared<tables::LabelNode>(label, info));
        return Of(std::move(labels));
    }
    if (has(NodeUsage::Keyword))
        return GetKeywords(tables, info);
    if (has(NodeUsage::Use)) {
        // In PHP the same word imports names at file level and pulls in traits inside a type, so
        // the enclosing declaration decides which list applies.
        if (!context.TypeDecl)
            return GetUseCompletion(tables, info);
        return Lazy(TypesWhere(tables, [](const nodes::ITypeNode& type) {
            return type.IsTrait() && !IsInternal(type) && NotIgnored(type);
        }));
    }
    if (has(NodeUsage::TraitAdaptation)) {
        if (!context.TypeDecl)
            return {};
        // The usage bit is not enough: the member at the caret must really be a trait use, since
        // the names come from the traits it lists.
        const auto* member = syntax::query::QueryExtensions::TypeMemberAtPosition(context.TypeDecl, context.Position);
        if (const auto* traitsUse = dynamic_cast<const ast::TraitsUse*>(member))
            return TraitAdaptationNames(*traitsUse, tables, info);
        return {};
    }
    // An alias is a name the user is about to invent, so there is nothing to offer.
    if (has(NodeUsage::Alias))
        return {};
    if (has(NodeUsage::PhpDoc)) {
        // The lists for doc comments are built at once, not on the first walk, because they are
        // merged into a single vector.
        NodeVector list;
        // A kind with a member bit ends here. Bits for types, functions or constants are not
        // looked at in that case.
        if (HasAny(kind, NodeKind::IsTypeMember)) {
            if (HasAll(kind, NodeKind::Method))
                GetMethods(tables, info).ForEach([&](const Node& node) { list.push_back(node); });
            if (HasAll(kind, NodeKind::ClassConstant) && tables)
                for (const syntax::QualifiedName& name : info->TypeNames()) {
                    // The shared pointer must stay in scope during the inner loop, because type is
                    // a bare pointer obtained from it.
                    const auto declaration = tables->GetClass(name);
                    if (const nodes::ITypeNode* type = declaration ? declaration->AsTypeNode() : nullptr)
                        for (const auto& constant : type->Constants())
                            list.push_back(constant);
                }
            return Of(std::move(list));
        }
        const nodes::INodesCollection* collection = CollectionOf(tables);
        // The tests from here on do not exclude one another: a kind with the Type and Function
        // bits collects both groups, in this order.
        if (HasAny(kind, NodeKind::Keyword)) {
            if (const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables))
                for (const auto& keyword : globals->PHPDocKeywords())
                    list.push_back(keyword);
            SuggestedPhpDocTags(info).ForEach([&](const Node& node) { list.push_back(node); });
            if (collection)
                for (const auto& type : collection->Types())
                    if (type && IsAnnotationClass(*type))
                        list.push_back(type);
        }
        if (HasAny(kind, NodeKind::Type)) {
            if (collection)
                for (const auto& type : collection->Types())
                    if (type && IsPlainType(*type))
                        list.push_back(type);
            for (std::u16string_view name : controlflow::PHPDoc::KnownTypes())
                list.push_back(std::make_shared<tables::PrimitiveTypeNode>(text::SharedString::Make(name)));
            AddTemplateTypeNames(list, info);
        }
        if (HasAny(kind, NodeKind::Function) && collection)
            for (const auto& function : collection->Functions())
                list.push_back(function);
        if (HasAny(kind, NodeKind::Constant) && collection)
            for (const auto& constant : collection->Constants())
                list.push_back(constant);
        return Of(std::move(list));
    }
    // The whole value must equal FilePath; a combination with other bits falls through to the
    // empty list.
    if (usage == static_cast<int32_t>(NodeUsage::FilePath))
        return Of(NodeResolver::CompletePathNodes(info, ResolverServices::None()));
    return {};
}

std::vector<NodeCompletion::Node> NodeCompletion::CollectExpectedNodes(const NodeInfo& info, bool& onlyExpected) {
    // Stands in for absent tables; made once and shared by all callers of this overload.
    static const Tables none = std::make_shared<nodes::tables::EmptyTables>();
    return CollectExpectedNodes(none, info, onlyExpected);
}

std::vector<NodeCompletion::Node> NodeCompletion::CollectExpectedNodes(const Tables& tables, const NodeInfo& info,
                                                                       bool& onlyExpected) {
    // Set before the null test, so the caller's flag has a defined value on every path.
    onlyExpected = false;
    if (!info)
        return {};
    std::vector<Node> list;
    NodeResolver::CollectExpectedNodes(list, tables, info, onlyExpected, true, nullptr);
    return list;
}

// ---- statement level ----------------------------------------------------------

NodeSequence NodeCompletion::GetLocals(const Tables& tables, const NodeInfo& info) {
    // A kind of 0 means no restriction and admits all five groups. A kind of just Function adds
    // the functions, and in both cases the reserved names and pseudo constants follow. The order
    // of the calls is the order in which a walk meets the candidates.
    const int32_t kind = static_cast<int32_t>(info->NodeKind());
    NodeSequence result;
    if (Admits(kind, NodeKind::Type))
        result.AddLazy(TypesWhere(tables, IsPlainType));
    if (Admits(kind, NodeKind::Function))
        result.AddLazy(FunctionsWhere(tables, NotIgnored));
    if (Admits(kind, NodeKind::Constant))
        result.AddLazy(AllConstants(tables));
    if (Admits(kind, NodeKind::Keyword))
        result.AddLazy(ApplicableKeywords(tables, info));
    if (Admits(kind, NodeKind::Variable))
        result.Add(GetLocalVariables(tables, info));
    result.Add(GetReserveds(tables, info));
    result.Add(GetPseudoConsts(tables, info));
    return result;
}

NodeSequence NodeCompletion::GetLocalVariables(const Tables& tables, const NodeInfo& info) {
    const std::shared_ptr<const IRoutine> routine = RoutineOf(info);
    // Without a body there is no scope whose variables could be listed, so even the superglobals
    // are left out.
    if (!routine || !routine->Body())
        return {};
    const parser::CodeSenseContext& context = info->Context();
    const nodes::tables::ISummaryTables* summaries = SummariesOf(tables);
    // PHP tells `$user` from `$User`: names are kept exactly.
    NodeNameSet set(false);
    std::vector<LocalName> locals;
    // The set keeps the first node of each name, so the sources run from precise to rough: the
    // routine's own locals, the superglobals, the project's globals, and last the names seen in
    // nearby tokens.
    CollectLocalVariableNames(routine, tables, locals);
    for (const auto& [localKind, name] : locals) {
        if (localKind == 0)
            set.Add(std::make_shared<tables::ThisVariableNode>(routine, context.Position, tables, summaries));
        else
            set.Add(std::make_shared<tables::VariableNode>(tables, routine, context.Position,
                                                           text::SharedString::Make(name), summaries));
    }
    if (const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables))
        for (const auto& variable : globals->AutoGlobalVars())
            set.Add(variable);
    // Project globals are visible by plain name in global code. Inside a function PHP needs a
    // global statement, so they are not offered there.
    if (dynamic_cast<const ast::GlobalCode*>(routine->Element()) && !routine->TypeCtx())
        if (const nodes::INodesCollection* collection = CollectionOf(tables))
            for (const auto& variable : collection->GlobalVars())
                set.Add(variable);
    if (context.Tokens)
        CollectVariablesFromTokens(*context.Tokens, context.Offset, set, routine, tables);
    return Of(set.Take());
}

void NodeCompletion::CollectLocalVariableNames(const std::shared_ptr<const IRoutine>& routine, const Tables& tables,
                                               std::vector<LocalName>& names) {
    if (!routine)
        return;
    std::unordered_set<std::u16string> seen;
    // Takes each name once and drops empty ones. Kind 0 marks the variable this, and kind 1 marks
    // the others.
    auto add = [&](int32_t kind, std::u16string_view name) {
        if (!name.empty() && seen.emplace(name).second)
            names.emplace_back(kind, std::u16string(name));
    };
    // Added ahead of the table, so this comes first; a second entry of that name from the table is
    // refused by seen.
    if (controlflow::analysis::RoutineHelpers::HasThisVariable(*routine))
        add(0, u"this");
    // A table stored with the routine is used as it is, and the return below saves building
    // another.
    if (auto stored = controlflow::analysis::RoutineHelpers::GetLocalsTable(*routine)) {
        for (int32_t i = 0; i < stored->VarCount(); ++i)
            add(stored->VarName(i) == u"this" ? 0 : 1, stored->VarName(i));
        return;
    }
    if (!routine->Element())
        return;
    std::unique_ptr<controlflow::analysis::LocalsState> state;
    // Builds a table for this call alone. It goes away at the end of the function, which is why
    // add copies the names into strings of their own.
    const auto table = controlflow::analysis::LocalsTable::Create(routine, tables, state);
    for (int32_t i = 0; table && i < table->VarCount(); ++i)
        add(table->VarName(i) == u"this" ? 0 : 1, table->VarName(i));
}

void NodeCompletion::CollectVariablesFromTokens(parser::TokensBuffer& tokens, int32_t offset, NodeNameSet& set,
                                                const std::shared_ptr<const IRoutine>& routine,
                                                const Tables& tables) {
    // Both limits count tokens, not characters, and bound the work in a long file.
    constexpr int32_t MaxBack = 512, MaxForward = 127;
    if (offset < 0)
        return;
    tokens.GetTokens(syntax::Span(0, offset)); // lexes up to the caret
    if (tokens.Count() == 0)
        return;
    const int32_t caret = tokens.FindTokenIndex(offset);
    int32_t first = caret;
    // Going backwards, a closing brace raises the depth and an opening one lowers it, so a
    // finished block adds up to 0. In "function f() { if ($a) {" the two braces give -1 and -2,
    // and the keyword then ends the walk. A function inside a finished block is met at depth 1 or
    // more and passed over. At depth -3, three enclosing blocks have been left.
    for (int32_t depth = 0; caret - first < MaxBack && first >= 0 && depth > -3; --first) {
        const syntax::Tokens token = tokens[first].Token;
        if (token == syntax::Tokens::T_LBRACE)
            --depth;
        else if (token == syntax::Tokens::T_RBRACE)
            ++depth;
        else if ((token == syntax::Tokens::T_FUNCTION && depth < 1) || token == syntax::Tokens::T_CLASS)
            break;
    }
    int32_t last = caret;
    // Looks ahead to the next brace of either kind, the end of the file, or 127 tokens past the
    // caret, whichever comes first. The token at last is excluded.
    for (;; ++last) {
        const syntax::Tokens token = tokens[last].Token;
        if (token == syntax::Tokens::END || token == syntax::Tokens::T_RBRACE || token == syntax::Tokens::T_LBRACE ||
            last - caret > MaxForward)
            break;
    }
    // Declared outside the call because the view may refer to it; it has to live as long as text
    // is read.
    std::u16string storage;
    const std::u16string_view text = tokens.SnapshotText(storage);
    // After a break first stands on the stopping token, and otherwise one before the last token
    // examined, so first + 1 is right in both cases. If the walk ran off the front, first is -1
    // and the scan starts at 1.
    for (int32_t i = std::max(first + 1, 1); i < last; ++i) {
        const parser::TokenInfo token = tokens[i];
        if (token.Token != syntax::Tokens::T_VARIABLE || !token.Span.IsValid())
            continue;
        // Both ends count as inside: for a token from 10 to 13 a caret at 10, 12 or 13 skips it.
        // Otherwise the half-typed name would be offered as its own completion.
        if (token.Span.Start() <= offset && offset <= token.Span.End())
            continue; // the variable being typed
        // A length below 2 is a lone dollar sign without a name. The second test keeps the
        // substring inside the snapshot.
        if (token.Span.Length() < 2 || token.Span.End() > static_cast<int32_t>(text.size()))
            continue;
        const std::u16string_view name =
            text.substr(static_cast<std::size_t>(token.Span.Start()) + 1, static_cast<std::size_t>(token.Span.Length()) - 1);
        set.Add(std::make_shared<tables::VariableNode>(tables, routine, token.Span.Start(), text::SharedString::Make(name),
                                                       SummariesOf(tables)));
    }
}

// ---- names after keywords --------------------------------------------------------

NodeSequence NodeCompletion::GetTypeHints(const Tables& tables, const NodeInfo& info) {
    // Traits are filtered out here, since PHP does not accept a trait as a type. The reserved
    // names are added whatever the kind is.
    const int32_t kind = static_cast<int32_t>(info->NodeKind());
    NodeSequence result;
    if (Admits(kind, NodeKind::Type))
        result.AddLazy(TypesWhere(tables, IsPlainNonTraitType));
    if (Admits(kind, NodeKind::Keyword))
        result.AddLazy(ApplicableKeywords(tables, info));
    result.Add(GetReserveds(tables, info));
    return result;
}

NodeSequence NodeCompletion::AfterNew(const Tables& tables, const NodeInfo& info) {
    NodeSequence result;
    // Variables belong to the list as well as classes, since PHP allows the class name after new
    // to come from a variable.
    result.AddLazy(TypesWhere(tables, CanBeInstantiated));
    result.Add(GetReserveds(tables, info));
    result.Add(GetLocalVariables(tables, info));
    // Anonymous classes came with PHP 7.0; an unknown version may have them.
    if (!tables || !IsKnownBeforePhp70(*tables))
        result.AddLazy([tables]() -> NodeVector {
            // Keeps the one keyword class out of the whole list. Absent tables pass the version
            // test above but yield nothing here.
            const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables);
            if (!globals)
                return {};
            return Filtered(globals->Keywords(),
                            [](const nodes::IKeywordNode& keyword) { return keyword.Name().View() == u"class"; });
        });
    return result;
}

NodeSequence NodeCompletion::AfterThrowNew(const Tables& tables, const NodeInfo& info) {
    NodeSequence result;
    result.AddLazy([tables]() -> NodeVector {
        const nodes::INodesCollection* collection = CollectionOf(tables);
        if (!collection)
            return {};
        // Fetched once per run of the producer and then asked about each type. The cheap tests
        // stand first in the filter, so the graph is consulted just for classes that can be
        // created.
        const std::shared_ptr<controlflow::ClassRefGraph> graph = controlflow::ClassRefGraph::Get(tables);
        return Filtered(collection->Types(), [&](const nodes::ITypeNode& type) {
            return CanBeInstantiated(type) && !IsInternal(type) && graph && IsThrowable(*graph, type.QualifiedName());
        });
    });
    result.Add(GetLocalVariables(tables, info));
    // Words such as self make sense after throw new only if the enclosing type can itself be
    // thrown, so that type has to pass the same test as the others.
    if (const ast::TypeDecl* own = info->Context().TypeDecl) {
        const std::shared_ptr<controlflow::ClassRefGraph> graph = tables ? controlflow::ClassRefGraph::Get(tables) : nullptr;
        if (graph && IsThrowable(*graph, own->QualifiedName()))
            result.Add(GetReserveds(tables, info));
    }
    return result;
}

NodeSequence NodeCompletion::AfterAttributeOpening(const Tables& tables, const NodeInfo&) {
    return Lazy(TypesWhere(tables, [](const nodes::ITypeNode& type) {
        return CanBeInstantiated(type) && !IsInternal(type) && NotIgnored(type);
    }));
}

NodeSequence NodeCompletion::GetReserveds(const Tables& tables, const NodeInfo& info) {
    const ast::TypeDecl* type = info->Context().TypeDecl;
    const nodes::IGlobalNodesCollection* globals = GlobalsOf(tables);
    // These names refer to the enclosing type, so outside a type declaration there are none.
    if (!type || !globals)
        return {};
    NodeVector list;
    // The nodes point into the caret's tree: each shares the record's ownership.
    auto keep = [&](Node node) {
        // The new pointer still addresses the node, but what it owns is a pair of the record and
        // the node. As long as a list holds the node, the tree it points into cannot be released.
        if (node)
            list.push_back(Node(std::make_shared<std::pair<NodeInfo, Node>>(info, node), node.get()));
    };
    keep(globals->GetSelfNode(type));
    keep(globals->GetStaticNode(type));
    // A class without a base has no parent to name. A trait gets the word anyway, because the
    // class that uses it may have one.
    if (type->BaseClass() || IsTraitDecl(*type))
        keep(globals->GetParentNode(type));
    return Of(std::move(list));
}

NodeSequence NodeCompletion::GetPseudoConsts(const Tables& tables, const NodeInfo& info) {
    using Kinds = tables::PseudoConstNode::Kinds;
    const parser::CodeSenseContext& context = info->Context();
    const nodes::tables::ISummaryTables* summaries = SummariesOf(tables);
    const ast::LangElement* element = context.RoutineElement();
    // These three are offered everywhere; the tests below add those that the surroundings give a
    // meaning. In a method of a trait inside a namespace the list becomes Line, File, Dir, Class,
    // Trait, Function, Method, Namespace.
    std::vector<Kinds> kinds = {Kinds::Line, Kinds::File, Kinds::Dir};
    if (context.TypeDecl) {
        kinds.push_back(Kinds::Class);
        if (IsTraitDecl(*context.TypeDecl))
            kinds.push_back(Kinds::Trait);
    }
    const bool isMethod = dynamic_cast<const ast::MethodDecl*>(element) != nullptr;
    // Functions, methods and lambdas all have a function name; the method name is added for
    // methods alone.
    if (isMethod || dynamic_cast<const ast::FunctionDecl*>(element) ||
        dynamic_cast<const ast::LambdaFunctionExpr*>(element))
        kinds.push_back(Kinds::Function);
    if (isMethod)
        kinds.push_back(Kinds::Method);
    if (dynamic_cast<const ast::PropertyHookDecl*>(element))
        kinds.push_back(Kinds::Property);
    if (context.Naming && context.Naming->CurrentNamespace()) {
        const syntax::QualifiedName& current = *context.Naming->CurrentNamespace();
        // A current namespace may be present and still be empty, namely the global one; it adds
        // nothing.
        if (!current.Namespaces().empty() || !current.Name().View().empty())
            kinds.push_back(Kinds::Namespace);
    }
    NodeVector list;
    for (Kinds kind : kinds)
        list.push_back(std::make_shared<tables::PseudoConstNode>(summaries, kind, CaretOf(info)));
    return Of(std::move(list));
}

NodeSequence NodeCompletion::GetKeywords(const Tables& tables, const NodeInfo& info) {
    if (!GlobalsOf(tables))
        return {};
    // Expected words replace the general choice entirely: once there is one, keywords that merely
    // apply at the caret are left out.
    return Lazy(info->Expected().empty() ? ApplicableKeywords(tables, info) : ExpectedKeywords(tables, info));
}

NodeSequence NodeCompletion::GetUseCompletion(const Tables& tables, const NodeInfo& info) {
    // Tested with HasAny and not with Admits, so here a kind of 0 offers nothing at all. Keywords
    // also need at least one expected word.
    const int32_t kind = static_cast<int32_t>(info->NodeKind());
    NodeSequence result;
    if (HasAny(kind, NodeKind::Type))
        result.AddLazy(TypesWhere(tables, IsPlainType));
    if (HasAny(kind, NodeKind::Function))
        result.AddLazy(FunctionsWhere(tables, AnyNode));
    if (HasAny(kind, NodeKind::Constant))
        result.AddLazy(AllConstants(tables));
    if (HasAny(kind, NodeKind::Keyword) && !info->Expected().empty())
        result.AddLazy(ExpectedKeywords(tables, info));
    return result;
}

NodeSequence NodeCompletion::GetNamespaceCompletion(const Tables& tables, const NodeInfo&) {
    const nodes::INodesCollection* collection = CollectionOf(tables);
    if (!collection)
        return {};
    // Many types share a namespace: App\Models\User and App\Models\Post both lead to App\Models,
    // which is listed once, at its first type. The parent App appears if some type stands directly
    // in it.
    std::unordered_set<syntax::QualifiedName> seen;
    NodeVector list;
    for (const auto& type : collection->Types()) {
        if (!type || type->IsAnonymous())
            continue;
        const std::span<const syntax::Name> parts = type->QualifiedName().Namespaces();
        // Types of the global namespace contribute no name.
        if (parts.empty())
            continue;
        auto node = std::make_shared<tables::NamespaceNode>(parts, static_cast<int32_t>(parts.size()));
        if (seen.insert(node->QualifiedName()).second)
            list.push_back(std::move(node));
    }
    return Of(std::move(list));
}

// ---- PHPDoc -------------------------------------------------------------------------

NodeSequence NodeCompletion::SuggestedPhpDocTags(const NodeInfo& info) {
    return Lazy([info]() -> NodeVector {
        const parser::CodeSenseContext& context = info->Context();
        const IRoutine* routine = context.Routine;
        const ast::Signature* signature = routine ? SignatureOf(routine->Element()) : nullptr;
        // The caret must stand before the end of the parameter list, so a comment further down in
        // the body gets no suggestions. A routine without parameters has nothing to suggest
        // either.
        if (!signature || !signature->Span.IsValid() || context.Position >= signature->Span.End() ||
            signature->Parameters.empty() || !context.Tokens)
            return {};
        parser::TokensBuffer& tokens = *context.Tokens;
        // Lexes one character beyond the caret, so that the token at the caret exists before it is
        // looked up.
        tokens.GetTokens(syntax::Span(0, context.Offset + 1));
        const int32_t index = tokens.FindTokenIndex(context.Offset);
        if (tokens[index].Token != syntax::Tokens::T_DOC_COMMENT)
            return {};
        std::u16string storage;
        const std::u16string_view text = tokens.SnapshotText(storage);
        const syntax::Span span = DocCommentAround(tokens, index, text);
        if (!span.IsValid() || span.End() > static_cast<int32_t>(text.size()))
            return {};
        const doccomments::DocBlock block(
            span, text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
        NodeVector tags;
        int32_t position = 0;
        for (const ast::FormalParam* parameter : signature->Parameters) {
            // The counter advances before any parameter can be skipped, so positions stay in step
            // with the signature. With three parameters and the first documented, the others are
            // still looked up at 1 and 2.
            const int32_t at = position++;
            if (!parameter || controlflow::PHPDoc::GetParamTag(&block, at, parameter->Name().View()))
                continue;
            std::u16string type = controlflow::typeref::TypeNameReduce::Reduce(
                parameter->TypeHint(), [](std::u16string_view name) { return std::u16string(name); }, false, true);
            // For an int parameter $id this builds "@param int $id " with the type as placeholder
            // and a tab stop at the end for the description. A parameter without a type gets the
            // mixed type name.
            text::snippets::SnippetBuilder snippet;
            snippet.Add(u"@param ");
            snippet.AddPlaceholder(type.empty() ? controlflow::PHPDoc::MixedTypeName : std::u16string_view(type));
            snippet.Add(u" ");
            snippet.Add(u"$");
            snippet.Add(parameter->Name().View());
            snippet.Add(u" ");
            snippet.AddTabStop();
            tags.push_back(std::make_shared<tables::DocTagKeywordNode>(text::SharedString::Make(u"param"),
                                                                       text::SharedString::Make(snippet.Build())));
        }
        return tags;
    });
}

void NodeCompletion::AddTemplateTypeNames(std::vector<Node>& list, const NodeInfo& info) {
    // The cast is unchecked: this relies on the context's file being a GlobalCodeNode whenever it
    // is set.
    const auto* file = static_cast<const nodes::GlobalCodeNode*>(info->Context().File);
    if (!file)
        return;
    // Copied to get pointers of the base type that the scope search takes.
    std::vector<const ast::LangElement*> statements;
    for (const ast::Statement* statement : file->Root().Statements())
        statements.push_back(statement);
    const ast::LangElement* scope = NodeResolver::FindScopeBelow(statements, info->Context().Position);
    if (!scope)
        return;
    controlflow::typeref::TemplateTypeHelpers::TemplateTypesEnumerator walk(scope);
    while (walk.MoveNext()) {
        // The walk can yield tags of other classes, for which the cast gives null; these and
        // template tags without a name are passed over.
        const auto* tag = dynamic_cast<const doccomments::TemplateTag*>(walk.Current().Tag);
        if (tag && !tag->IdentifierName().View().empty())
            list.push_back(std::make_shared<tables::TemplateTypeNode>(tag, walk.Current().Owner));
    }
}

} // namespace quorvale::php::codesense::completion
