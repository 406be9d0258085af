// Member searches over the class graph: methods, constants, properties,
// constructors and the members a method overrides.
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ClassWithMixinsExtensions.h"
#include "types/MergedClass.h"
#include "types/PseudoClassConst.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::controlflow {

namespace {

// Bounds of the searches that follow mixins, sub-types and work lists.
constexpr int32_t MaxMethodDepth = 16;
// Counts entries taken from the work list, the starting node included, so at most 15 mixin entries
// are looked at. Entries skipped as undeclared or already coloured use up the bound too.
constexpr std::size_t MaxFieldEntries = 16;
constexpr std::size_t MaxConstructorNodes = 16;

// Constants and methods share one cache per node. Method kinds are flag sums of at least 3, so a
// constant and a method of the same name cannot collide.
constexpr uint8_t ConstantKind = 1;
constexpr int32_t SearchSubTypesFlag = 4;

bool HasAttribute(syntax::PhpMemberAttributes value, syntax::PhpMemberAttributes flag) {
    return (value & flag) == flag;
}

const nodes::tables::ITableTypeMember* MemberOf(const nodes::tables::ITableFunction& function) {
    return function.AsTypeMember();
}

} // namespace

CacheValue ClassRefNode::GetMethod(const syntax::Name& name, bool searchSubTypes, ClassRefGraph& graph,
                                   std::optional<bool> isStatic) {
    // The flags double as the cache kind, so each way of asking has its own entry: 3 for a plain
    // lookup, 7 with sub-types, 11 for static and 19 for non-static. The largest sum, 23, fits the
    // uint8_t; new flags must fit as well.
    int32_t flags = 1 | 2;
    if (searchSubTypes || IsTrait())
        flags |= SearchSubTypesFlag;
    if (isStatic)
        flags |= *isStatic ? 8 : 16;
    const auto kind = static_cast<uint8_t>(flags);
    const CacheKeyView key{name.View(), -1, kind, CacheKeyView::HashOfCaseless(name.GetHashCode(), -1, kind)};
    if (const CacheValue* cached = LookupCache(key))
        return *cached;
    // A fresh colour starts a new search; reusing an earlier one would make nodes visited then
    // look already searched.
    CacheValue value(ResolveMethod(name, flags, graph, graph.NextColour(), MaxMethodDepth));
    UpdateCache(key, value);
    return value;
}

CacheValue ClassRefNode::GetConstant(std::u16string_view name, ClassRefGraph& graph) {
    const CacheKeyView key{name, -1, ConstantKind, CacheKeyView::HashOf(name, -1, ConstantKind)};
    if (const CacheValue* cached = LookupCache(key))
        return *cached;
    CacheValue value(ResolveConstant(name, graph));
    UpdateCache(key, value);
    return value;
}

// Searches the node and its base types first, then the mixins of each declaration on the way, and
// sub-types last if the flags ask for them. The whole recursion shares one colour, so a node
// reached by several paths is searched once and cycles end. Depth limits only the steps into
// mixins and sub-types: at 0 the base types are still walked.
MemberValue<nodes::tables::ITableFunction> ClassRefNode::ResolveMethod(const syntax::Name& name, int32_t flags,
                                                                       ClassRefGraph& graph, uint64_t colour,
                                                                       int32_t depth) {
    if (HasColour(colour))
        return {};
    {
        ClassRefGraph::BaseTypesEnumerator walk(graph, *this, colour);
        std::vector<MixinClassRefNode> mixins;
        for (ClassRefNode* node = walk.Current(); node; node = walk.MoveNext() ? walk.Current() : nullptr) {
            const auto& declaration = node->Declaration();
            if (!declaration)
                continue;
            if (auto method = declaration->GetMethod(name))
                return {std::move(method), node};
            if (depth < 1)
                continue;
            const nodes::IClassWithMixins* withMixins = analysis::tables::MergedClass::MixinsOf(*declaration);
            if (!withMixins)
                continue;
            // The vector is reused between declarations, so it has to be emptied or the mixins of
            // an earlier class would be tried again.
            mixins.clear();
            ClassWithMixinsExtensions::CollectMixins(*withMixins, mixins, graph, *node, *this, 0);
            for (const MixinClassRefNode& mixin : mixins)
                if (auto found = mixin.Node->ResolveMethod(name, flags, graph, colour, depth - 1))
                    return found;
        }
    }
    if ((flags & SearchSubTypesFlag) != 0 && depth >= 1) {
        // A trait is not extended but used, so its users stand in for sub-types. That is how a
        // call inside a trait can find a method which only the using class declares.
        const nodes::tables::TableTypeList subTypes = IsTrait() ? GetTraitUsers(graph) : GetSubTypes(graph);
        for (const auto& subType : subTypes) {
            if (!subType)
                continue;
            if (auto found = graph.GetNodeForTableType(subType).ResolveMethod(name, flags, graph, colour, depth - 1))
                return found;
        }
    }
    return {};
}

MemberValue<nodes::tables::ITableConstant> ClassRefNode::ResolveConstant(std::u16string_view name,
                                                                         ClassRefGraph& graph) {
    ClassRefGraph::BaseTypesEnumerator walk(graph, *this);
    for (ClassRefNode* node = walk.Current(); node; node = walk.MoveNext() ? walk.Current() : nullptr)
        if (const auto& declaration = node->Declaration())
            if (auto constant = declaration->GetConstant(name))
                return {std::move(constant), node};
    // Tested after the walk, so a declared constant of that name wins. The pseudo constant carries
    // the name of the class asked, not of a base.
    if (text::EqualsIgnoreCase(name, u"class"))
        return {std::make_shared<PseudoClassConst>(QualifiedName()), this};
    return {};
}

MemberValue<nodes::tables::ITableField> ClassRefNode::ResolveField(const syntax::VariableName& name,
                                                                   ClassRefGraph& graph, ClassRefNode* node) {
    if (!node)
        throw ArgumentNullException("classRefNode");
    // One colour covers all the walks below, so a base shared by the class and its mixins is not
    // searched again.
    const uint64_t colour = graph.NextColour();
    // The class itself is entry 0 and the mixins found during its walk are appended behind it. The
    // class and its bases are therefore searched before any mixin, and a property declared there
    // hides one from a mixin.
    std::vector<MixinClassRefNode> work{{node, 0}};
    for (std::size_t taken = 0; taken < work.size() && taken < MaxFieldEntries; ++taken) {
        // Copies the pointer out because collecting mixins may grow the vector and invalidate
        // references into it.
        ClassRefNode* start = work[taken].Node;
        if (!start->Declaration() || start->HasColour(colour))
            continue;
        ClassRefGraph::BaseTypesEnumerator walk(graph, *start, colour);
        for (ClassRefNode* at = walk.Current(); at; at = walk.MoveNext() ? walk.Current() : nullptr) {
            const auto& declaration = at->Declaration();
            if (!declaration)
                continue;
            if (auto field = declaration->GetField(name))
                return {std::move(field), at};
            // Mixins of mixins are not followed.
            if (taken == 0)
                if (const nodes::IClassWithMixins* withMixins = analysis::tables::MergedClass::MixinsOf(*declaration))
                    ClassWithMixinsExtensions::CollectMixins(*withMixins, work, graph, *at, *node, 0);
        }
    }
    return {};
}

// Goes through the class and its base classes breadth first. A __construct found anywhere within
// the bound wins over a method named after its class, even a nearer one: if B extends A, B
// declares B() and A declares __construct, the result is A's __construct.
MemberValue<nodes::tables::ITableFunction> ClassRefNode::ResolveConstructor(ClassRefGraph& graph) {
    const uint64_t colour = graph.NextColour();
    ClassRefGraph::NodeListPtr queue = graph.RentList();
    queue->push_back(this);
    SetColour(colour);
    MemberValue<nodes::tables::ITableFunction> oldStyle;
    MemberValue<nodes::tables::ITableFunction> result;
    for (std::size_t head = 0; head < queue->size() && head < MaxConstructorNodes; ++head) {
        ClassRefNode* node = (*queue)[head];
        const auto& declaration = node->Declaration();
        // An undeclared class hides whatever lies above it.
        if (!declaration)
            break;
        if (auto construct = declaration->GetMethod(syntax::Name::SpecialMethodNames::Construct())) {
            result = {std::move(construct), node};
            break;
        }
        // Only the first such method is remembered. Names inside a namespace are left out, as PHP
        // never treated a method named after a namespaced class as its constructor.
        if (!oldStyle && node->QualifiedName().IsSimpleName()) {
            auto method = declaration->GetMethod(node->QualifiedName().Name());
            const nodes::tables::ITableTypeMember* member = method ? MemberOf(*method) : nullptr;
            // A static method cannot construct, so it is passed over. A function that is not a
            // type member has no attributes to test and is accepted.
            if (method && !(member && HasAttribute(member->MemberAttributes(), syntax::PhpMemberAttributes::Static)))
                oldStyle = {std::move(method), node};
        }
        for (ClassRefNode* base : node->BaseTypes()) {
            if (base->IsEmptyName() || base->HasColour(colour) || base->IsInterface())
                continue;
            // Marked when queued, not when taken, so a base reachable twice enters the queue once.
            // The mark also lands on the unbound node, so two bindings of one class count as the
            // same base.
            base->SetColour(colour);
            queue->push_back(base);
        }
    }
    // Every way out of the loop is a break, so the rented list gets back to the graph before the
    // result is returned.
    graph.ReturnList(std::move(queue));
    return result ? result : oldStyle;
}

std::optional<std::vector<std::shared_ptr<const nodes::tables::ITableFunction>>>
ClassRefNode::TryFindPrototypes(ClassRefGraph& graph, const syntax::QualifiedName& className,
                                const syntax::Name& memberName) {
    using Function = std::shared_ptr<const nodes::tables::ITableFunction>;
    std::vector<Function> found;
    if (className.Name().Value().IsEmpty())
        return found;
    // Compares pointers, not names, so the same declaration reached by two routes is listed once
    // while equally named members of different types all stay.
    auto add = [&found](Function member) {
        if (std::find(found.begin(), found.end(), member) == found.end())
            found.push_back(std::move(member));
    };
    // Overwritten by each ordinary class member met, so it ends as the last one of the walk. It is
    // used only if no interface, trait or aliased member was found.
    Function latestClassMember;
    ClassRefGraph::BaseTypesEnumerator walk(graph, graph[className]);
    for (ClassRefNode* node = walk.Current(); node; node = walk.MoveNext() ? walk.Current() : nullptr) {
        const auto& declaration = node->Declaration();
        if (!declaration)
            continue;
        Function member = declaration->GetMethod(memberName);
        if (!member)
            continue;
        if (declaration->IsInterface() || declaration->IsTrait()) {
            add(std::move(member));
            continue;
        }
        // A trait method under an alias stands for the methods behind it.
        const nodes::IFunctionNode* functionNode = member->AsFunctionNode();
        const nodes::IAliasedNode* aliased = functionNode ? functionNode->AsAliased() : nullptr;
        std::shared_ptr<const nodes::INode> target = aliased ? aliased->TargetNode() : nullptr;
        if (target && target->AsMethod()) {
            // Adds the alias itself, then follows its targets until one is missing or is not a
            // method. For an alias of an alias of a method, three members are added.
            add(member);
            while (target && target->AsMethod()) {
                // The pointer shares ownership with the target node while pointing at its method
                // interface, so the node stays alive as long as the result does.
                add(Function(target, target->AsMethod()));
                const nodes::IAliasedNode* next = target->AsAliased();
                target = next ? next->TargetNode() : nullptr;
            }
            continue;
        }
        // Fetched before the move on the next line, which leaves member null. The raw pointer
        // stays valid because latestClassMember then owns the function.
        const nodes::tables::ITableTypeMember* typeMember = MemberOf(*member);
        latestClassMember = std::move(member);
        if (typeMember && HasAttribute(typeMember->MemberAttributes(), syntax::PhpMemberAttributes::Private))
            break;
    }
    if (!found.empty())
        return found;
    if (latestClassMember)
        return std::vector<Function>{latestClassMember};
    return std::nullopt;
}

} // namespace quorvale::php::controlflow
