/*
 * Answers questions about one class by forwarding them to its declaration, with a neutral result
 * such as null, an empty span or a mixed mask when there is none. A class mask usually comes from
 * registering a class type reference in the caller's context and turning the returned index into a
 * mask; reserved names take a separate path. Base types are a view handed in from outside, or
 * computed by a bound node when BaseTypes is first called, so code needing them goes through that
 * method, not the field. Sub-types and member answers are stored on the node on demand.
 */
#include "types/ClassRefNode.h"

#include "text/Exceptions.h"
#include "types/BoundClassRefNode.h"
#include "types/ClassRefGraph.h"
#include "types/NameUtils.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow {

using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeAliasRef;
using nodes::typeref::TypeRefMask;

namespace {

// A function-local static gives BaseClassName a reference that stays valid after the call when the
// class has no declaration.
const QualifiedNameSpec& EmptySpec() {
    static const QualifiedNameSpec empty;
    return empty;
}

bool IsEmptyQualifiedName(const syntax::QualifiedName& name) {
    return name.Name().Value().IsEmpty() && name.Namespaces().empty();
}

// Plain type aliases are not template parameters.
bool IsTemplateParameter(const TypeAliasRef& alias) {
    const TypeAliasRef::TypeRef* typed = alias.AsTypeRef();
    return !typed || typed->IsTemplate();
}

// An index outside 0 to MaxTypes - 1 widens to mixed instead of reaching FromIndex: -1 and
// MaxTypes both give mixed, while 0 gives the mask of index 0.
TypeRefMask MaskOfIndex(int32_t index) {
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

} // namespace

// Pointing unbound_ at the node itself is what makes IsBound false. The empty-name test reads the
// member because the parameter has been moved from, so name_ must stay declared before emptyName_.
ClassRefNode::ClassRefNode(syntax::QualifiedName name)
    : unbound_(this), name_(std::move(name)), emptyName_(IsEmptyQualifiedName(name_)) {}

// Leaves the base types unresolved, which makes BaseTypes cast this node to BoundClassRefNode.
// Another derived class using this constructor would have to set its base types before they are
// read.
ClassRefNode::ClassRefNode(syntax::QualifiedName name, ClassRefNode& unbound,
                           std::shared_ptr<const ITableType> declaration)
    : baseTypesResolved_(false), declaration_(std::move(declaration)), unbound_(&unbound), name_(std::move(name)),
      emptyName_(IsEmptyQualifiedName(name_)) {}

ClassRefNode::~ClassRefNode() = default;

std::span<ClassRefNode* const> ClassRefNode::BaseTypes() {
    if (!baseTypesResolved_)
        static_cast<BoundClassRefNode*>(this)->ResolveBaseTypes();
    return baseTypes_;
}

void ClassRefNode::SetBaseTypes(std::span<ClassRefNode* const> baseTypes) {
    // Tests the pointer, not the length: a default-made span throws, while a zero-length view of
    // an existing array passes. Only the view is kept, so the array must outlive its use here.
    if (!baseTypes.data())
        throw ArgumentNullException("value");
    baseTypes_ = baseTypes;
    baseTypesResolved_ = true;
}

const BoundClassRefNode* ClassRefNode::AsBound() const noexcept {
    return IsBound() ? static_cast<const BoundClassRefNode*>(this) : nullptr;
}

std::span<const QualifiedNameSpec> ClassRefNode::Implements() const {
    return declaration_ ? declaration_->Implements() : std::span<const QualifiedNameSpec>();
}

const QualifiedNameSpec& ClassRefNode::BaseClassName() const {
    return declaration_ ? declaration_->BaseClassName() : EmptySpec();
}

nodes::typeref::TypeAliasRefs ClassRefNode::TypeArguments() const {
    return declaration_ ? declaration_->TypeArguments() : nodes::typeref::TypeAliasRefs();
}

std::shared_ptr<const nodes::tables::ITableFunction> ClassRefNode::GetMethod(const syntax::Name& name, int32_t) const {
    return declaration_ ? declaration_->GetMethod(name) : nullptr;
}

std::shared_ptr<const nodes::tables::ITableConstant> ClassRefNode::GetConstant(std::u16string_view name) const {
    return declaration_ ? declaration_->GetConstant(name) : nullptr;
}

std::shared_ptr<const nodes::tables::ITableField> ClassRefNode::GetField(const syntax::VariableName& name) const {
    return declaration_ ? declaration_->GetField(name) : nullptr;
}

ClassRefNode* ClassRefNode::BaseClass() {
    if (!declaration_)
        return nullptr;
    const QualifiedNameSpec& base = declaration_->BaseClassName();
    if (!base.HasValue())
        return nullptr;
    // Matches by name because the base list can also hold interfaces or the root. A base without
    // declaration still qualifies, since it is not known to be an interface.
    for (ClassRefNode* node : BaseTypes())
        if ((!node->declaration_ || !node->declaration_->IsInterface()) && node->name_ == base.QualifiedName())
            return node;
    return nullptr;
}

const nodes::tables::TableTypeList& ClassRefNode::GetSubTypes(ClassRefGraph& graph) {
    if (!subTypes_) {
        // A final class stores an empty list, so the optional still separates "not asked yet" from
        // "asked, none found" and the graph is not queried.
        if (IsFinal())
            subTypes_.emplace();
        else
            subTypes_ = graph.SubTypes().GetSubTypes(name_);
    }
    return *subTypes_;
}

nodes::tables::TableTypeList ClassRefNode::GetTraitUsers(ClassRefGraph& graph) const {
    if (!declaration_)
        return {};
    return graph.SubTypes().GetTraitUsers(name_);
}

ClassRefNode& ClassRefNode::Bind(ClassRefGraph& graph, TypeRefContext& table,
                                 std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.empty())
        return *this;
    const std::vector<TypeRefMask> corrected =
        TypeRefContext::CorrectTypeArguments(name_, table, typeArguments, declaration_.get());
    // Binds the unbound node, so binding an already bound node replaces its arguments instead of
    // nesting one binding in another.
    return graph.CreateBoundNode(*unbound_, &table, corrected);
}

TypeRefMask ClassRefNode::GetTypeRefMask(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const {
    TypeRefMask mask;
    if (name_.IsSimpleName() && name_.Name().IsReservedClassName())
        mask = table.GetTypeMaskOfReservedClassName(name_.Name(), nullptr, nullptr);
    else
        mask = MaskOfIndex(table.AddToContext(table.CreateClassTypeRef(name_, typeArguments)));
    return mask.WithSubclasses(!IsFinal());
}

TypeRefMask ClassRefNode::GetTypeRefMask(TypeRefContext& table,
                                         const nodes::typeref::ICallSiteContext& callSite) const {
    std::vector<TypeRefMask> arguments;
    for (const auto& alias : TypeArguments()) {
        // Skipped aliases take no slot, so the argument list has one mask per template parameter,
        // in declaration order.
        if (!alias || !IsTemplateParameter(*alias))
            continue;
        TypeRefMask bound;
        // An unbound parameter still pushes a mask; dropping it would shift later arguments. With
        // T unknown and U bound, the list is mixed, then U's mask.
        if (!callSite.TryBindTemplateType(alias->Name(), table, bound))
            bound = TypeRefMask::Mixed();
        arguments.push_back(bound);
    }
    if (name_.IsSimpleName() && name_.Name().IsReservedClassName())
        return table.GetTypeMaskOfReservedClassName(name_.Name(), nullptr, nullptr, arguments);
    return MaskOfIndex(table.AddToContext(table.CreateClassTypeRef(name_, arguments)));
}

TypeRefMask ClassRefNode::GetSelfTypeRef(TypeRefContext& table) const {
    return GetTypeRefMask(table);
}

TypeRefMask ClassRefNode::GetParentTypeRef(TypeRefContext& table) const {
    if (!declaration_)
        return TypeRefMask::Mixed();
    if (!declaration_->AsTypeNode())
        return declaration_->GetParentTypeRef(table);
    if (declaration_->IsTrait())
        return TypeRefMask::Mixed();
    const QualifiedNameSpec& base = declaration_->BaseClassName();
    // A class known to have no parent yields the empty mask, whereas an undeclared class or a
    // trait yields mixed because its parent cannot be told here.
    if (!base.HasValue())
        return TypeRefMask();
    const std::shared_ptr<const syntax::NamingContext> naming =
        NameUtils::CreateNamingContext(declaration_->AsTypeNode());
    return typeref::TypeRefContextExtensions::GetTypeMask(table, base, naming.get(), declaration_.get(), nullptr);
}

bool ClassRefNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                      const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    if (!declaration_) {
        mask = TypeRefMask();
        return false;
    }
    return declaration_->TryGetTypeArgument(table, templateName, callSite, mask);
}

TypeRefMask ClassRefNode::GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const {
    if (IsTrait())
        return TypeRefMask::Mixed();
    return GetTypeRefMask(table, typeArguments);
}

bool ClassRefNode::TryBindTemplateType(const syntax::Name&, TypeRefContext&, TypeRefMask& mask) const {
    mask = TypeRefMask();
    return false;
}

const CacheValue* ClassRefNode::LookupCache(const CacheKeyView& key) const {
    if (!cache_)
        return nullptr;
    auto found = cache_->find(key);
    // Null means "never stored"; a stored miss comes back as a pointer to an empty value. The
    // pointer survives later insertions, as unordered_map does not move its elements on rehash.
    return found == cache_->end() ? nullptr : &found->second;
}

void ClassRefNode::UpdateCache(const CacheKeyView& key, CacheValue value) {
    // The map is made on the first store, so nodes never asked for a member carry only a null
    // pointer. The key copies the name because the view may not outlive the call.
    if (!cache_)
        cache_ = std::make_unique<MemberCache>();
    (*cache_)[CacheKey{std::u16string(key.Name), key.Index, key.Kind}] = std::move(value);
}

} // namespace quorvale::php::controlflow
