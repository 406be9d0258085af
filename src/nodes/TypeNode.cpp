/*
 * Builds the semantic node of one PHP type declaration and answers questions about its names,
 * members, traits, interfaces and type context. The constructor reads the names, trait uses, base
 * class and template tags at once, then builds a chain of extensions for members that come from
 * doc comments or frameworks. Declared methods, fields and constants wait until first asked for.
 * They are then built under their own once flag, sorted by name and kept, which is what lets the
 * lookups by name use a binary search. Lookups combine the declared members with those of traits
 * and extensions, in an order that differs between methods, fields and constants. Nodes are owned
 * by the type and handed out through `Share`.
 */
#include "nodes/TypeNode.h"

#include "nodes/AstExtension.h"
#include "nodes/ClassConstantNode.h"
#include "nodes/ConstructorPropertyNode.h"
#include "nodes/EnumCaseNode.h"
#include "nodes/FacadeHelpers.h"
#include "nodes/FieldDeclNode.h"
#include "nodes/MethodNode.h"
#include "nodes/NodeComparerByName.h"
#include "nodes/PhpDocFieldNode.h"
#include "nodes/PhpDocMethodNode.h"
#include "nodes/PropertyNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNodeEloquentExtension.h"
#include "nodes/TypeNodeEnum.h"
#include "nodes/TypeNodeFacade.h"
#include "nodes/TypeNodeLivewireComponentExtension.h"
#include "nodes/TypeNodeMixins.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParser.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/NodeCast.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"
#include "types/MergedVar.h"
#include "types/NameUtils.h"
#include "types/SemanticUtils.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes {

using controlflow::NameUtils;
using controlflow::analysis::tables::MergedConstant;
using controlflow::analysis::tables::MergedFunction;
using controlflow::analysis::tables::MergedVar;
using controlflow::typeref::TypeRefContextExtensions;
using controlflow::typeref::TypeRefMaskParser;
using doccomments::DocCommentExtensions;
using syntax::PhpMemberAttributes;
using syntax::ast::NodeCast;
using typeref::QualifiedNameSpec;
using typeref::TypeSpec;

namespace {

// Gives null for a null entry as well as for an entry of another class, so the result can be
// tested directly in an `if`.
template <class Tag>
const Tag* AsTag(const php::ast::docblock::IDocEntry* entry) {
    return dynamic_cast<const Tag*>(entry);
}

// The base class as written, with the type text of a matching `@extends` tag.
QualifiedNameSpec ResolveBaseClass(const syntax::ast::TypeDecl& declaration, const syntax::NamingContext& naming,
                                   const php::ast::docblock::IDocBlock* block) {
    // A missing base, or one without a usable name, gives an empty spec, which `ToString` later
    // sees through `HasValue`.
    const auto* base = NodeCast<syntax::ast::TypeRef>(declaration.BaseClass());
    if (!base)
        return {};
    std::optional<syntax::QualifiedName> name = base->QualifiedName();
    if (!name || name->Name().Value().IsEmpty())
        return {};
    // `extends parent` names no class; `extends \parent` does.
    if (name->IsSimpleName() && !name->IsFullyQualifiedName() && name->Name().IsReservedClassName())
        return {};
    // This result, with no type text, stands when no tag matches.
    QualifiedNameSpec result(*name, TypeSpec());
    for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
         entry = entry->Next()) {
        const auto* tag = AsTag<doccomments::ExtendsImplementsTag>(entry);
        if (!tag || tag->TypeName().IsEmpty())
            continue;
        for (const std::u16string& member : doccomments::TypeNameParser::Split(tag->TypeName().View())) {
            QualifiedNameSpec nameSpec = NameUtils::MakeQualifiedNameSpec(member, &naming).ReplaceParent(*name);
            const syntax::QualifiedName& writtenName = nameSpec.QualifiedName();
            // A tag counts if it names the base class itself or plain `parent`. For `class A
            // extends B` with `@extends B<int>` the names are equal, so the written type text is
            // kept; a tag naming some other class changes nothing.
            if (writtenName == *name ||
                (writtenName.IsSimpleName() && writtenName.Name() == syntax::Name::ParentClassName())) {
                // The name stays the one from the declaration, even if the tag said `parent`; the
                // tag gives just the type text.
                result = QualifiedNameSpec(*name, nameSpec.Written());
                // Leaves the inner loop only. Later tags are still read, so with `@extends B<int>`
                // followed by `@extends B<string>` the second one wins.
                break;
            }
        }
    }
    return result;
}

using SpecList = std::vector<QualifiedNameSpec>;

// Made on first use and then shared by the types that end up with no interfaces, so they need no
// list of their own. Initialising a function static is thread-safe.
const std::shared_ptr<const SpecList>& EmptySpecs() {
    static const auto empty = std::make_shared<const SpecList>();
    return empty;
}

// The implicit interfaces of a pure enum and of a string-backed one are the
// same for every enum, so they are made once.
const std::shared_ptr<const SpecList>& PureEnumSpecs() {
    static const auto specs = std::make_shared<const SpecList>(
        SpecList{QualifiedNameSpec(syntax::QualifiedName::Parse(u"UnitEnum", true), TypeSpec())});
    return specs;
}

// For `int` the first entry carries the text `\BackedEnum<int>`, and `UnitEnum` follows with no
// type text. `Implements` compares whole lists with the shared ones, so the order of the two
// entries must stay the same wherever such a list is made.
SpecList BackedEnumSpecs(std::u16string_view backingType) {
    std::u16string text = u"\\BackedEnum<";
    text.append(backingType);
    text.push_back(u'>');
    return SpecList{QualifiedNameSpec(syntax::QualifiedName::Parse(u"BackedEnum", true), TypeSpec(text)),
                    QualifiedNameSpec(syntax::QualifiedName::Parse(u"UnitEnum", true), TypeSpec())};
}

// Only the string form is shared; an enum with another backing type keeps a list of its own.
const std::shared_ptr<const SpecList>& StringEnumSpecs() {
    static const auto specs = std::make_shared<const SpecList>(BackedEnumSpecs(u"string"));
    return specs;
}

// The backing type of an enum as written ("int", "string"), empty for a pure enum.
std::u16string BackingTypeText(const syntax::ast::TypeDecl& declaration) {
    // An empty text is how `Implements` tells a pure enum from a backed one.
    const syntax::ast::TypeRef* type = syntax::ast::AstExtensions::GetEnumBackingType(declaration);
    return type ? type->ToString() : std::u16string();
}

// The Build methods use this to pass over null members and those without a containing element, so
// that no node is made for them.
bool IsCollected(const syntax::ast::LangElement* member) {
    return member && member->ContainingElement();
}

// The unique pointers keep owning the nodes; the list receives handles made by `owner`, which
// therefore has to be the node that holds them. Entries already in the list stay in front.
template <class TTarget, class TNode>
void AppendShared(NodeList<TTarget>& list, const BaseAstNode& owner, std::span<const std::unique_ptr<TNode>> nodes) {
    list.reserve(list.size() + nodes.size());
    for (const auto& node : nodes)
        list.push_back(owner.Share<TTarget>(node.get()));
}

// All nodes of one name as one: none, the node itself, or a merged node.
template <class TMerged, class TContract, class TNode>
std::shared_ptr<const TContract> MergeHits(const BaseAstNode& owner, std::span<const std::unique_ptr<TNode>> hits) {
    // The common case of a single hit returns the node itself and needs neither a vector nor a
    // merge.
    if (hits.size() == 1)
        return owner.Share<TContract>(hits.front().get());
    std::vector<std::shared_ptr<const TContract>> parts;
    parts.reserve(hits.size());
    for (const auto& hit : hits)
        parts.push_back(owner.Share<TContract>(hit.get()));
    // No hits also end here, with an empty span. The lookups test the result for null to decide
    // whether to search further, so merging nothing has to give null.
    return TMerged::Merge(std::span<const std::shared_ptr<const TContract>>(parts));
}

// An empty target takes over the other list's buffer; otherwise the handles are moved one by one
// behind those already there.
template <class TTarget>
void AppendList(NodeList<TTarget>& list, NodeList<TTarget>&& more) {
    if (list.empty())
        list = std::move(more);
    else
        list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The declared members with the declared flag, those of the traits with the
// traits flag, then what each extension adds.
template <class TTarget, class TNode, class TTraitMembers, class TExtensionMembers>
NodeList<TTarget> MembersByFlags(const TypeNode& type, MemberQueryFlags flags,
                                 std::span<const std::unique_ptr<TNode>> declared, TTraitMembers ofTraits,
                                 TExtensionMembers ofExtension) {
    // Nothing is dropped here for having the same name as an earlier member; callers get the lists
    // one after the other.
    NodeList<TTarget> list;
    if (text::HasFlag(flags, MemberQueryFlags::Declared))
        AppendShared<TTarget>(list, type, declared);
    // The trait members come from a callback so that they are gathered only when the flag is set
    // and the type uses a trait.
    if (text::HasFlag(flags, MemberQueryFlags::Traits) && !type.TraitUses().empty())
        AppendList(list, ofTraits());
    // The extensions are asked whatever the flags are, and each has to check them for itself. With
    // `Declared` alone the doc comment extension is still called, but returns an empty list.
    for (const TypeNodeExtension* extension = type.Extensions(); extension; extension = extension->Next())
        AppendList(list, ofExtension(*extension));
    return list;
}

} // namespace

// The declaration must not be null, as the initialisers already read from it; `CreateArray` leaves
// null entries out before it gets here.
TypeNode::TypeNode(const syntax::ast::TypeDecl* declaration, const BaseAstNode* parent)
    : BaseAstNode(parent, declaration), declaration_(declaration), naming_(&NameUtils::GetNamingContext(declaration)),
      qualifiedName_(declaration->QualifiedName()) {
    std::u16string text = qualifiedName_.ToString();
    // The name is kept without the leading separator: `\App\User` becomes `App\User`.
    if (!text.empty() && text.front() == u'\\')
        text.erase(0, 1);
    name_ = text::SharedString::Make(text);

    // Trait uses keep their source order, and `TraitAdaptations` later relies on the same
    // positions.
    for (const syntax::ast::TypeMemberDecl* member : declaration->Members())
        if (const auto* use = NodeCast<syntax::ast::TraitsUse>(member))
            traitUses_.push_back(use);

    const php::ast::docblock::IDocBlock* block = PHPDocBlock();
    // Passes the doc block along, so that the base class gets its template arguments here and
    // `GetParentTypeRef` needs no second look at the tags.
    baseClassName_ = ResolveBaseClass(*declaration, *naming_, block);

    // A `@template` tag without an identifier cannot be referred to, so it gets no alias.
    for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
         entry = entry->Next())
        if (const auto* tag = AsTag<doccomments::TemplateTag>(entry); tag && !tag->IdentifierName().IsEmpty())
            typeArguments_.push_back(typeref::TypeAliasRef::Create(tag, naming_, this));

    // Each extension that applies goes in front of the chain, so the doc
    // comment's own members are asked first and the frameworks' last.
    std::unique_ptr<const TypeNodeExtension> chain;
    // The steps below pass `*this` on before construction has ended. Names, trait uses, base class
    // and template arguments are set by now, but `extensions_` is not, so anything called here
    // must not count on members that extensions add. The tables may be null, and the local pointer
    // holds them until the last extension is made.
    const std::shared_ptr<const tables::ITables> tables = ProjectTables();
    TypeNodeLivewireComponentExtension::CreateIfAppliable(*this, tables.get(), chain);
    TypeNodeEloquentExtension::CreateIfAppliable(*this, tables.get(), chain);
    // A facade extension is tried only for a class whose declaration yields an accessor.
    if (const std::u16string accessor = FacadeHelpers::ResolveFacadeAccessor(*declaration); !accessor.empty())
        TypeNodeFacade::CreateIfAppliable(*this, tables.get(), accessor, chain);
    TypeNodeEnum::CreateIfAppliable(*this, chain);
    // Put on last and so asked first. If all of them apply, a lookup goes through doc comment,
    // enum, facade, Eloquent and Livewire in that order.
    extensions_ = PhpDocExtension::CreateIfAppliable(*this, std::move(chain));
}

// Defined here, where the node and extension classes are complete, because a unique pointer needs
// the complete type to delete what it owns.
TypeNode::~TypeNode() = default;

std::vector<std::unique_ptr<TypeNode>> TypeNode::CreateArray(std::span<syntax::ast::TypeDecl* const> declarations,
                                                             const BaseAstNode* parent) {
    std::vector<std::unique_ptr<TypeNode>> nodes;
    nodes.reserve(declarations.size());
    // Null declarations are skipped, so the result can be shorter than the input and positions in
    // the two need not match: three declarations with a null in the middle give two nodes.
    for (const syntax::ast::TypeDecl* declaration : declarations)
        if (declaration)
            nodes.push_back(std::make_unique<TypeNode>(declaration, parent));
    return nodes;
}

bool TypeNode::IsAnonymous() const {
    return NodeCast<syntax::ast::AnonymousTypeDecl>(declaration_) != nullptr;
}

// Works out the doc comment flags on first use. The `Computed` bit tells a type that has none of
// the flags from one not yet looked at, so callers must test single bits and not compare the whole
// value with zero.
uint16_t TypeNode::GetExtraFlags() const {
    uint16_t flags = extraFlags_.load(std::memory_order_acquire);
    if (flags & Computed)
        return flags;
    uint16_t low = Computed;
    const php::ast::docblock::IDocBlock* block = PHPDocBlock();
    for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
         entry = entry->Next()) {
        if (AsTag<doccomments::IgnoreTag>(entry))
            low |= Ignored;
        else if (AsTag<doccomments::InternalTag>(entry))
            low |= Internal;
    }
    // Only the fact of being deprecated is kept; the reason is dropped.
    std::optional<std::u16string> reason;
    if (controlflow::analysis::helpers::SemanticUtils::IsDeprecated(declaration_, reason))
        low |= Deprecated;
    // Racing writers set the same low bits; the upper bits stay as they are.
    return static_cast<uint16_t>(extraFlags_.fetch_or(low, std::memory_order_acq_rel) | low);
}

// Deprecation is not part of the kind; it takes effect in `CheckTargetPlatform`.
NodeKind TypeNode::Kind() const {
    const uint16_t flags = GetExtraFlags();
    NodeKind kind = NodeKind::Type;
    if (flags & Ignored)
        kind |= NodeKind::IsIgnored;
    if (flags & Internal)
        kind |= NodeKind::IsInternal;
    return kind;
}

// Only a deprecated type goes on to the base check. For others both output strings are cleared, so
// that text from an earlier call cannot be taken for this type's.
int32_t TypeNode::CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                      std::u16string& message) const {
    if (GetExtraFlags() & Deprecated)
        return BaseAstNode::CheckTargetPlatform(target, version, message);
    version.clear();
    message.clear();
    return NoRestriction;
}

// Text for people reading a dump, such as `AST: final class App\User`. The interfaces are those
// written in the declaration, so the implicit ones of an enum that `Implements` adds do not show.
std::u16string TypeNode::ToString() const {
    std::u16string text = u"AST: ";
    if (IsAbstract() && IsClass())
        text += u"abstract ";
    if (IsFinal())
        text += u"final ";
    if (IsReadOnly())
        text += u"readonly ";
    text += IsInterface() ? u"interface " : IsTrait() ? u"trait " : IsEnum() ? u"enum " : u"class ";
    text += name_.View();
    if (baseClassName_.HasValue()) {
        text += u" extends ";
        text += baseClassName_.QualifiedName().ToString();
    }
    // Cleared only after a name has been written, so the keyword still appears once if the first
    // entries have no name. An interface lists its parents with `extends`, other types with
    // `implements`.
    bool first = true;
    for (const syntax::ast::TypeRef* type : declaration_->Interfaces())
        if (std::optional<syntax::QualifiedName> name = type ? type->QualifiedName() : std::nullopt) {
            text += first ? (IsInterface() ? u" extends " : u" implements ") : u", ";
            text += name->ToString();
            first = false;
        }
    return text;
}

// The list is made once, in three steps: implicit enum interfaces, those written in the
// declaration, then type texts from the doc comment. The returned span points into the list held
// by this node and must not outlive it.
std::span<const QualifiedNameSpec> TypeNode::Implements() const {
    std::call_once(implementsOnce_, [this] {
        SpecList list;
        if (IsEnum()) {
            const std::u16string backing = BackingTypeText(*declaration_);
            if (backing.empty())
                list = *PureEnumSpecs();
            else
                list = BackedEnumSpecs(backing);
        }
        // 0 for a type that is no enum, 1 for a pure enum and 2 for a backed one. The check at the
        // end uses it to see whether the declaration added anything.
        const std::size_t implicitCount = list.size();
        for (const syntax::ast::TypeRef* type : declaration_->Interfaces())
            if (std::optional<syntax::QualifiedName> name = type ? type->QualifiedName() : std::nullopt)
                list.emplace_back(*name, TypeSpec());
        const php::ast::docblock::IDocBlock* block = PHPDocBlock();
        for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
             entry = entry->Next()) {
            const auto* tag = AsTag<doccomments::ExtendsImplementsTag>(entry);
            if (!tag || tag->TypeName().IsEmpty())
                continue;
            // Tags only refine entries that are already listed. With `implements A`, the tag
            // `@implements A<int>` gives that entry its type text, while a tag for an interface
            // the type does not declare is ignored.
            for (const std::u16string& member : doccomments::TypeNameParser::Split(tag->TypeName().View())) {
                QualifiedNameSpec nameSpec = NameUtils::MakeQualifiedNameSpec(member, naming_);
                for (QualifiedNameSpec& item : list)
                    if (item.QualifiedName() == nameSpec.QualifiedName()) {
                        item = QualifiedNameSpec(item.QualifiedName(), nameSpec.Written());
                        // Stops at the first entry of that name; a later tag for the same name
                        // overwrites its type text.
                        break;
                    }
            }
        }
        // The shared forms when nothing was added to the implicit entries.
        if (list.size() == implicitCount) {
            if (implicitCount == 0) {
                implements_ = EmptySpecs();
                return;
            }
            // The contents are compared as well as the count, because a tag may have changed the
            // type text of an implicit entry. The equality has to cover that text: `enum E: int`
            // has the same two names as a string-backed enum and must not be given the string
            // list.
            if (list == *PureEnumSpecs()) {
                implements_ = PureEnumSpecs();
                return;
            }
            if (list == *StringEnumSpecs()) {
                implements_ = StringEnumSpecs();
                return;
            }
        }
        // The list lives as long as the node, so spare capacity is given back.
        list.shrink_to_fit();
        implements_ = std::make_shared<const SpecList>(std::move(list));
    });
    return *implements_;
}

// The entry at a position belongs to the trait use at the same position in `traitUses_`. A null
// use therefore gets an empty adaptation instead of being left out, which would shift those after
// it.
std::span<const std::shared_ptr<const TraitAdaptation>> TypeNode::TraitAdaptations() const {
    std::call_once(adaptationsOnce_, [this] {
        std::vector<std::shared_ptr<const TraitAdaptation>> list;
        list.reserve(traitUses_.size());
        for (const syntax::ast::TraitsUse* use : traitUses_)
            list.push_back(use ? TraitAdaptation::Create(*use) : TraitAdaptation::Empty());
        adaptations_ = std::move(list);
    });
    return adaptations_;
}

// Declared members.

void TypeNode::BuildMethods() const {
    // Filled in a local list and moved over only when sorted, so an exception leaves `methods_`
    // untouched and the next call starts again.
    std::vector<std::unique_ptr<MethodNode>> list;
    for (const syntax::ast::TypeMemberDecl* member : declaration_->Members())
        if (const auto* method = NodeCast<syntax::ast::MethodDecl>(member); method && IsCollected(method))
            list.push_back(std::make_unique<MethodNode>(*method, this));
    // PHP method names ignore case, and `GetMethod` searches with this same comparer; with another
    // order here the binary search would miss methods. Methods of equal name all stay and are
    // merged at lookup.
    NodeComparerByName::OrdinalIgnoreCase().Sort(list);
    methods_ = std::move(list);
}

// Fields come from three places: field lists, constructor parameters that declare a property, and
// property declarations. All go into one list so that a single search covers them.
void TypeNode::BuildFields() const {
    std::vector<std::unique_ptr<FieldNode>> list;
    for (const syntax::ast::TypeMemberDecl* member : declaration_->Members()) {
        if (const auto* fields = NodeCast<syntax::ast::FieldDeclList>(member)) {
            for (const syntax::ast::FieldDecl* field : fields->Fields())
                if (IsCollected(field))
                    list.push_back(std::make_unique<FieldDeclNode>(field, fields, this));
        } else if (const auto* method = NodeCast<syntax::ast::MethodDecl>(member)) {
            // Parameters can declare properties only in a constructor, so other methods are passed
            // over.
            if (!IsCollected(method) || !AstExtension::IsPhp5Constructor(method))
                continue;
            // One flag out of the mask is enough. For `__construct(private int $id, $name)` only
            // `id` becomes a field.
            for (const syntax::ast::FormalParam* parameter : method->Signature().Parameters)
                if (const auto* promoted = NodeCast<syntax::ast::FormalParamEx>(parameter);
                    promoted && (promoted->ParamFlags() & syntax::ast::FormalParam::ConstructorPropertyMask) != 0)
                    list.push_back(std::make_unique<ConstructorPropertyNode>(promoted, method, this));
        } else if (const auto* property = NodeCast<syntax::ast::PropertyDecl>(member)) {
            if (IsCollected(property))
                list.push_back(std::make_unique<PropertyNode>(property, this));
        }
    }
    // Variable names are case-sensitive in PHP, so `$id` and `$ID` are two fields. `GetField` and
    // this sort must use the same comparer.
    NodeComparerByName::Ordinal().Sort(list);
    fields_ = std::move(list);
}

// Enum cases are kept among the constants, since PHP reads both as `Type::Name`; one search in
// `GetConstant` finds either.
void TypeNode::BuildConstants() const {
    std::vector<std::unique_ptr<ConstantNode>> list;
    for (const syntax::ast::TypeMemberDecl* member : declaration_->Members()) {
        if (const auto* constants = NodeCast<syntax::ast::ConstDeclList>(member)) {
            for (const syntax::ast::ClassConstantDecl* constant : constants->Constants())
                if (IsCollected(constant))
                    list.push_back(std::make_unique<ClassConstantNode>(constant, this));
        } else if (const auto* enumCase = NodeCast<syntax::ast::EnumCaseDecl>(member)) {
            if (IsCollected(enumCase))
                list.push_back(std::make_unique<EnumCaseNode>(enumCase, this));
        }
    }
    NodeComparerByName::Ordinal().Sort(list);
    constants_ = std::move(list);
}

// Concurrent first callers wait until one of them has built the list. The building code, including
// the constructor of `MethodNode`, which receives this type, must not ask for the same list again,
// as re-entering `call_once` with the same flag never gets out.
std::span<const std::unique_ptr<MethodNode>> TypeNode::MethodsFromDecls() const {
    std::call_once(methodsOnce_, [this] { BuildMethods(); });
    return methods_;
}

// Has its own once flag, so building the methods may ask for fields, and a caller that needs only
// one kind pays for that kind alone.
std::span<const std::unique_ptr<FieldNode>> TypeNode::FieldsFromDecls() const {
    std::call_once(fieldsOnce_, [this] { BuildFields(); });
    return fields_;
}

std::span<const std::unique_ptr<ConstantNode>> TypeNode::ClassConstantsFromDecls() const {
    std::call_once(constantsOnce_, [this] { BuildConstants(); });
    return constants_;
}

// Lookup by name.

std::shared_ptr<const tables::ITableFunction> TypeNode::TryFindMethod(const TypeNodeExtension* extension,
                                                                      const syntax::Name& name) {
    // The first extension with an answer wins and later ones are not asked, so the order set up in
    // the constructor decides between equal names. An empty chain gives null.
    for (; extension; extension = extension->Next())
        if (auto found = extension->TryGetMethod(name))
            return found;
    return nullptr;
}

std::shared_ptr<const tables::ITableFunction> TypeNode::GetMethod(const syntax::Name& name) const {
    return GetMethod(name, nullptr);
}

// A method of the class itself hides one from a trait, as in PHP, so traits are searched only when
// nothing is declared. `visited` is merely handed on to that search; the public overload starts
// with none.
std::shared_ptr<const tables::ITableFunction> TypeNode::GetMethod(const syntax::Name& name,
                                                                  TraitVisitedSet* visited) const {
    std::shared_ptr<const tables::ITableFunction> declared = MergeHits<MergedFunction, tables::ITableFunction>(
        *this, NodeComparerByName::OrdinalIgnoreCase().BinarySearch(MethodsFromDecls(), name.View()));
    if (!declared && !traitUses_.empty())
        declared = TraitHelpers::FindTraitMethod(*this, visited, name);
    // The extensions are asked even if a method was found, and both are merged. A declared method
    // that also has a `@method` tag thus yields one function made from the two, unlike fields,
    // where one source wins.
    return MergedFunction::Merge(declared, TryFindMethod(extensions_.get(), name));
}

std::shared_ptr<const tables::ITableField> TypeNode::GetField(const syntax::VariableName& name) const {
    return GetField(name, nullptr);
}

// Extensions go first here: a `@property` tag hides a declared field of the same name. After them
// come the declared fields, then those of the traits, and the first source with a hit ends the
// search.
std::shared_ptr<const tables::ITableField> TypeNode::GetField(const syntax::VariableName& name,
                                                              TraitVisitedSet* visited) const {
    for (const TypeNodeExtension* extension = extensions_.get(); extension; extension = extension->Next())
        if (auto found = extension->TryGetField(name))
            return found;
    if (auto declared = MergeHits<MergedVar, tables::ITableField>(
            *this, NodeComparerByName::Ordinal().BinarySearch(FieldsFromDecls(), name.View())))
        return declared;
    if (traitUses_.empty())
        return nullptr;
    return TraitHelpers::GetFieldFromTrait(*this, name.View(), visited);
}

std::shared_ptr<const tables::ITableConstant> TypeNode::GetConstant(std::u16string_view name) const {
    return GetConstant(name, nullptr);
}

// Extensions have no part in this; a declared constant or enum case hides one from a trait.
std::shared_ptr<const tables::ITableConstant> TypeNode::GetConstant(std::u16string_view name,
                                                                    TraitVisitedSet* visited) const {
    if (auto declared = MergeHits<MergedConstant, tables::ITableConstant>(
            *this, NodeComparerByName::Ordinal().BinarySearch(ClassConstantsFromDecls(), name)))
        return declared;
    if (traitUses_.empty())
        return nullptr;
    return TraitHelpers::GetConstantFromTrait(*this, name, visited);
}

// Sequences by flags.

NodeList<IMethodNode> TypeNode::GetMethods(MemberQueryFlags flags) const {
    return GetMethods(nullptr, flags);
}

// `visited` matters only to the trait part, and the flags are also passed to the extensions, which
// filter their own members.
NodeList<IMethodNode> TypeNode::GetMethods(TraitVisitedSet* visited, MemberQueryFlags flags) const {
    return MembersByFlags<IMethodNode>(
        *this, flags, MethodsFromDecls(),
        [this, visited] { return TraitHelpers::GetMethodsFromTraits(*this, visited); },
        [flags](const TypeNodeExtension& extension) { return extension.GetMethods(flags); });
}

NodeList<IFieldNode> TypeNode::GetFields(MemberQueryFlags flags) const {
    return GetFields(nullptr, flags);
}

NodeList<IFieldNode> TypeNode::GetFields(TraitVisitedSet* visited, MemberQueryFlags flags) const {
    return MembersByFlags<IFieldNode>(
        *this, flags, FieldsFromDecls(), [this, visited] { return TraitHelpers::GetFieldsFromTraits(*this, visited); },
        [flags](const TypeNodeExtension& extension) { return extension.GetFields(flags); });
}

NodeList<IConstantNode> TypeNode::GetConstants(MemberQueryFlags flags) const {
    return GetConstants(nullptr, flags);
}

NodeList<IConstantNode> TypeNode::GetConstants(TraitVisitedSet* visited, MemberQueryFlags flags) const {
    // Extensions add no constants.
    return MembersByFlags<IConstantNode>(
        *this, flags, ClassConstantsFromDecls(),
        [this, visited] { return TraitHelpers::GetConstantsFromTraits(*this, visited); },
        [](const TypeNodeExtension&) { return NodeList<IConstantNode>(); });
}

// Type context.

std::shared_ptr<const tables::ITables> TypeNode::ProjectTables() const {
    // Null when the source unit knows no project or the project has no tables, so callers have to
    // cope with null.
    const auto* unit = dynamic_cast<const ISourceUnitWithProject*>(declaration_->ContainingSourceUnit());
    std::shared_ptr<const project::IProject> project = unit ? unit->Project() : nullptr;
    return project ? project->Tables() : nullptr;
}

// `self`, `parent` and `static`, written plainly, depend on the context and are resolved through
// it; any other name is entered in the table as a class.
typeref::TypeRefMask TypeNode::ClassTypeMask(TypeRefContext& table, const syntax::QualifiedName& name,
                                             const typeref::ITypeContext* typeContext,
                                             const typeref::ICallSiteContext* callSite) {
    if (name.IsSimpleName() && !name.IsFullyQualifiedName() && name.Name().IsReservedClassName())
        return table.GetTypeMaskOfReservedClassName(name.Name(), typeContext, callSite);
    const int32_t index = table.AddToContext(table.CreateClassTypeRef(name));
    // A mask can hold only so many types. When the table gives an index outside that range the
    // class cannot be expressed, and mixed, which leaves everything possible, is returned instead
    // of a wrong bit.
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

// In a trait `self` means the class that uses it, which is not known here, hence mixed.
typeref::TypeRefMask TypeNode::GetSelfTypeRef(TypeRefContext& table) const {
    if (IsTrait())
        return TypeRefMask::Mixed();
    // A type can never be named self, parent or static; should the name be
    // one, it is resolved outside this type, so that self does not ask this
    // type again.
    const TypeRefMask mask =
        ClassTypeMask(table, qualifiedName_, &controlflow::typeref::TypeContextExtensions::EmptyGlobal(), nullptr);
    if (mask.IsMixed())
        return mask;
    // An object typed by this class may be of a subclass, unless the class is final and cannot
    // have any.
    return mask.WithSubclasses(!IsFinal());
}

// As with `self`, the parent seen from a trait is that of the using class. Otherwise the base
// class goes in with the type text its `@extends` tag gave it, resolved with this type as context.
typeref::TypeRefMask TypeNode::GetParentTypeRef(TypeRefContext& table) const {
    if (IsTrait())
        return TypeRefMask::Mixed();
    return TypeRefContextExtensions::GetTypeMask(table, baseClassName_, naming_, this, nullptr);
}

// Returns false with an empty mask if the declaration has no template of that name, so `mask`
// never keeps an old value. True means the template exists, whatever its mask turns out to be.
bool TypeNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                  const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    controlflow::typeref::TemplateTypeHelpers::Entry entry;
    if (!controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(declaration_, templateName.View(), entry)) {
        mask = TypeRefMask();
        return false;
    }
    const auto alias = typeref::TypeAliasRef::Create(entry.Tag, naming_, this);
    const auto* reference = alias->AsTypeRef();
    // An imported alias is defined by another type, so it is looked up through the project's
    // tables; others are resolved from their own text and this type's naming context.
    if (reference && reference->IsImported()) {
        const auto tables = ProjectTables();
        mask = TypeRefContextExtensions::GetImportedTypeMask(table, tables.get(), alias.get(), callSite);
    } else {
        mask = TypeRefContextExtensions::GetTypeMask(table, alias.get(), callSite);
    }
    return true;
}

// Appends to `result` and never clears it: first the well-known mixins, then the classes named by
// tags of the doc comment, in the order they are written.
void TypeNode::CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                             const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const {
    TypeNodeMixins::CollectWellKnownMixins(*this, result, graph, visited, &start);
    std::unique_ptr<TypeRefContext> table;
    const MixinCallSite callSite(visited, start);
    const php::ast::docblock::IDocBlock* block = PHPDocBlock();
    for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
         entry = entry->Next()) {
        // Tags other than these three are skipped. The value goes unchanged to `AppendClassNodes`
        // along with the classes found for the tag.
        int32_t flags = 0;
        if (AsTag<doccomments::MixinTag>(entry))
            flags = 1;
        else if (AsTag<doccomments::RequireExtendsTag>(entry))
            flags = 19;
        else if (AsTag<doccomments::RequireImplementsTag>(entry))
            flags = 35;
        else
            continue;
        // The cast is unchecked and holds only because the tags let through above share this base.
        // A new branch must admit only tags derived from it.
        const auto* tag = static_cast<const doccomments::TypeVarDescTag*>(entry);
        if (tag->TypeName().IsEmpty())
            continue;
        // Made for the first tag with a type name, so types without such tags do not pay for it.
        // Later tags share it, and a mask has meaning only together with the table it was made
        // for.
        if (!table)
            table = std::make_unique<TypeRefContext>();
        TypeRefMask mask = TypeRefMaskParser::GetTypeMask(*table, tag->TypeName().View(), naming_, this, &callSite);
        mask |= table->TypeArgumentsConstraints(mask, true);
        // Mixed names no particular class, so this tag adds nothing; the next ones are still read.
        // The test comes after the constraints are joined in, as they can change the mask.
        if (mask.IsMixed())
            continue;
        TypeNodeMixins::AppendClassNodes(*table, mask, graph, flags, result);
    }
}

// Without a facade extension the accessor is reset, so that the caller is not left with an earlier
// name.
bool TypeNode::TryGetFacadeAccessor(syntax::QualifiedName& accessor) const {
    if (const auto* facade = TypeNodeExtension::TryGetExtension<TypeNodeFacade>(extensions_.get()))
        return facade->TryGetFacadeAccessor(accessor);
    accessor = syntax::QualifiedName();
    return false;
}

// The members of the doc comment.

TypeNode::PhpDocExtension::PhpDocExtension(std::unique_ptr<const TypeNodeExtension> next, const TypeNode& owner,
                                           std::vector<std::unique_ptr<PhpDocMethodNode>> methods,
                                           std::vector<std::unique_ptr<PhpDocFieldNode>> fields)
    : TypeNodeExtension(std::move(next)), owner_(owner), methods_(std::move(methods)), fields_(std::move(fields)) {
    // Sorted with the comparers that `TryGetMethod` and `TryGetField` search with: methods without
    // regard to case, fields with it. The two must be changed together.
    if (methods_.size() > 1)
        NodeComparerByName::OrdinalIgnoreCase().Sort(methods_);
    if (fields_.size() > 1)
        NodeComparerByName::Ordinal().Sort(fields_);
}

TypeNode::PhpDocExtension::~PhpDocExtension() = default;

// Returns `next` itself when there is no doc comment or no usable tag, so the chain gets no link
// that could never answer. Otherwise the new link takes ownership of the rest.
std::unique_ptr<const TypeNodeExtension>
TypeNode::PhpDocExtension::CreateIfAppliable(const TypeNode& type, std::unique_ptr<const TypeNodeExtension> next) {
    const php::ast::docblock::IDocBlock* block = type.PHPDocBlock();
    if (!block)
        return next;
    std::vector<std::unique_ptr<PhpDocMethodNode>> methods;
    std::vector<std::unique_ptr<PhpDocFieldNode>> fields;
    for (const php::ast::docblock::IDocEntry* entry = block ? block->GetEntries() : nullptr; entry;
         entry = entry->Next()) {
        if (const auto* method = AsTag<doccomments::MethodTag>(entry)) {
            // A tag without a method name could not be found by any lookup, so no node is made;
            // the same goes for properties below.
            if (!method->MethodName().IsEmpty())
                methods.push_back(std::make_unique<PhpDocMethodNode>(&type, *method));
        } else if (const auto* property = AsTag<doccomments::PropertyTag>(entry)) {
            if (!property->VariableName().IsEmpty())
                fields.push_back(std::make_unique<PhpDocFieldNode>(&type, property));
        }
    }
    if (methods.empty() && fields.empty())
        return next;
    return std::make_unique<PhpDocExtension>(std::move(next), type, std::move(methods), std::move(fields));
}

// These members answer to the `PhpDoc` flag alone; asking for declared members does not bring them
// in.
NodeList<IMethodNode> TypeNode::PhpDocExtension::GetMethods(MemberQueryFlags flags) const {
    NodeList<IMethodNode> list;
    if (text::HasFlag(flags, MemberQueryFlags::PhpDoc))
        AppendShared<IMethodNode>(list, owner_, std::span<const std::unique_ptr<PhpDocMethodNode>>(methods_));
    return list;
}

NodeList<IFieldNode> TypeNode::PhpDocExtension::GetFields(MemberQueryFlags flags) const {
    NodeList<IFieldNode> list;
    if (text::HasFlag(flags, MemberQueryFlags::PhpDoc))
        AppendShared<IFieldNode>(list, owner_, std::span<const std::unique_ptr<PhpDocFieldNode>>(fields_));
    return list;
}

// Several `@method` tags of one name come back as one merged function. Null for an unknown name
// lets `TryFindMethod` move on to the next extension.
std::shared_ptr<const tables::ITableFunction> TypeNode::PhpDocExtension::TryGetMethod(const syntax::Name& name) const {
    return MergeHits<MergedFunction, tables::ITableFunction>(
        owner_, NodeComparerByName::OrdinalIgnoreCase().BinarySearch(
                    std::span<const std::unique_ptr<PhpDocMethodNode>>(methods_), name.View()));
}

// The search respects case, so `@property $id` does not answer for `$ID`. A hit here ends
// `GetField` before the declared fields are looked at.
std::shared_ptr<const tables::ITableField>
TypeNode::PhpDocExtension::TryGetField(const syntax::VariableName& name) const {
    return MergeHits<MergedVar, tables::ITableField>(
        owner_, NodeComparerByName::Ordinal().BinarySearch(std::span<const std::unique_ptr<PhpDocFieldNode>>(fields_),
                                                           name.View()));
}

} // namespace quorvale::php::nodes
