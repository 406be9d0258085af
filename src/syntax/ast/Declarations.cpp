/*
 * Implements the declaration nodes: constructors that normalise names and positions, spans worked
 * out on demand from a stored start, and the VisitMe overrides, which hand a node to the visitor
 * method for its concrete type. Data that few nodes need, such as conditional marks, hooks, base
 * constructor arguments, attributes and enum backing types, goes into the node's property bag,
 * where a missing entry means "none". Qualified and generated type names are computed from the
 * parent links on each call, so they are meaningful only once those links are set.
 */
#include "syntax/ast/Declarations.h"

#include "syntax/SourceUnit.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "text/Exceptions.h"

#include <cstdio>

namespace quorvale::php::syntax::ast {

namespace {

/// A constant named exactly "strict_types" shares one name string.
VariableName ConstantName(VariableName name) {
    // Built once, on the first call; later matches return a copy of this object instead of the
    // name passed in.
    static const VariableName strictTypes(u"strict_types");
    return name == strictTypes ? strictTypes : name;
}

syntax::Span HeadingSpanOf(syntax::Span declaration, const TypeRef* returnType, syntax::Span signature) {
    // The return type decides the end if there is one, then the parameter list, else -1. With a
    // declaration at 10, a list ending at 25 and a return type ending at 33, the heading runs from
    // 10 to 33; without the return type it stops at 25.
    int32_t end = returnType ? LangElement::ResolveEnd(returnType) : (signature.IsValid() ? signature.End() : -1);
    if (!declaration.IsValid())
        return syntax::Span::Invalid();
    return LangElement::Between(declaration.Start(), end);
}

} // namespace

ConstantDecl::ConstantDecl(syntax::Span span, VariableName name, syntax::Span nameSpan, ast::Expression* initializer)
    : LangElementEntireSpan(span), name_(ConstantName(std::move(name))), initializer_(initializer),
      nameStart_(nameSpan.IsValid() ? nameSpan.Start() : -1) {
    // The check reads the member because the parameter was moved from in the initializer list.
    if (name_.Value().IsNull())
        throw ArgumentNullException("name");
}
syntax::Span ConstantDecl::NameSpan() const {
    // Just the start is stored and the length comes from the name: FOO at 6 gives Span(6, 3). A
    // negative start marks an unknown position.
    return nameStart_ < 0 ? syntax::Span::Invalid() : syntax::Span(nameStart_, name_.Value().Length());
}

GlobalConstantDecl::IsConditionalProperty* GlobalConstantDecl::IsConditionalProperty::Instance() {
    // The marker has no state, so one static object can serve all constants and needs no arena.
    static IsConditionalProperty instance;
    return &instance;
}
void GlobalConstantDecl::SetIsConditional(bool conditional) {
    // Presence of the marker is the whole flag, so clearing it means removing the entry.
    if (conditional)
        SetProperty(IsConditionalProperty::Instance());
    else
        RemoveProperty<IsConditionalProperty>();
}
void GlobalConstantDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGlobalConstantDecl(*this);
}
void ClassConstantDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitClassConstantDecl(*this);
}
void GlobalConstDeclList::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGlobalConstDeclList(*this);
}

FunctionDecl::FunctionDecl(syntax::Span span, bool isConditional, bool returnsByReference,
                           PhpMemberAttributes modifiers, TypeRef* returnType, NameRef name,
                           NodeArray<FormalParam> parameters, syntax::Span parametersSpan, BlockStmt* body)
    : Statement(span), name_(std::move(name)), signature_{parameters, returnsByReference, parametersSpan},
      returnType_(returnType), body_(body), modifiers_(modifiers), isConditional_(isConditional) {}
syntax::Span FunctionDecl::HeadingSpan() const {
    return HeadingSpanOf(Span(), returnType_, signature_.Span);
}
void FunctionDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFunctionDecl(*this);
}

TypeDecl::TypeDecl(syntax::Span span, syntax::Span headingSpan, bool isConditional, PhpMemberAttributes modifiers,
                   bool isPartial, TypeRef* baseClass, NodeArray<TypeRef> implementsList,
                   NodeArray<TypeMemberDecl> members, syntax::Span bodySpan)
    : Statement(span), baseClass_(baseClass), interfaces_(implementsList), members_(members), headingSpan_(headingSpan),
      bodySpan_(bodySpan), memberAttributes_(modifiers) {
    // A declaration with neither property leaves the bag without an entry; with both, the word is
    // 1 | 2 = 3.
    if (isConditional || isPartial) {
        // The flag word is made on first need and kept with the node.
        flags_.Flags =
            (isConditional ? TypeDeclData::IsConditionalFlag : 0) | (isPartial ? TypeDeclData::IsPartialFlag : 0);
        // The bag gets the address of a member of this same node, so the entry is good only while
        // the node stays where it is.
        SetProperty(&flags_);
    }
}
bool TypeDecl::IsConditional() const {
    auto* data = GetProperty<TypeDeclData>();
    // No entry means that neither flag was set at construction.
    return data && (data->Flags & TypeDeclData::IsConditionalFlag) != 0;
}
bool TypeDecl::IsPartial() const {
    auto* data = GetProperty<TypeDeclData>();
    return data && (data->Flags & TypeDeclData::IsPartialFlag) != 0;
}

syntax::QualifiedName NamedTypeDecl::QualifiedName() const {
    // Three cases follow. A class C in namespace A\B takes the path [A, B]; in a namespace held as
    // the simple name A it takes the one-part path [A]; with no namespace, or an unnamed one, the
    // path is empty. The result is marked fully qualified in all three.
    const NamespaceDecl* ns = ContainingNamespace();
    if (ns && !ns->QualifiedName().QualifiedName().Namespaces().empty())
        return syntax::QualifiedName(name_.Name(), ns->QualifiedName().QualifiedName().NamespacesArray(), true);
    if (ns && !ns->QualifiedName().QualifiedName().Name().Value().IsEmpty()) {
        // A namespace is a qualified name with an empty base name; a parser may
        // also give it as a simple name.
        std::vector<syntax::Name> parts{ns->QualifiedName().QualifiedName().Name()};
        return syntax::QualifiedName(name_.Name(), std::move(parts), true);
    }
    return syntax::QualifiedName(name_.Name(), syntax::Name::EmptyNames(), true);
}
void NamedTypeDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitNamedTypeDecl(*this);
}

std::u16string AnonymousTypeDecl::GeneratePhpLikeName(std::u16string_view filePath, int32_t start) {
    std::u16string name = u"class@anonymous";
    // Added as a separate character because a literal read as a null-terminated string would end
    // at it. Users of the name must go by its length for the same reason.
    name.push_back(u'\0');
    name.append(filePath);
    char hex[16];
    // The cast gives a negative start a defined form: 300 becomes 0000012C and -1 becomes
    // FFFFFFFF. Eight digits and the terminator fit in the buffer.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(start));
    for (const char* c = hex; *c; ++c)
        name.push_back(static_cast<char16_t>(*c));
    return name;
}
syntax::Name AnonymousTypeDecl::Name() const {
    // Nothing is cached, so a name read before the node is linked to its source unit differs from
    // one read afterwards.
    const syntax::SourceUnit* unit = ContainingSourceUnit();
    std::u16string_view path = unit ? unit->FilePath() : std::u16string_view(u"<unknown>");
    return syntax::Name(GeneratePhpLikeName(path, Span().Start()));
}
syntax::QualifiedName AnonymousTypeDecl::QualifiedName() const {
    return syntax::QualifiedName(Name(), syntax::Name::EmptyNames(), true);
}
void AnonymousTypeDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitAnonymousTypeDecl(*this);
}

MethodDecl::MethodDecl(syntax::Span span, const NameRef& name, bool returnsByReference,
                       NodeArray<FormalParam> parameters, syntax::Span parametersSpan, TypeRef* returnType,
                       PhpMemberAttributes modifiers, BaseCtorParamsHolder* baseCtorParams, BlockStmt* body)
    : TypeMemberDecl(span, modifiers),
      name_(Intern(name.Name())), signature_{parameters, returnsByReference, parametersSpan}, returnType_(returnType),
      body_(body), nameStart_(name.Span().IsValid() ? name.Span().Start() : -1) {
    // An empty argument list is dropped, so finding the property means there is at least one
    // argument. The bag is handed the caller's holder, which must live as long as the node.
    if (baseCtorParams && !baseCtorParams->Parameters.empty())
        SetProperty(baseCtorParams);
}
syntax::Name MethodDecl::Intern(const syntax::Name& name) {
    std::u16string_view text = name.View();
    // The first character is a cheap filter that spares ordinary method names the lookup.
    if (!text.empty() && text[0] == u'_') {
        if (const syntax::Name* special = syntax::Name::SpecialMethodNames::Find(name))
            if (special->View() == text)
                return *special;
    }
    return name;
}
syntax::Span MethodDecl::HeadingSpan() const {
    return HeadingSpanOf(Span(), returnType_, signature_.Span);
}
void MethodDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitMethodDecl(*this);
}

syntax::Span FieldDecl::NameSpan() const {
    syntax::Span span = Span();
    // The added one covers the dollar sign, which the name does not include: $count at 40 gives
    // Span(40, 6).
    return span.IsValid() ? syntax::Span(span.Start(), name_.Value().Length() + 1) : syntax::Span::Invalid();
}
FieldDecl* FieldDecl::operator[](std::size_t index) {
    if (index != 0)
        throw ArgumentOutOfRangeException("index");
    return this;
}
void FieldDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFieldDecl(*this);
}
void FieldDeclList::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFieldDeclList(*this);
}
void ConstDeclList::VisitMe(TreeVisitor& visitor) {
    visitor.VisitConstDeclList(*this);
}
void EnumCaseDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEnumCaseDecl(*this);
}
void PropertyHookDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPropertyHookDecl(*this);
}
void PropertyDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPropertyDecl(*this);
}
void TraitsUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTraitsUse(*this);
}
void TraitsUse::TraitAdaptationPrecedence::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTraitAdaptationPrecedence(*this);
}
void TraitsUse::TraitAdaptationAlias::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTraitAdaptationAlias(*this);
}
void TraitAdaptationBlock::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTraitAdaptationBlock(*this);
}

// Translates the packed parameter flags back into member attributes. Flags 0xD0, that is 0x10 |
// 0x40 | 0x80, give Private, PrivateSet and ReadOnly.
PhpMemberAttributes FormalParam::ConstructorPropertyFlags() const noexcept {
    uint8_t flags = ParamFlags();
    auto result = PhpMemberAttributes::Public;
    // The visibility is a two-bit value, so it is masked and compared as a whole;
    // VisibilityProtected contains the bits of both other values. With no visibility bits the
    // result stays Public, as for a parameter marked just read-only.
    switch (flags & VisibilityMask) {
    case VisibilityPrivate:
        result = PhpMemberAttributes::Private;
        break;
    case VisibilityProtected:
        result = PhpMemberAttributes::Protected;
        break;
    default:
        break;
    }
    switch (flags & SetVisibilityMask) {
    case SetPublic:
        result |= PhpMemberAttributes::PublicSet;
        break;
    case SetPrivate:
        result |= PhpMemberAttributes::PrivateSet;
        break;
    case SetProtected:
        result |= PhpMemberAttributes::ProtectedSet;
        break;
    // Without a set-visibility nothing is added, which keeps "not written" apart from an explicit
    // PublicSet.
    default:
        break;
    }
    if (flags & IsReadOnly)
        result |= PhpMemberAttributes::ReadOnly;
    if (flags & IsFinal)
        result |= PhpMemberAttributes::Final;
    return result;
}
NodeArray<PropertyHookDecl> FormalParam::PropertyHooks() const {
    auto* hooks = GetProperty<FormalParamEx::HooksProperty>();
    return hooks ? hooks->Hooks : NodeArray<PropertyHookDecl>();
}
void FormalParam::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFormalParam(*this);
}

// The caller's flags count only for by-reference and variadic; promotion bits in them are masked
// off and derived from the modifiers instead. Flags 0x11 without modifiers are stored as 0x01.
FormalParamEx::FormalParamEx(syntax::Span span, const VariableNameRef& name, TypeRef* typeHint, uint8_t flags,
                             ast::Expression* defaultValue, PhpMemberAttributes modifiers, HooksProperty* hooks)
    : FormalParam(span, name.Name()), typeHint_(typeHint), defaultValue_(defaultValue), nameSpan_(name.Span()),
      flags_(static_cast<uint8_t>((flags & (IsByRef | IsVariadic)) | ModifiersToFlags(modifiers))) {
    if (hooks && !hooks->Hooks.empty())
        SetProperty(hooks);
}
uint8_t FormalParamEx::ModifiersToFlags(PhpMemberAttributes modifiers) noexcept {
    auto bits = static_cast<int32_t>(static_cast<uint16_t>(modifiers));
    // A public promotion sets none of the tested visibility bits, so PromotedProperty is what
    // tells it from a plain parameter. Final on its own does not count as promotion here and
    // yields 0.
    if ((bits & static_cast<int32_t>(PhpMemberAttributes::PromotedProperty)) == 0 && (bits & (0x3 | 0x4 | 0x7000)) == 0)
        return 0;
    // From here on the parameter is promoted. PromotedProperty with bits 0x2 and 0x4 gives 0x18 |
    // 0x80 = 0x98.
    int32_t flags = 0;
    switch (bits & 0x3) {
    case 1:
        flags |= VisibilityPrivate;
        break;
    case 2:
        flags |= VisibilityProtected;
        break;
    default:
        flags |= VisibilityPublic;
        break;
    }
    // The bits are tested in turn and the first match wins, so a single set-visibility is stored
    // even if several bits are set.
    if (bits & 0x1000)
        flags |= SetPublic;
    else if (bits & 0x2000)
        flags |= SetPrivate;
    else if (bits & 0x4000)
        flags |= SetProtected;
    if (bits & 0x4)
        flags |= IsReadOnly;
    if (bits & static_cast<int32_t>(PhpMemberAttributes::Final))
        flags |= IsFinal;
    // The largest result is 0x18 | 0x60 | 0x80 | 0x02 = 0xFA, so the narrowing loses nothing.
    return static_cast<uint8_t>(flags);
}

void FormalTypeParam::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFormalTypeParam(*this);
}

syntax::Span AttributeElement::Span() const {
    // Without a valid argument list the class reference alone gives the range. In #[Foo(1)]
    // starting at 0 the element runs from 2 to 8.
    if (!callSignature_.Span().IsValid())
        return classType_ ? classType_->Span() : syntax::Span::Invalid();
    return Between(ResolveStart(classType_), callSignature_.Span().End());
}
void AttributeElement::VisitMe(TreeVisitor& visitor) {
    visitor.VisitAttribute(*this);
}
void AttributeGroup::VisitMe(TreeVisitor& visitor) {
    visitor.VisitAttributeGroup(*this);
}

NodeArray<AttributeGroup> AstExtensions::GetAttributes(const AstNode& node) {
    auto* groups = node.GetProperty<AttributeGroups>();
    return groups ? groups->Groups : NodeArray<AttributeGroup>();
}
void AstExtensions::SetAttributes(NodeArena& arena, AstNode& node, NodeArray<AttributeGroup> groups) {
    // An empty list is never stored, so a missing entry is the one form of "no attributes".
    // Setting a new list replaces the old one as a whole.
    if (groups.empty())
        node.RemoveProperty<AttributeGroups>();
    else
        node.SetProperty(arena.New<AttributeGroups>(groups));
    // The groups belong to the element they are set on, as a walk of the
    // tree would link them.
    if (auto* element = dynamic_cast<LangElement*>(&node))
        for (AttributeGroup* group : groups)
            if (group)
                group->SetContainingElement(element);
}
void AstExtensions::SetEnumBackingType(NodeArena& arena, TypeDecl& typeDecl, TypeRef* type) {
    if (type)
        typeDecl.SetProperty(arena.New<EnumBackingType>(type));
    else
        typeDecl.RemoveProperty<EnumBackingType>();
}
TypeRef* AstExtensions::GetEnumBackingType(const TypeDecl& typeDecl) {
    // The setter does not test for an enum; this check hides a type stored on another kind of
    // declaration.
    if (!PhpMemberAttributesExtensions::IsEnum(typeDecl.MemberAttributes()))
        return nullptr;
    auto* backing = typeDecl.GetProperty<EnumBackingType>();
    return backing ? backing->Type : nullptr;
}

} // namespace quorvale::php::syntax::ast
