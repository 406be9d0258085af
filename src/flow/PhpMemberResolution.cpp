// The member half of the resolution: how static an access is, which node a
// class name denotes inside the routine, and the lookup of a member name over
// the classes of a receiver.
#include "flow/PhpMemberResolution.h"

#include "nodes/Routines.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ClassWithMixinsExtensions.h"
#include "types/IRoutine.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"
#include "types/MergedProperty.h"
#include "types/MergedTableNode.h"
#include "types/MergedVar.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/NodeInterfaces.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <typeinfo>

namespace quorvale::php::controlflow::analysis::helpers {

using namespace syntax::ast;
using nodes::tables::ITableTypeMember;
using nodes::typeref::ICallSiteContext;
using typeref::TypeRefContextExtensions;

namespace {

/// The class a reference names: a class name, or `self`/`parent` translated
/// to one.
const syntax::QualifiedName* NamedClass(const TypeRef* type) {
    if (!type)
        return nullptr;
    if (const auto* named = NodeCast<ClassTypeRef>(type))
        return &named->ClassName();
    if (const auto* translated = NodeCast<TranslatedTypeRef>(type))
        return &translated->ClassName();
    return nullptr;
}

/// The `self`, `static` or `parent` a reference stands for, written or translated.
const ReservedTypeRef* Reserved(const TypeRef* type) {
    if (!type)
        return nullptr;
    if (const auto* reserved = NodeCast<ReservedTypeRef>(type))
        return reserved;
    if (const auto* translated = NodeCast<TranslatedTypeRef>(type))
        return translated->AsWritten() ? NodeCast<ReservedTypeRef>(translated->AsWritten()) : nullptr;
    return nullptr;
}

/// The routine runs without `$this`: a static method or closure, or code
/// outside any method. Property hooks always have their object.
bool IsInStatic(const IRoutine& routine) {
    switch (routine.Kind()) {
    case RoutineKind::Method:
    case RoutineKind::Lambda:
        return routine.IsStatic();
    case RoutineKind::PropertyHook:
        return false;
    default:
        return true;
    }
}

const TypeDecl* EnclosingTypeDecl(const IRoutine& routine) {
    return LookupContainingElement<TypeDecl>(routine.Element());
}

std::u16string_view FilePathOf(const LangElement* element) {
    const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr;
    return unit ? unit->FilePath() : std::u16string_view();
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

/// A file written by an IDE helper generator: its declarations describe the
/// class for the editor and never conflict with the real one.
bool IsIdeHelperPath(std::u16string_view path) {
    if (path.find(u"ide") == std::u16string_view::npos)
        return false;
    std::size_t start = 0;
    std::u16string_view last;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view segment = path.substr(start, end - start);
        if (segment == u"_laravel_idea" || segment == u"_laravel_ide")
            return true;
        last = segment;
        start = end + 1;
    }
    return last.size() >= 11 && last.starts_with(u"_ide_helper");
}

bool IsDynamicClassName(const syntax::QualifiedName& name) {
    if (!name.IsSimpleName())
        return false;
    // Every visited class is asked: the case-insensitive hashes rule out
    // nearly all names before any text is compared.
    static const std::array<std::u16string_view, 3> names = {u"stdClass", u"SimpleXMLElement", u"ArrayObject"};
    static const std::array<int32_t, 3> hashes = {syntax::Name::HashIgnoringCase(names[0]),
                                                  syntax::Name::HashIgnoringCase(names[1]),
                                                  syntax::Name::HashIgnoringCase(names[2])};
    const syntax::Name& simple = name.Name();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (simple.GetHashCode() == hashes[i] && simple == names[i])
            return true;
    return false;
}

/// The declaration's mixin collector: a declaration node answers by
/// accessor, only a merged class needs the slower test.
const nodes::IClassWithMixins* MixinsOf(const nodes::tables::ITableType& declaration) {
    if (const nodes::ITypeNode* node = declaration.AsTypeNode())
        return node->AsClassWithMixins();
    return tables::MergedClass::MixinsOf(declaration);
}

/// A private or protected member.
bool IsRestricted(const ITableTypeMember& member) {
    const auto attributes = static_cast<uint32_t>(member.MemberAttributes());
    return (attributes & (static_cast<uint32_t>(syntax::PhpMemberAttributes::Private) |
                          static_cast<uint32_t>(syntax::PhpMemberAttributes::Protected))) != 0;
}

/// Some parent class (not interface) of `node` takes undeclared properties.
bool HasDynamicParent(ClassRefNode& node) {
    int32_t depth = 0;
    for (ClassRefNode* parent = node.BaseClass(); parent && depth < 64; parent = parent->BaseClass(), ++depth)
        if (IsDynamicClassName(parent->QualifiedName()))
            return true;
    return false;
}

// What the lookup needs to know of each kind of member.
const nodes::INode* NodeOf(const nodes::tables::ITableField& member) {
    return member.AsVariableNode();
}
const nodes::INode* NodeOf(const nodes::tables::ITableFunction& member) {
    return member.AsFunctionNode();
}
const nodes::INode* NodeOf(const nodes::tables::ITableConstant& member) {
    return member.AsConstantNode();
}
const ITableTypeMember* TypeMemberOf(const nodes::tables::ITableField& member) {
    return &member;
}
const ITableTypeMember* TypeMemberOf(const nodes::tables::ITableFunction& member) {
    return member.AsTypeMember();
}
const ITableTypeMember* TypeMemberOf(const nodes::tables::ITableConstant& member) {
    return member.AsTypeMember();
}

/// Whether the declaration comes from a doc comment (`@property`, `@method`).
template <class Member>
bool IsFromDocComment(const Member& member) {
    const nodes::INode* node = NodeOf(member);
    return node && node->AsFromDocComment();
}

/// Pooled scratch lists: a lookup borrows one and gives it back emptied, so
/// that a warm lookup allocates nothing. A nested lookup (from a mixin
/// collector) simply borrows another.
template <class T>
class ListLease {
public:
    ListLease() {
        auto& pool = Pool();
        if (pool.empty()) {
            list_.reserve(PhpMemberResolution::MaxClassEntries);
        } else {
            list_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ListLease(const ListLease&) = delete;
    ListLease& operator=(const ListLease&) = delete;
    ~ListLease() {
        list_.clear();
        auto& pool = Pool();
        if (pool.size() < 8)
            pool.push_back(std::move(list_));
    }
    std::vector<T>& operator*() noexcept { return list_; }
    std::vector<T>* operator->() noexcept { return &list_; }

private:
    static std::vector<std::vector<T>>& Pool() {
        thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
    std::vector<T> list_;
};

/// Appends the parts of `merged` when it merges parts of contract `Part`;
/// false when it is another merged kind.
template <class Part, class Member>
bool AppendParts(std::vector<ResolvedMember<Member>>& result, const tables::IMergedTableNode<>& merged,
                 ClassRefNode* reached, ClassRefNode* declaring, uint32_t flags, bool& fromDoc) {
    const auto* parts = dynamic_cast<const tables::IMergedTableNode<Part>*>(&merged);
    if (!parts)
        return false;
    for (const std::shared_ptr<const Part>& part : parts->Parts()) {
        fromDoc = fromDoc && IsFromDocComment<Member>(*part);
        result.push_back({std::shared_ptr<const Member>(part, part.get()), reached, declaring, flags});
    }
    return true;
}

/// Whether `member` is one of the merged kinds: a comparison of type names,
/// so that the common single declaration costs no cast.
bool IsMergedKind(const nodes::tables::ITableField& member) {
    const std::type_info& type = typeid(member);
    return type == typeid(tables::MergedVar) || type == typeid(tables::MergedProperty);
}
bool IsMergedKind(const nodes::tables::ITableFunction& member) {
    return typeid(member) == typeid(tables::MergedFunction);
}
bool IsMergedKind(const nodes::tables::ITableConstant& member) {
    return typeid(member) == typeid(tables::MergedConstant);
}

/// Appends the declarations `member` stands for (each part of a member
/// declared more than once); whether all of them come from doc comments.
template <class Member>
bool AppendMember(std::vector<ResolvedMember<Member>>& result, const std::shared_ptr<const Member>& member,
                  ClassRefNode* reached, ClassRefNode* declaring, uint32_t flags) {
    if (const auto* merged =
            IsMergedKind(*member) ? dynamic_cast<const tables::IMergedTableNode<>*>(member.get()) : nullptr) {
        bool fromDoc = true;
        bool split = AppendParts<Member>(result, *merged, reached, declaring, flags, fromDoc);
        // Properties merge as plain fields or as property nodes.
        if constexpr (std::is_same_v<Member, nodes::tables::ITableField>)
            split = split || AppendParts<nodes::IFieldNode>(result, *merged, reached, declaring, flags, fromDoc);
        if (split)
            return fromDoc;
    }
    result.push_back({member, reached, declaring, flags});
    return IsFromDocComment(*member);
}

} // namespace

const nodes::tables::ITableType* PhpMemberResolution::EnclosingType(const IRoutine& routine, ClassRefGraph& graph) {
    if (const ITableType* type = routine.TypeCtx())
        return type;
    // Routines made from syntax alone know their class only by its declaration.
    const TypeDecl* declaration = EnclosingTypeDecl(routine);
    return declaration ? graph[declaration->QualifiedName()].Declaration().get() : nullptr;
}

StaticCall PhpMemberResolution::IsStaticCall(const IRoutine& routine, ClassRefGraph& graph, const TypeRef* type) {
    if (!type)
        return StaticCall::No;
    const nodes::tables::ITableType* enclosing = EnclosingType(routine, graph);
    if (!enclosing)
        return StaticCall::Yes;
    const bool inStatic = IsInStatic(routine);
    if (Reserved(type))
        return inStatic ? StaticCall::Yes : StaticCall::No;
    // `A::m()` from an instance method of A or a subclass forwards `$this`.
    if (const syntax::QualifiedName* named = NamedClass(type))
        if (!inStatic && graph.IsAssignableFrom(*named, enclosing->QualifiedName()))
            return StaticCall::Undecided;
    return StaticCall::Yes;
}

bool PhpMemberResolution::IsBestChoice(const IRoutine& routine, const ITableType& declaration) {
    const nodes::ITypeNode* node = declaration.AsTypeNode();
    const nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
    const LangElement* element = withElement ? withElement->Element() : nullptr;
    if (!element || (!NodeCast<NamedTypeDecl>(element) && !NodeCast<AnonymousTypeDecl>(element)))
        return false;
    if (const TypeDecl* enclosing = EnclosingTypeDecl(routine)) {
        if (enclosing == element)
            return true;
        // The same class parsed again (another snapshot of the routine's file).
        if (enclosing->Span().Start() == element->Span().Start() &&
            EqualsIgnoringAsciiCase(FilePathOf(element), FilePathOf(routine.Element())))
            return true;
    }
    return IsIdeHelperPath(FilePathOf(element));
}

ClassRefNode& PhpMemberResolution::ResolveClassNode(const IRoutine& routine, ClassRefGraph& graph,
                                                    TypeRefContext& context, const syntax::QualifiedName& name,
                                                    std::span<const TypeRefMask> typeArguments) {
    ClassRefNode* node = &graph[name];
    const std::shared_ptr<const ITableType>& declaration = node->Declaration();
    if (!declaration)
        return *node;
    // A declaration node is one declaration; only a merged class is narrowed.
    std::span<const std::shared_ptr<const ITableType>> parts;
    const ITableType* enclosing = nullptr;
    if (!declaration->AsTypeNode() && tables::MergedClass::IsMerged(declaration.get(), parts) && parts.size() < 4 &&
        (enclosing = EnclosingType(routine, graph)) && enclosing->QualifiedName() == name) {
        uint32_t bits = 0;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (IsBestChoice(routine, *parts[i]))
                bits |= uint32_t{1} << i;
        if (bits != 0 && bits != (uint32_t{1} << parts.size()) - 1)
            node = &graph.GetNodeForTableType(tables::MergedClass::Merge(parts, bits));
    }
    if (!typeArguments.empty())
        node = &node->Bind(graph, context, typeArguments);
    return *node;
}

template <class Member>
ResolveMemberResult<Member> PhpMemberResolution::ResolveMember(
    const IRoutine& routine, ClassRefGraph& graph, TypeRefContext& context, std::vector<ResolvedMember<Member>>& result,
    TypeRefMask receiver, const TypeRef* type,
    const std::function<std::shared_ptr<const Member>(const ITableType&)>& getter, std::u16string_view magic) {
    ResolveMemberResult<Member> answer;
    ListLease<MixinClassRefNode> entries;
    auto add = [&](ClassRefNode* node, int32_t flags) {
        if (entries->size() < MaxClassEntries)
            entries->push_back({node, flags});
    };

    // 1. The receiver's classes.
    const syntax::QualifiedName* named = NamedClass(type);
    if ((!receiver.HasTypeBits() || receiver.IsMixed()) && named) {
        add(&ResolveClassNode(routine, graph, context, *named), 0);
    } else {
        if (!receiver.HasTypeBits() && !receiver.IsMixed())
            receiver = TypeRefContextExtensions::AsObjectTypeMask(context, type, &routine, &graph, true);
        const ReservedTypeRef* reserved = Reserved(type);
        const ITableType* enclosing =
            receiver.IsMixed() && reserved && reserved->Type() != ReservedTypeRef::ReservedType::Parent
                ? EnclosingType(routine, graph)
                : nullptr;
        if (enclosing && enclosing->IsTrait()) {
            // `self` in a trait is each class that uses it.
            for (const auto& user : graph.SubTypes().GetTraitUsers(enclosing->QualifiedName()))
                if (user)
                    add(&graph.GetNodeForTableType(user), 0);
            add(&graph[enclosing->QualifiedName()], 0);
        } else {
            for (const auto& typeRef : context.GetTypes(receiver)) {
                if (entries->size() == MaxClassEntries)
                    break;
                if (!typeRef.IsObject())
                    continue;
                const auto arguments = typeRef.TypeArguments();
                add(&ResolveClassNode(routine, graph, context, typeRef.QualifiedName(), arguments), 0);
            }
        }
    }

    // 2-4. Walk each entry and its bases; mixins join the entry list.
    const uint64_t stamp = graph.NextColour();
    ClassRefNode* single = entries->size() == 1 ? (*entries)[0].Node : nullptr;
    const std::size_t start = result.size();
    bool sawTrait = false;
    auto walk = [&](ClassRefNode& from, uint32_t flags, bool collectMixins) {
        ClassRefNode* reached = single ? single : &from;
        ClassRefGraph::BaseTypesEnumerator bases(graph, from, stamp);
        for (ClassRefNode* at = bases.Current(); at; at = bases.MoveNext() ? bases.Current() : nullptr) {
            // The library may not declare `stdClass` itself: its name is enough.
            if (collectMixins && !answer.DynamicClass && IsDynamicClassName(at->QualifiedName()))
                answer.DynamicClass = true;
            const std::shared_ptr<const ITableType>& declaration = at->Declaration();
            if (!declaration)
                continue;
            if (collectMixins) {
                sawTrait = sawTrait || declaration->IsTrait();
                if (const nodes::IClassWithMixins* mixins = MixinsOf(*declaration)) {
                    const std::size_t before = entries->size();
                    ClassWithMixinsExtensions::CollectMixins(*mixins, *entries, graph, *at, from,
                                                             static_cast<int32_t>(flags));
                    if (entries->size() > MaxClassEntries)
                        entries->resize(std::max(before, MaxClassEntries));
                }
            }
            if (std::shared_ptr<const Member> member = getter(*declaration)) {
                // A documented member may describe one declared further up.
                if (!AppendMember(result, member, reached, at, flags)) {
                    // The parents above still decide whether any property
                    // is legal; they are followed without marks, so that
                    // other receivers' walks still visit them.
                    if (collectMixins && !answer.DynamicClass)
                        answer.DynamicClass = HasDynamicParent(*at);
                    break;
                }
            }
        }
    };
    for (std::size_t i = 0; i < entries->size() && i < MaxClassEntries; ++i) {
        const MixinClassRefNode entry = (*entries)[i];
        if (!entry.Node->Declaration() || entry.Node->HasColour(stamp))
            continue;
        answer.ClassFound = true;
        walk(*entry.Node, static_cast<uint32_t>(entry.Flags), true);
    }

    // 5. A member of a trait's user, asked for through the trait.
    if (sawTrait && result.size() == start && !entries->empty()) {
        for (std::size_t i = 0; i < entries->size() && i < MaxClassEntries; ++i) {
            const MixinClassRefNode entry = (*entries)[i];
            if (!entry.Node->IsTrait())
                continue;
            for (const auto& user : entry.Node->GetTraitUsers(graph))
                if (user)
                    walk(graph.GetNodeForTableType(user), static_cast<uint32_t>(entry.Flags), false);
        }
    }

    // 6. Visibility from the routine's class (or a closure's bound scope).
    const std::size_t appended = result.size() - start;
    ListLease<ResolvedMember<Member>> removed;
    // Where the routine stands is only looked up for a member that is not
    // public. The predicate captures one pointer, so that it is stored in
    // place and the lookup allocates nothing.
    struct Place {
        const IRoutine& Routine;
        ClassRefGraph& Graph;
        std::optional<syntax::QualifiedName> Scope;
        const ITableType* Current = nullptr;
        bool Known = false;
    } place{routine, graph, std::nullopt, nullptr, false};
    const bool left = FilterMembers<Member>(
        result, start, appended,
        [at = &place](const ResolvedMember<Member>& entry) {
            const ITableTypeMember* member = TypeMemberOf(*entry.Member);
            if (!member || !IsRestricted(*member))
                return true;
            if (!at->Known) {
                at->Known = true;
                if (const auto* base = dynamic_cast<const RoutineBase*>(&at->Routine))
                    at->Scope = base->NewScope();
                at->Current = EnclosingType(at->Routine, at->Graph);
            }
            return typeref::helpers::TypeHelpers::IsVisible(*member, entry.DeclaringClass->QualifiedName(), at->Current,
                                                            at->Scope ? &*at->Scope : nullptr, at->Graph);
        },
        *removed);

    // 7. The magic method standing in for a missing member.
    if (!left && !magic.empty()) {
        const syntax::Name magicName(magic);
        const uint64_t magicStamp = graph.NextColour();
        for (std::size_t i = 0; i < entries->size() && i < MaxClassEntries; ++i) {
            ClassRefNode* node = (*entries)[i].Node;
            if (!node->Declaration() || node->HasColour(magicStamp))
                continue;
            node->SetColour(magicStamp);
            if (const MemberValue<ITableFunction> method =
                    node->GetMethod(magicName, false, graph).ToMemberValue<ITableFunction>()) {
                answer.Magic = {method.Member, node, method.Node ? method.Node : node,
                                static_cast<uint32_t>((*entries)[i].Flags)};
                break;
            }
        }
    }

    // 8. An invisible member is still reported as what the name stands for.
    if (!left && !removed->empty())
        for (auto it = removed->rbegin(); it != removed->rend(); ++it)
            result.push_back(std::move(*it));

    answer.Count = static_cast<int32_t>(result.size() - start);
    return answer;
}

template <class Member>
bool PhpMemberResolution::FilterMembers(std::vector<ResolvedMember<Member>>& list, std::size_t start, std::size_t count,
                                        const std::function<bool(const ResolvedMember<Member>&)>& keep,
                                        std::vector<ResolvedMember<Member>>& removed) {
    const std::size_t end = std::min(list.size(), start + count);
    if (start >= end)
        return false;
    bool left = false;
    for (std::size_t i = end; i-- > start;) {
        if (keep(list[i])) {
            left = true;
            continue;
        }
        removed.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return left;
}

template <class Member>
std::optional<nodes::typeref::TypeRefMask>
PhpMemberResolution::MergeType(TypeRefContext& context, const std::vector<ResolvedMember<Member>>& list,
                               std::size_t start, std::size_t count,
                               const std::function<TypeRefMask(const Member&, const ICallSiteContext*)>& typeOf) {
    const std::size_t end = std::min(list.size(), start + count);
    if (start >= end)
        return std::nullopt;
    TypeRefMask result;
    for (std::size_t i = start; i < end; ++i) {
        const ResolvedMember<Member>& entry = list[i];
        // `self` is the declaring class, `static` the class reached.
        const auto site = nodes::typeref::CallSiteContextExtensions::With(
            std::shared_ptr<const ICallSiteContext>(std::shared_ptr<void>(), entry.DeclaringClass),
            std::shared_ptr<const ICallSiteContext>(std::shared_ptr<void>(), entry.Class), nullptr);
        result = TypeRefContextExtensions::MergeMixedAware(context, result, typeOf(*entry.Member, site.get()));
    }
    return result;
}

#define QV_MEMBER_RESOLUTION(Member)                                                                                   \
    template ResolveMemberResult<Member> PhpMemberResolution::ResolveMember<Member>(                                   \
        const IRoutine&, ClassRefGraph&, TypeRefContext&, std::vector<ResolvedMember<Member>>&, TypeRefMask,           \
        const TypeRef*, const std::function<std::shared_ptr<const Member>(const ITableType&)>&, std::u16string_view);  \
    template bool PhpMemberResolution::FilterMembers<Member>(                                                          \
        std::vector<ResolvedMember<Member>>&, std::size_t, std::size_t,                                                \
        const std::function<bool(const ResolvedMember<Member>&)>&, std::vector<ResolvedMember<Member>>&);              \
    template std::optional<nodes::typeref::TypeRefMask> PhpMemberResolution::MergeType<Member>(                        \
        TypeRefContext&, const std::vector<ResolvedMember<Member>>&, std::size_t, std::size_t,                         \
        const std::function<TypeRefMask(const Member&, const ICallSiteContext*)>&);

QV_MEMBER_RESOLUTION(nodes::tables::ITableField)
QV_MEMBER_RESOLUTION(nodes::tables::ITableConstant)
QV_MEMBER_RESOLUTION(nodes::tables::ITableFunction)

#undef QV_MEMBER_RESOLUTION

} // namespace quorvale::php::controlflow::analysis::helpers
