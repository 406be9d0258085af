/*
 * Collects the members that one type inherits, takes from traits or declares into a map keyed by
 * kind and name, and reports breaches of PHP's inheritance rules to the error list it is given.
 * The map is the shared state, and a new member is compared with the entry already under its name,
 * so the order of calls matters. Bases go in first, then the type's own methods and properties,
 * then trait members, which expect to find the own ones recorded. FinalizeDeclaration comes last
 * and reports the abstract members that no entry implements. Signature checks reduce both methods
 * to declared types and compare these as type masks built in one table.
 */
#include "flow/validation/OverloadHelper.h"

#include "library/nodes/AliasedMethodNode.h"
#include "nodes/AstExtension.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeNameParser.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/Errors.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/ObjectPool.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/NameUtils.h"
#include "types/SemanticUtils.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"
#include "types/errors/LegacyErrorInfo.h"
#include "types/nodes/TypeHintValue.h"

#include <algorithm>

namespace quorvale::php::nodes::validation {

namespace {

using controlflow::analysis::errors::Err;
using controlflow::analysis::errors::LegacyErrorInfo;
using controlflow::analysis::errors::OverrideAttributeError;
using controlflow::analysis::errors::UnimplementedAbstractMethodsError;
using syntax::PhpMemberAttributes;
using syntax::Span;
using syntax::ast::MethodDecl;

// The two low bits hold the visibility: 1 is private, 2 is protected, and 0 means public, so
// public has no flag to test for. A protected abstract member, for instance, has 0x22, and 0x22 &
// 3 gives 2.
constexpr uint16_t VisibilityMask = 3;
constexpr uint16_t PrivateFlag = 1;
constexpr uint16_t ProtectedFlag = 2;
constexpr uint16_t StaticFlag = 8;
constexpr uint16_t AbstractFlag = 0x20;
constexpr uint16_t FinalFlag = 0x40;

// Member maps are reused across helpers. The reset function empties a map between uses, so no
// entry of one type is met while another is checked, and the nodes held by the old entries are let
// go.
syntax::ObjectPool<PooledMemberMap>& MapPool() {
    static syntax::ImmortalPool<PooledMemberMap> pool([] { return std::make_unique<PooledMemberMap>(); },
                                                      syntax::PoolSizeForProcessors(),
                                                      [](PooledMemberMap& members) {
                                                          members.Map.clear();
                                                          members.Pending.clear();
                                                          // A map that grew very large keeps no storage.
                                                          if (members.Map.bucket_count() > 4096) {
                                                              {
                                                                  // The swap hands the large table to `fresh`, which
                                                                  // dies at the end of this inner block. That has to
                                                                  // happen before release(), because the table's nodes
                                                                  // lie in the storage being released.
                                                                  MemberMap fresh(&members.Storage);
                                                                  members.Map.swap(fresh);
                                                              }
                                                              members.Storage.release();
                                                          }
                                                      });
    return pool.Get();
}

// Null for a node that is neither a method nor a field; callers take that as "not a member".
const tables::ITableTypeMember* AsMember(const INode& node) {
    if (const IMethodNode* method = node.AsMethod())
        return method;
    if (const IFieldNode* field = node.AsField())
        return field;
    return nullptr;
}

// Zero is also the value of a plain public member, so a caller that must tell such a member from a
// node that is no member has to ask AsMember first. A public interface method comes out as 0x20.
uint16_t FlagsOf(const INode& node) {
    const tables::ITableTypeMember* member = AsMember(node);
    if (!member)
        return 0;
    auto flags = static_cast<uint16_t>(member->MemberAttributes());
    // Interface methods are abstract whether or not the word is written.
    if (node.AsMethod() && member->MemberOf() && member->MemberOf()->IsInterface())
        flags |= AbstractFlag;
    return flags;
}

// The syntax of a method, or null when it has none, as with library methods. Callers use null both
// as "no place in the source to mark" and as the sign of a library method.
const MethodDecl* DeclOf(const INode& node) {
    // A trait method taken into a class is wrapped; the wrapped one has the code.
    if (auto* aliased = dynamic_cast<const library::AliasedMethodNode*>(&node))
        return aliased->Method() ? DeclOf(*aliased->Method()) : nullptr;
    const INodeWithElement* withElement = node.AsNodeWithElement();
    return withElement ? dynamic_cast<const MethodDecl*>(withElement->Element()) : nullptr;
}

/// The declaring type's name as PHP writes it in messages.
std::u16string TypeNameOf(const tables::ITableTypeMember& member) {
    return member.MemberOf() ? member.MemberOf()->QualifiedName().ToString() : std::u16string();
}

// The name without its namespace, as the signature mismatch message shows it before both headers;
// empty when the member has no declaring type.
std::u16string SimpleTypeNameOf(const tables::ITableTypeMember& member) {
    return member.MemberOf() ? std::u16string(member.MemberOf()->QualifiedName().Name().View()) : std::u16string();
}

/// Where a method's declared types come from: the code's hints for a source
/// method; the library's signatures sit beside its documented types.
TypeHintSources DeclaredSources(const IMethodNode& method) {
    return DeclOf(method) ? TypeHintSources::TypeHint : TypeHintSources::TypeHint | TypeHintSources::PhpDoc;
}

bool IsConcreteClass(const tables::ITableType& type) {
    return !type.IsAbstract() && !type.IsInterface() && !type.IsTrait();
}

} // namespace

// The pointers are kept as given, so what they point to must outlive the helper. The null checks
// come before the map is taken from the pool: a constructor that throws gets no destructor call,
// and the map would not go back through Dispose.
OverloadHelper::OverloadHelper(controlflow::ClassRefGraph* graph, const TypeNode* type,
                               std::vector<CommonError>* errors)
    : graph_(graph), type_(type), errors_(errors) {
    if (!type)
        throw ArgumentNullException("type");
    if (!errors)
        throw ArgumentNullException("errorSink");
    if (!graph)
        throw ArgumentNullException("graph");
    members_ = MapPool().Allocate();
    map_ = &members_->Map;
}

OverloadHelper::~OverloadHelper() {
    Dispose();
}

// The exchange lets only the first call through, so an explicit Dispose followed by the destructor
// returns the map once. The map pointer is null afterwards, so no member may be added and
// FinalizeDeclaration may not be called after this.
void OverloadHelper::Dispose() noexcept {
    if (disposed_.exchange(1) != 0)
        return;
    map_ = nullptr;
    if (members_)
        MapPool().Free(std::move(members_));
}

// These kinds of type may leave abstract members open, which exempts them from the report in
// FinalizeDeclaration.
bool OverloadHelper::AllowsAbstracts() const {
    return type_->IsAbstract() || type_->IsInterface() || type_->IsTrait();
}

bool OverloadHelper::IsOwnMember(const INode& member) const {
    // Trait members come out of member queries as members of the using
    // type; only a declaration in the type's own body is its own.
    if (dynamic_cast<const library::AliasedMethodNode*>(&member))
        return false;
    const INodeWithElement* withElement = member.AsNodeWithElement();
    const syntax::ast::LangElement* element = withElement ? withElement->Element() : nullptr;
    // The nearest enclosing type declaration is compared by address, not by name, so a second
    // declaration of the same name is not mistaken for this one. A member without syntax is not an
    // own member.
    return element && syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(element->ContainingElement()) ==
                          &type_->Declaration();
}

void OverloadHelper::AddBase(controlflow::ClassRefNode& node, const syntax::ast::TypeRef* reference) {
    const std::shared_ptr<const tables::ITableType>& declaration = node.Declaration();
    // A concrete base already had to implement everything it inherits. Its members and those of
    // the types above it are therefore recorded as implemented, and the checked type is not blamed
    // for them again.
    bool implementation = declaration && IsConcreteClass(*declaration);
    if (AddBaseMembers(declaration, implementation))
        CheckExtendsImplements(*declaration, reference);

    // Every type above the base, each once.
    const uint64_t colour = graph_->NextColour();
    // A depth-first walk on the pooled list, last base first. The colour marks visited nodes: an
    // interface reached along two paths is added once, and a cycle in the hierarchy ends. The
    // starting node is coloured up front because its members are already in.
    std::vector<controlflow::ClassRefNode*>& pending = members_->Pending;
    pending.assign(node.BaseTypes().begin(), node.BaseTypes().end());
    node.SetColour(colour);
    while (!pending.empty()) {
        controlflow::ClassRefNode* next = pending.back();
        pending.pop_back();
        // The graph's root stands above every class and declares nothing.
        if (!next || next->HasColour(colour) || next == &graph_->Root())
            continue;
        next->SetColour(colour);
        const auto& above = next->Declaration();
        if (!above) {
            flags_ |= UnresolvedBase;
            continue;
        }
        if (AddBaseMembers(above, implementation || IsConcreteClass(*above)))
            CheckExtendsImplements(*above, nullptr);
        for (controlflow::ClassRefNode* further : next->BaseTypes())
            pending.push_back(further);
    }
}

// Answers yes when the members could be read, which is also AddBase's condition for checking the
// base's documented requirements. A null declaration gives no, so AddBase does not dereference it.
bool OverloadHelper::AddBaseMembers(const std::shared_ptr<const tables::ITableType>& declaration, bool implementation) {
    if (!declaration)
        return false;
    const ITypeNode* typeNode = declaration->AsTypeNode();
    const ITypeNodeEx* members = typeNode && !typeNode->AsAliasedType() ? typeNode->AsTypeNodeEx() : nullptr;
    if (!members) {
        // A base whose members are not known here (several declarations, an
        // alias) may implement anything: abstract members stay unreported.
        flags_ |= UnresolvedBase;
        return false;
    }
    // Only what the declaration itself holds and what its traits bring. Inherited members are left
    // out because AddBase visits the types above separately.
    const auto flags = MemberQueryFlags::Declared | MemberQueryFlags::Traits;
    for (const auto& method : members->GetMethods(flags))
        AddBaseMember(MemberKind::Method, method, false, implementation, nullptr);
    for (const auto& field : members->GetFields(flags))
        AddBaseMember(MemberKind::Property, field, false, implementation, nullptr);
    return true;
}

// Decides whether a member takes the map entry of its name and answers yes only when it did. When
// the name is already taken, the tests below run in order, and the first that favours the recorded
// member ends the call.
bool OverloadHelper::AddBaseMember(MemberKind kind, const std::shared_ptr<const INode>& member, bool fromTrait,
                                   bool implementation, const syntax::ast::TraitsUse* traitUse) {
    const tables::ITableTypeMember* asMember = AsMember(*member);
    // Members a doc comment declares are no members PHP knows of.
    if (!asMember || member->AsFromDocComment())
        return false;
    uint16_t flags = FlagsOf(*member);
    // Private members are not inherited, so flags of 1 are refused. An abstract private method,
    // 0x21, stays in because the type still has to implement it.
    if ((flags & VisibilityMask) == PrivateFlag && (flags & AbstractFlag) == 0)
        return false;

    // The kind is part of the key because PHP lets a property and a method share a name.
    MemberName key{kind, asMember->MemberName()};
    auto found = map_->find(key);
    bool hadEarlier = found != map_->end();
    if (hadEarlier) {
        const MemberInfo& recorded = found->second;
        if (recorded.Member.get() == member.get())
            return false;
        const uint16_t recordedFlags = FlagsOf(*recorded.Member);
        if (fromTrait && IsOwnMember(*recorded.Member)) {
            // The type's own member wins over the trait's; an abstract trait
            // method is the parent that its `#[Override]` refers to.
            if ((flags & AbstractFlag) != 0)
                WithdrawOverrideReport(asMember->MemberName().View());
            return false;
        }
        const bool newAbstract = (flags & AbstractFlag) != 0;
        const bool oldAbstract = (recordedFlags & AbstractFlag) != 0;
        // An abstract declaration does not displace a concrete one, whichever was met first;
        // otherwise FinalizeDeclaration would report a method that a base already implements.
        if (newAbstract && !oldAbstract)
            return false;
        // The exclusive or leaves the static bit set only when one member is static and the other
        // is not. The recorded one then stays.
        if (((flags ^ recordedFlags) & StaticFlag) != 0)
            return false;
        // Between two abstract or two concrete methods the one with more parameters is kept, as
        // the stricter one to check overrides against. With f($a, $b) recorded, a new f($a) is
        // refused since 1 < 2; on equal counts the newcomer replaces the entry.
        if (kind == MemberKind::Method && newAbstract == oldAbstract) {
            const IMethodNode* a = member->AsMethod();
            const IMethodNode* b = recorded.Member->AsMethod();
            if (a && b && a->ParamsCount() < b->ParamsCount())
                return false;
        }
        // The mark survives a replacement: once the name was recorded as implemented, a later
        // entry for it must not bring it back as missing.
        implementation = implementation || recorded.IsImplementation;
    }
    // No base had this name, so an `#[Override]` written in the trait has no parent in this type.
    // This can only be judged where the trait is used, hence the report at the `use` statement;
    // for `use A, B { ... }` the marked part is `use A, B`.
    if (fromTrait && kind == MemberKind::Method && !hadEarlier) {
        const syntax::ast::AttributeElement* attribute = nullptr;
        if (const MethodDecl* decl = DeclOf(*member);
            decl && AstExtension::TryGetOverride(decl, attribute) && traitUse) {
            // The use's heading: from "use" to the last trait's name.
            Span span = traitUse->Span();
            if (!traitUse->TraitsList().empty() && traitUse->TraitsList().back())
                span = Span::FromBounds(span.Start(), traitUse->TraitsList().back()->Span().End());
            // Trait members can present the using type as their declaring type, so the trait's
            // name is read from the declaration that encloses the method's code.
            const auto* trait = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(decl);
            const std::u16string traitName = trait ? trait->QualifiedName().ToString() : TypeNameOf(*asMember);
            errors_->push_back(
                OverrideAttributeError(Err::OverrideNotSatisfied(), span,
                                       {traitName + u"::" + std::u16string(asMember->MemberName().View())}));
        }
    }
    (*map_)[key] = MemberInfo{member, implementation, fromTrait};
    // The union of the flags of all members recorded here, including those replaced later. A clear
    // abstract bit lets FinalizeDeclaration return at once; a set bit only means that the map has
    // to be searched.
    flags_ |= flags;
    return true;
}

// Takes back a report that AddImplementationMethod made before the traits were known. Both sides
// are turned into syntax::Name so that they compare as PHP names and not as raw text.
void OverloadHelper::WithdrawOverrideReport(std::u16string_view methodName) {
    std::erase_if(*errors_, [&](const CommonError& error) {
        if (error.Info() != Err::OverrideNotSatisfied())
            return false;
        auto args = error.Args();
        return !args.empty() && syntax::Name(args[0]) == syntax::Name(methodName);
    });
}

// Expects the bases and the type's own members in the map. The first pass reads the traits
// directly, only to withdraw override reports; the second takes the trait members as the type sees
// them, records them and checks them against the bases.
void OverloadHelper::AddTraitMembers() {
    if (type_->TraitUses().empty())
        return;
    const syntax::ast::TraitsUse* firstUse = type_->TraitUses().front();
    // The type's own methods hide those of its traits from member queries,
    // yet an abstract trait method is the parent an own `#[Override]` means.
    for (const syntax::ast::TraitsUse* use : type_->TraitUses())
        for (const syntax::ast::TypeRef* reference : use->TraitsList()) {
            std::optional<syntax::QualifiedName> name = reference ? reference->QualifiedName() : std::nullopt;
            if (!name)
                continue;
            const auto& trait = (*graph_)[*name].Declaration();
            const ITypeNode* traitNode = trait && trait->IsTrait() ? trait->AsTypeNode() : nullptr;
            const ITypeNodeEx* traitMembers = traitNode ? traitNode->AsTypeNodeEx() : nullptr;
            if (!traitMembers)
                continue;
            for (const auto& method : traitMembers->GetMethods(MemberQueryFlags::Declared | MemberQueryFlags::Traits)) {
                // A concrete trait method is simply replaced by the type's own, so it is no parent
                // for `#[Override]`; an abstract one is.
                if ((FlagsOf(*method) & AbstractFlag) == 0)
                    continue;
                auto own = map_->find(MemberName{MemberKind::Method, method->MemberName()});
                if (own != map_->end() && IsOwnMember(*own->second.Member))
                    WithdrawOverrideReport(method->MemberName().View());
            }
        }
    for (const auto& method : type_->GetMethods(MemberQueryFlags::Traits)) {
        if (IsOwnMember(*method) || method->AsFromDocComment())
            continue;
        MemberName key{MemberKind::Method, method->MemberName()};
        auto found = map_->find(key);
        // A copy, not a reference: AddBaseMember may overwrite this entry, and CheckOverrides
        // further down still needs the base's method that stood there before.
        std::optional<MemberInfo> earlier;
        if (found != map_->end())
            earlier = found->second;
        if (earlier && IsOwnMember(*earlier->Member)) {
            AddBaseMember(MemberKind::Method, method, true, false, firstUse);
            continue;
        }
        // Methods of one name from the type's own traits resolve among
        // themselves (the outer trait's wins); only a base's is overridden.
        if (earlier && earlier->FromOwnTrait) {
            // An abstract trait method gives way to a concrete one.
            AddBaseMember(MemberKind::Method, method, true, false, firstUse);
            continue;
        }
        AddBaseMember(MemberKind::Method, method, true, false, firstUse);
        // Runs whether or not the trait's method took the entry. An abstract trait method that
        // meets a concrete base method is refused by the map, yet its signature still has to agree
        // with the base's.
        if (earlier && earlier->Member->AsMethod())
            CheckOverrides(*earlier, method, CheckOptions{true, firstUse->Span()});
    }
    for (const auto& field : type_->GetFields(MemberQueryFlags::Traits))
        if (!IsOwnMember(*field))
            AddBaseMember(MemberKind::Property, field, true, false, firstUse);
}

// Checks one of the type's own methods against the entry that the bases left under its name, then
// puts the method in its place. Bases added after this call would go unchecked.
void OverloadHelper::AddImplementationMethod(const std::shared_ptr<const IMethodNode>& method) {
    MemberName key{MemberKind::Method, method->MemberName()};
    auto found = map_->find(key);
    const MethodDecl* decl = DeclOf(*method);
    if (found != map_->end()) {
        if (IsOwnMember(*found->second.Member)) {
            // Two methods of one name: lookups merge them, PHP refuses the class.
            Span at = decl ? decl->NameReference().Span() : type_->Declaration().HeadingSpan();
            errors_->push_back(CommonError(
                LegacyErrorInfo::Get(syntax::Errors::method_redeclared), at,
                {std::u16string(type_->QualifiedName().Name().View()), std::u16string(method->MemberName().View())}));
            // The first declaration keeps the entry, and the repeated one gets no override checks
            // of its own.
            return;
        }
        // The recorded entry is passed by reference and read again for the attribute below, so it
        // may be replaced only at the end of the method.
        if (found->second.Member->AsMethod())
            CheckOverrides(found->second, method, CheckOptions{});
    }
    const syntax::ast::AttributeElement* attribute = nullptr;
    // A trait has no parents to judge by; the attribute on its methods is examined in the types
    // that use it, when AddBaseMember records them.
    if (!type_->IsTrait() && decl && AstExtension::TryGetOverride(decl, attribute)) {
        const uint16_t flags = FlagsOf(*method);
        Span at = attribute->Span();
        std::u16string name(method->MemberName().View());
        // At most one of the three reports is made. Private comes first because the attribute has
        // no effect there whatever the bases hold. A PHP 5 constructor counts as overriding
        // nothing even when a base has an entry. The last case needs a private entry, which a base
        // can leave only when it is abstract.
        if ((flags & VisibilityMask) == PrivateFlag)
            errors_->push_back(OverrideAttributeError(Err::OverrideIgnoredOnPrivateMethod(), at, {name}));
        else if (found == map_->end() || AstExtension::IsPhp5Constructor(decl))
            errors_->push_back(OverrideAttributeError(Err::OverrideNotSatisfied(), at, {name}));
        else if ((FlagsOf(*found->second.Member) & VisibilityMask) == PrivateFlag)
            errors_->push_back(OverrideAttributeError(Err::PrivateMethodDoesNotSatisfyOverride(), at,
                                                      {std::u16string(found->second.Member->Name().View())}));
    }
    (*map_)[key] = MemberInfo{method, false};
}

// Replaces a base's entry without comparing the two. Being an own member, the new entry keeps
// FinalizeDeclaration from listing an abstract base property of this name.
void OverloadHelper::AddImplementationProperty(const std::shared_ptr<const IFieldNode>& property) {
    (*map_)[MemberName{MemberKind::Property, property->MemberName()}] = MemberInfo{property, false};
}

// An override may keep or widen the visibility, not narrow it. Protected over public fails because
// the base's bits are 0; protected over private (1) or protected (2) passes. Private passes only
// over private, and public passes over everything.
bool OverloadHelper::CheckOverrideVisibility(uint16_t baseFlags, uint16_t newFlags) noexcept {
    switch (newFlags & VisibilityMask) {
    case PrivateFlag:
        return (baseFlags & VisibilityMask) == PrivateFlag;
    case ProtectedFlag:
        return (baseFlags & VisibilityMask) != 0;
    default:
        return true;
    }
}

// Both headers of a mismatch message go through here, so they are written with the naming of the
// checked type and show only declared types.
std::u16string OverloadHelper::Header(const IMethodNode& method) const {
    FunctionHelpers::HeaderOptions options;
    options.IncludeKeyword = false;
    options.ParameterTypes = DeclaredSources(method);
    options.ReturnTypes = DeclaredSources(method);
    options.Naming = &type_->Naming();
    return FunctionHelpers::HeaderString(method, options);
}

// Compares a method with the entry it overrides in three stages: final, visibility, signature. The
// first stage that fails ends the check, so one pair of methods gives at most one report.
void OverloadHelper::CheckOverrides(const MemberInfo& recorded, const std::shared_ptr<const IMethodNode>& method,
                                    const CheckOptions& options) {
    const IMethodNode* base = recorded.Member->AsMethod();
    if (!base)
        return;
    const MethodDecl* decl = DeclOf(*method);
    if (syntax::Name(u"__construct") == method->MemberName())
        return;
    const uint16_t baseFlags = FlagsOf(*base);
    const uint16_t newFlags = FlagsOf(*method);
    // An abstract trait method states a demand that the inherited method may already meet; it does
    // not replace that method. A final or more visible base method is therefore no error for it.
    const bool abstractTraitMethod = options.FromTrait && (newFlags & AbstractFlag) != 0;
    // A method without source has no heading, so the type's heading stands in. Trait methods are
    // marked at the `use` statement instead, as the trait's own code may lie in another file.
    const Span heading = decl ? decl->HeadingSpan() : type_->Declaration().HeadingSpan();
    const Span at = options.FromTrait ? options.Span : heading;
    if ((baseFlags & FinalFlag) != 0) {
        if (!abstractTraitMethod)
            errors_->push_back(CommonError(Err::OverridingFinal(), at,
                                           {TypeNameOf(*base), std::u16string(base->MemberName().View())}));
        return;
    }
    if (!CheckOverrideVisibility(baseFlags, newFlags)) {
        if (!abstractTraitMethod)
            errors_->push_back(CommonError(
                Err::OverrideVisibilityMismatch(), at,
                {TypeNameOf(*method), std::u16string(method->MemberName().View()) + u"()", TypeNameOf(*base),
                 std::u16string(syntax::SyntaxFacts::VisibilityString(static_cast<PhpMemberAttributes>(baseFlags)))}));
        return;
    }
    Span fixSpan = Span::Invalid();
    std::optional<std::u16string> fixText;
    if (CheckOverrideCompatibility(*base, *method, fixSpan, fixText))
        return;
    // The narrowest place known is marked: the part of the signature at fault when the check found
    // one, otherwise the whole heading.
    Span where = options.FromTrait ? options.Span : (fixSpan.IsValid() ? fixSpan : heading);
    CommonError error(Err::OverrideMismatch(), where,
                      {SimpleTypeNameOf(*method), Header(*method), SimpleTypeNameOf(*base), Header(*base)});
    if (fixText)
        error.SetText(*fixText);
    errors_->push_back(std::move(error));
}

// Without source the base is a library method, and its return type is not held against the
// override.
bool OverloadHelper::IsIgnoredBaseMethodReturnType(const IMethodNode& base) {
    return DeclOf(base) == nullptr;
}

// Compares the return type, then the base's parameters in order, then the parameters the new
// method adds, and stops at the first mismatch. On failure fixSpan and fixText may describe a
// correction; either can stay unset, so callers have to test both.
bool OverloadHelper::CheckOverrideCompatibility(const IMethodNode& base, const IMethodNode& method, Span& fixSpan,
                                                std::optional<std::u16string>& fixText) {
    fixSpan = Span::Invalid();
    fixText.reset();
    const MethodDecl* decl = DeclOf(method);

    // Return types.
    const syntax::ast::AttributeElement* attribute = nullptr;
    // `#[ReturnTypeWillChange]` on the new method waives the return type comparison; its
    // parameters are still checked.
    const bool willChange =
        decl && controlflow::analysis::helpers::SemanticUtils::HasAttribute(
                    syntax::ast::AstExtensions::GetAttributes(*decl), u"ReturnTypeWillChange", attribute);
    if (!IsIgnoredBaseMethodReturnType(base) && !willChange &&
        !CheckOverrideCompatibility(base.GetReturnType(DeclaredSources(base)),
                                    method.GetReturnType(TypeHintSources::TypeHint), true)) {
        if (decl && decl->ReturnType()) {
            fixSpan = decl->ReturnType()->Span();
        } else if (decl && decl->Signature().Span.IsValid()) {
            // An empty span just behind the closing parenthesis, which makes the text an
            // insertion: for a base that returns int, `function f($a)` gets `: int` there. A
            // return type that is already written is only marked, without a text.
            fixSpan = Span(decl->Signature().Span.End(), 0);
            fixText = u": " + base.GetReturnType(DeclaredSources(base)).ToString();
        }
        return false;
    }

    const int32_t baseCount = base.ParamsCount();
    const int32_t newCount = method.ParamsCount();
    // Stays empty for a method without source, so the fix code below tests the index against its
    // size although the index is valid for the method itself.
    std::span<syntax::ast::FormalParam* const> params;
    if (decl)
        params = decl->Signature().Parameters;
    // The first variadic parameter of the new method answers for every base
    // parameter from its position on.
    int32_t variadicAt = -1;
    for (int32_t i = 0; i < newCount; ++i)
        if (method.IsParamVariadic(i)) {
            variadicAt = i;
            break;
        }

    for (int32_t bi = 0; bi < baseCount; ++bi) {
        // A last base parameter without a name asks nothing of the override. In the new method,
        // too, a nameless parameter counts as absent.
        if (bi == baseCount - 1 && base.GetParameterName(bi).IsEmpty())
            continue;
        // With `f($a, ...$rest)` against a base of four parameters, variadicAt is 1: base position
        // 0 meets 0, and positions 1, 2 and 3 all meet 1.
        const int32_t ni = (variadicAt >= 0 && variadicAt <= bi) ? variadicAt : bi;
        if (ni >= newCount || method.GetParameterName(ni).IsEmpty()) {
            // Collects all base parameters from here on, so one fix adds everything that is
            // missing. For an untyped base f($a, $b, $c) and a new f($a), bi is 1 and the text is
            // `, $b, $c`; a method without parameters gets no leading comma.
            std::u16string text = newCount > 0 ? u", " : u"";
            for (int32_t k = bi; k < baseCount; ++k) {
                if (k > bi)
                    text += u", ";
                FunctionHelpers::ParameterString(base, text, k, DeclaredSources(base), true, false, &type_->Naming(), 0,
                                                 nullptr);
            }
            if (decl && decl->Signature().Span.IsValid()) {
                const Span list = decl->Signature().Span;
                // The text goes behind the last parameter that has a name, or right behind the
                // opening parenthesis when there is none.
                int32_t from = list.Start() + 1;
                for (auto it = params.rbegin(); it != params.rend(); ++it)
                    if (*it && (*it)->Span().IsValid() && !(*it)->Name().Value().IsEmpty()) {
                        from = (*it)->Span().End();
                        break;
                    }
                // The span reaches up to the closing parenthesis, so a comma left behind the last
                // parameter is replaced and not doubled. The maximum keeps the end from falling
                // before the start.
                fixSpan = Span::FromBounds(from, std::max(from, list.End() - 1));
                fixText = std::move(text);
            }
            return false;
        }
        // Parameter types may only widen: whatever the base accepts, the new method has to accept
        // as well.
        if (!CheckOverrideCompatibility(base.GetParameterType(bi, DeclaredSources(base)),
                                        method.GetParameterType(ni, TypeHintSources::TypeHint), false)) {
            if (ni < static_cast<int32_t>(params.size()) && params[ni]) {
                fixSpan = params[ni]->Span();
                TypeHintValue baseType = base.GetParameterType(bi, DeclaredSources(base));
                std::u16string text;
                // The fix writes the new method's parameter again under its own name, with the
                // base's type handed in for it.
                FunctionHelpers::ParameterString(method, text, ni, TypeHintSources::TypeHint, true, false,
                                                 &type_->Naming(), 0, nullptr, &baseType);
                fixText = std::move(text);
            }
            return false;
        }
        const bool newVariadic = method.IsParamVariadic(ni);
        // Callers of the base may pass any number of arguments here, which a single parameter
        // cannot take. No correction is offered.
        if (base.IsParamVariadic(bi) && !newVariadic)
            return false;
        // An argument that may be left out for the base must stay optional. A variadic parameter
        // already accepts none. For a base `$n = 5` and a new `$n`, the name alone is replaced by
        // `$n = 5`.
        if (!newVariadic && !base.GetParameterInitValue(bi).IsNull() && method.GetParameterInitValue(ni).IsNull()) {
            if (ni < static_cast<int32_t>(params.size()) && params[ni]) {
                // The name's span holds its "$".
                const Span name = params[ni]->NameSpan();
                if (name.IsValid()) {
                    fixSpan = name;
                    fixText = u"$" + std::u16string(method.GetParameterName(ni).View()) + u" = " +
                              std::u16string(base.GetParameterInitValue(bi).View());
                }
            }
            return false;
        }
    }

    // A caller that knows only the base passes no arguments for these positions, so an added
    // parameter must be variadic or have a default. The fix writes the parameter again with ` =
    // null` behind it.
    for (int32_t i = baseCount; i < newCount; ++i) {
        if (method.IsParamVariadic(i) || method.GetParameterName(i).IsEmpty() ||
            !method.GetParameterInitValue(i).IsNull())
            continue;
        if (i < static_cast<int32_t>(params.size()) && params[i]) {
            fixSpan = params[i]->Span();
            std::u16string text;
            FunctionHelpers::ParameterString(method, text, i, TypeHintSources::TypeHint, false, false, &type_->Naming(),
                                             0, nullptr);
            fixText = text + u" = null";
        }
        return false;
    }
    return true;
}

// Answers whether the new type may stand where the base's does. Missing hints are settled first,
// then hints that are written alike, and only the rest is resolved to type masks.
bool OverloadHelper::CheckOverrideCompatibility(const TypeHintValue& baseType, const TypeHintValue& newType,
                                                bool isReturn) {
    if (baseType.IsEmpty() && newType.IsEmpty())
        return true;
    // A missing hint means the opposite in the two positions. Dropping a base's return type is an
    // error, while adding one where the base has none is fine. Dropping a parameter's type is
    // fine, since the parameter then accepts everything. `never` fits every return type because
    // such a method does not return.
    if (isReturn) {
        if (newType.IsEmpty())
            return false;
        if (baseType.IsEmpty() || controlflow::typeref::helpers::TypeHelpers::IsNever(newType))
            return true;
    } else if (newType.IsEmpty()) {
        return true;
    }
    const syntax::ast::TypeRef* a = baseType.TypeHint();
    const syntax::ast::TypeRef* b = newType.TypeHint();
    if (a && b) {
        using controlflow::analysis::helpers::SemanticUtils;
        bool nullable = false;
        // Two hints of the same reserved kind match without being resolved, provided that both or
        // neither are nullable.
        for (int32_t reserved : {1, 2}) {
            bool aNullable = false;
            bool bNullable = false;
            if (SemanticUtils::IsReservedType(a, reserved, false, aNullable) &&
                SemanticUtils::IsReservedType(b, reserved, false, bNullable) && aNullable == bNullable)
                return true;
        }
        // For the reserved kinds an equal name does not settle the question, so they are kept out
        // of the name comparison below and go on to the masks.
        const bool aReserved = controlflow::analysis::helpers::SemanticUtils::IsReservedType(a, 0, false, nullable) ||
                               controlflow::analysis::helpers::SemanticUtils::IsReservedType(a, 1, false, nullable) ||
                               controlflow::analysis::helpers::SemanticUtils::IsReservedType(a, 2, false, nullable);
        auto na = a->QualifiedName();
        auto nb = b->QualifiedName();
        // The typeid test keeps two hints of different syntax from passing merely because they
        // give the same name.
        if (!aReserved && na && nb && *na == *nb && typeid(*a) == typeid(*b))
            return true;
    }

    // Both masks must be built in this one table. A bit is an index into it, so only then does the
    // same bit mean the same type on both sides.
    controlflow::typeref::TypeRefContext table;
    using controlflow::typeref::helpers::TypeHelpers;
    const typeref::TypeRefMask baseMask = TypeHelpers::GetTypeMask(baseType, table, baseType.TypeContext(), nullptr);
    const typeref::TypeRefMask newMask = TypeHelpers::GetTypeMask(newType, table, newType.TypeContext(), nullptr);
    // Return types may narrow and parameter types may widen. Swapping the roles here lets the rest
    // ask one question for both: does every type of `narrower` fit into `wider`? For a base
    // returning int|string and an override returning int, int is the narrower side.
    const typeref::TypeRefMask narrower = isReturn ? newMask : baseMask;
    const typeref::TypeRefMask wider = isReturn ? baseMask : newMask;
    if (wider.IsMixed())
        return true;
    if (narrower.IsMixed())
        return false;
    if (wider.IsVoid())
        return narrower.IsVoid();
    if (narrower.IsVoid())
        return false;
    auto types = table.GetTypes(narrower);
    // A shared bit settles a type at once; the others need the closer check. With narrower 0b101
    // and wider 0b001, index 0 passes and index 2 goes to OverrideTypeCheck. One type that fits
    // nowhere makes the whole union incompatible.
    for (auto it = types.begin(); it != types.end(); ++it)
        if ((wider.Value & (uint64_t{1} << it.Index())) == 0 && !OverrideTypeCheck(*it, wider, table))
            return false;
    return true;
}

// Decides for a single type that has no bit of its own in the wider mask whether some entry there
// still accepts it.
bool OverloadHelper::OverrideTypeCheck(const typeref::ITypeRef& type, typeref::TypeRefMask wider,
                                       const controlflow::typeref::TypeRefContext& table) {
    using typeref::PhpTypeCode;
    if (wider.IsMixed() || table.IsMixed(wider))
        return true;
    if (type.TypeCode() == PhpTypeCode::Never)
        return true;
    if (type.TypeCode() != PhpTypeCode::Object) {
        // The same kind of value written another way (a hint's "array" and a
        // signature's "array" may be different entries; "false" within "bool").
        auto widerTypes = table.GetTypes(wider);
        // Template arguments are excluded because two of them share a type code without being the
        // same type.
        for (auto it = widerTypes.begin(); it != widerTypes.end(); ++it)
            if ((*it).TypeCode() == type.TypeCode() && (*it).IsPrimitive() == type.IsPrimitive() &&
                type.TypeCode() != PhpTypeCode::TemplateArgument)
                return true;
        return false;
    }
    // A wider side that takes a plain object accepts every class, so this has to come before the
    // test for a bare object, which would otherwise be refused.
    if (table.IsAnObject(wider))
        return true;
    // A bare object may be of any class, so it does not fit a wider side that names particular
    // ones.
    if (type.IsPrimitive())
        return false;
    auto widerTypes = table.GetTypes(wider);
    for (auto it = widerTypes.begin(); it != widerTypes.end(); ++it) {
        const typeref::ITypeRef& target = *it;
        // Here inheritance decides: an override that returns Cat fits a base that returns Animal
        // when the graph knows Cat as a subclass. Primitive entries name no class to look up.
        if (target.IsClassKind() && !target.IsPrimitive() &&
            graph_->IsAssignableFrom(target.QualifiedName(), type.QualifiedName()))
            return true;
    }
    return false;
}

// An interface or trait can demand in its doc comment that classes using it extend or implement
// certain types. Only classes are held to this, and only when the base has source whose doc
// comment can be read.
void OverloadHelper::CheckExtendsImplements(const tables::ITableType& base, const syntax::ast::TypeRef* reference) {
    if (!type_->IsClass() || !(base.IsInterface() || base.IsTrait()))
        return;
    const ITypeNode* baseNode = base.AsTypeNode();
    const auto* source = baseNode ? dynamic_cast<const TypeNode*>(baseNode) : nullptr;
    if (!source)
        return;
    const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(&source->Declaration());
    if (!block)
        return;
    // Names in the tags are resolved by the naming rules of the place where the base is declared.
    // The checked type's imports could turn the same short name into another class.
    const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(&source->Declaration());
    const bool hasBaseClass = type_->BaseClassName().HasValue();
    const bool hasInterfaces = !type_->Implements().empty();
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next()) {
        const bool extends = dynamic_cast<const doccomments::RequireExtendsTag*>(entry) != nullptr;
        const bool implements = dynamic_cast<const doccomments::RequireImplementsTag*>(entry) != nullptr;
        if (!extends && !implements)
            continue;
        const auto* tag = static_cast<const doccomments::TypeVarDescTag*>(entry);
        // One tag may list several types; each is tested and reported separately.
        for (const std::u16string& member : doccomments::TypeNameParser::Split(tag->TypeName().View())) {
            const syntax::QualifiedName required =
                controlflow::NameUtils::MakeQualifiedNameSpec(member, &naming).QualifiedName();
            // A class without a parent fails every extends requirement without the graph being
            // asked.
            if ((extends ? hasBaseClass : hasInterfaces) && graph_->IsAssignableFrom(required, type_->QualifiedName()))
                continue;
            // A base that the type names itself is marked at that name. For one further up, the
            // type's own name is marked, or the heading when the type has no name, as with an
            // anonymous class.
            Span at = reference ? reference->Span() : Span::Invalid();
            if (!at.IsValid()) {
                auto* named = dynamic_cast<const syntax::ast::NamedTypeDecl*>(&type_->Declaration());
                at = named ? named->Name().Span() : type_->Declaration().HeadingSpan();
            }
            errors_->push_back(CommonError(
                extends ? Err::TypeExpectsParent() : Err::TypeExpectsInterface(), at,
                {base.IsTrait() ? u"trait" : u"interface", base.QualifiedName().ToString(), required.ToString()}));
        }
    }
}

// Tells a written `public` from an implied one, which the flags cannot do since both leave the
// visibility bits at 0.
bool OverloadHelper::HasPublicModifier(const tables::ITableFunction& method) {
    const INode* node = method.AsFunctionNode();
    const MethodDecl* decl = node ? DeclOf(*node) : nullptr;
    if (!decl)
        return false;
    // The modifiers run from the declaration's start to its name: longer than
    // "function" and the other words by at least "public" spelt out.
    const auto flags = static_cast<uint16_t>(decl->Modifiers());
    if ((flags & VisibilityMask) != 0)
        return false;
    int32_t words = static_cast<int32_t>(std::u16string_view(u"function").size());
    if ((flags & AbstractFlag) != 0)
        words += 9;
    if ((flags & FinalFlag) != 0)
        words += 6;
    if ((flags & StaticFlag) != 0)
        words += 7;
    // For an abstract method the words come to 8 + 9 = 17 characters, so 23 are needed. `abstract
    // public function` has 24 and passes; `abstract function` has 17 and does not.
    return AstExtension::ModifiersSpan(*decl).Length() >= words + 6;
}

// Has to run after all members are in, because any later one could still implement an abstract
// entry. Nothing is reported when no abstract member was recorded, when the type may stay
// abstract, or when some base could not be resolved.
void OverloadHelper::FinalizeDeclaration() {
    if ((flags_ & AbstractFlag) == 0 || AllowsAbstracts() || (flags_ & UnresolvedBase) != 0)
        return;
    std::vector<std::shared_ptr<const tables::ITableFunction>> methods;
    std::vector<std::u16string> texts;
    std::vector<std::u16string> properties;
    for (const auto& [key, info] : *map_) {
        // What remains are inherited or trait members that are still abstract. The type's own
        // entries are passed over because the type does declare them.
        if (info.IsImplementation || IsOwnMember(*info.Member) || (FlagsOf(*info.Member) & AbstractFlag) == 0)
            continue;
        if (const IMethodNode* method = info.Member->AsMethod()) {
            // Shares ownership with the recorded node while pointing at its method side, so the
            // method stays valid in the error after the map has been emptied.
            methods.push_back(std::shared_ptr<const tables::ITableFunction>(info.Member, method));
        } else {
            properties.push_back(u"$" + std::u16string(info.Member->Name().View()));
        }
    }
    // The map's order is no order a user sees: report by declaring type and name.
    auto byName = [](const std::shared_ptr<const tables::ITableFunction>& a,
                     const std::shared_ptr<const tables::ITableFunction>& b) {
        return a->QualifiedName().ToString() < b->QualifiedName().ToString();
    };
    std::sort(methods.begin(), methods.end(), byName);
    std::sort(properties.begin(), properties.end());
    const Span heading = type_->Declaration().HeadingSpan();
    std::u16string className(type_->QualifiedName().Name().View());
    if (!methods.empty()) {
        // The texts are built only after the sort and in the same loop, so that each text has the
        // index of its method.
        for (const auto& method : methods) {
            const IFunctionNode* function = method->AsFunctionNode();
            const tables::ITableTypeMember* member = method->AsTypeMember();
            std::u16string prefix;
            // Protected is always written out, public only where the abstract declaration spells
            // it, so the text follows the style of the original.
            if (member && (static_cast<uint16_t>(member->MemberAttributes()) & VisibilityMask) == ProtectedFlag)
                prefix = u"protected ";
            else if (member && HasPublicModifier(*method))
                prefix = u"public ";
            FunctionHelpers::HeaderOptions options;
            options.Naming = &type_->Naming();
            texts.push_back(function ? prefix + FunctionHelpers::HeaderString(*function, options)
                                     : std::u16string(method->QualifiedName().Name().View()));
        }
        // The pointer refers to the type but shares ownership with its lifetime owner, which keeps
        // the type alive for as long as the error holds it.
        std::shared_ptr<const tables::ITableType> self(type_->LifetimeOwner(), type_);
        errors_->push_back(UnimplementedAbstractMethodsError(heading, self, className, methods, texts));
    }
    if (!properties.empty()) {
        // Missing properties go into one report as a list, such as `$a, $b`, separate from the one
        // for methods.
        std::u16string joined;
        for (const auto& p : properties) {
            if (!joined.empty())
                joined += u", ";
            joined += p;
        }
        errors_->push_back(CommonError(Err::UnimplementedAbstracts(), heading, {className, u"properties", joined}));
    }
}

} // namespace quorvale::php::nodes::validation
