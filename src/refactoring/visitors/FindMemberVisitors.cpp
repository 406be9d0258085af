/*
 * Finds the uses and declarations of methods, properties, class constants and enum cases. A
 * MemberSearchContext function first turns the searched element, or a whole type, into a map from
 * member name to the classes it may belong to. The three visitors then walk the files: at each
 * place that could name a member they look the name up, work out the candidate classes, and let
 * Judge compare the two through TypeNameMatches. Report and ReportMethod record what matches, with
 * its strength. Doc comments, strings, attributes and named arguments are covered as well as plain
 * code.
 */
#include "refactoring/visitors/FindMemberVisitors.h"

#include "nodes/AstHelpers.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/DocTypeCallbacks.h"
#include "refactoring/helpers/NameUtils.h"
#include "refactoring/visitors/FindImplementationsVisitor.h"
#include "refactoring/visitors/WalkCallChain.inl"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
using NameSet = std::unordered_set<QualifiedName>;

namespace {

constexpr auto IsPrivate = &AstUtils::IsPrivate;
constexpr auto IsPrivateParameter = &AstUtils::IsPrivateParameter;

// Folds only A to Z and leaves other letters as they are, so `GetÉtat` becomes `getÉtat`. PHP
// compares method names in this way. Keys and lookups must go through the same folding, or a
// stored name would not be found.
std::u16string FoldAscii(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

// Gives null when there is no provider or it is of another class; the callers then do without the
// class graph and use the class names as given.
const RefactoringTypeProvider* AsProvider(const ITypeProvider* provider) {
    return dynamic_cast<const RefactoringTypeProvider*>(provider);
}

const codesense::parser::INodeInfo& Checked(const codesense::parser::INodeInfo* info) {
    if (!info)
        throw ArgumentNullException("INodeInfo");
    return *info;
}

const TypeDecl& Checked(const TypeDecl* type) {
    if (!type)
        throw ArgumentNullException("TypeDecl");
    return *type;
}

std::u16string NameOf(const codesense::parser::INodeInfo& info) {
    return info.ElementName() ? *info.ElementName() : std::u16string();
}

bool IsPrivateKind(const codesense::parser::INodeInfo& info) {
    // Compares with the full mask and not with zero, so the test also holds if the flag is made of
    // several bits.
    return (info.NodeKind() & NodeKind::IsPrivate) == NodeKind::IsPrivate;
}

// Shared by the three member searches: one visitor sees the files in the given order, so the
// results of all files end in one list.
std::vector<NodeReference> WalkAll(FindReferenceVisitor& visitor, FileSequence files) {
    for (const auto& file : files)
        visitor.VisitFileInfo(file);
    return visitor.AsList();
}

} // namespace

// The search context.

FindMemberSearchContext::FindMemberSearchContext(std::unique_ptr<Members> members, bool ignoreCase)
    : members_(std::move(members)), ignoreCase_(ignoreCase) {
    // Must come before the loop below, which dereferences the map.
    if (!members_)
        throw ArgumentNullException("members");
    // Gathers the classes of all names in one set, for callers that must judge the search as a
    // whole before looking at a name, as the object shapes in doc types do.
    for (const auto& [name, scope] : *members_)
        allTypes_.insert(scope.Types.begin(), scope.Types.end());
}

const MemberScope* FindMemberSearchContext::Find(std::u16string_view name) const {
    if (members_->empty())
        return nullptr;
    // With ignoreCase the keys must have been stored folded, as the two method contexts do. The
    // others store the name as written, so `$Id` and `$id` stay two properties.
    auto it = ignoreCase_ ? members_->find(FoldAscii(name)) : members_->find(std::u16string(name));
    return it == members_->end() ? nullptr : &it->second;
}

// Adds the classes under which one method is to be searched. An overriding method is searched
// through its prototypes, so that calls on a base class or an interface are found too.
void MemberSearchContext::AddMemberScopes(FindMemberSearchContext::Members& members,
                                          const ITypeProvider* typeProvider, const QualifiedName& className,
                                          std::u16string_view member, bool isPrivate) {
    const std::u16string key = FoldAscii(member);
    // A private method overrides nothing, so its own class is the only one and the class graph is
    // not asked.
    if (isPrivate) {
        members[key] = MemberScope{{className}, true, false};
        return;
    }
    std::optional<std::vector<std::shared_ptr<const nodes::tables::ITableFunction>>> prototypes;
    if (const RefactoringTypeProvider* provider = AsProvider(typeProvider))
        prototypes = controlflow::ClassRefNode::TryFindPrototypes(provider->Graph(), className, syntax::Name(member));
    // Without a graph, or when it knows no prototype, the search falls back to the class it was
    // given.
    if (!prototypes || prototypes->empty()) {
        members[key] = MemberScope{{className}, false, false};
        return;
    }
    for (const auto& prototype : *prototypes) {
        const nodes::tables::ITableTypeMember* asMember = prototype ? prototype->AsTypeMember() : nullptr;
        if (!asMember)
            continue;
        // The key is the prototype's own name, which may not be the one searched. If a search for
        // `run` yields a prototype `start` of class `Job`, the map gets `start` with `Job` as type
        // and NameDiffers set.
        MemberScope& scope = members[FoldAscii(asMember->MemberName().View())];
        if (asMember->MemberOf())
            scope.Types.insert(asMember->MemberOf()->QualifiedName());
        // Both flags are only ever switched on here, so among several prototypes under one key a
        // single private or differently named one marks the whole entry.
        scope.IsPrivate = scope.IsPrivate || IsPrivate(asMember->MemberAttributes());
        scope.NameDiffers = scope.NameDiffers || !NameUtils::EqualsIgnoringCase(asMember->MemberName().View(), member);
    }
}

FindMemberSearchContext MemberSearchContext::SingleMethod(const codesense::parser::INodeInfo* info,
                                                          const ITypeProvider* typeProvider) {
    const codesense::parser::INodeInfo& element = Checked(info);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    const std::u16string name = NameOf(element);
    const std::vector<QualifiedName> types = element.TypeNames();
    for (const QualifiedName& type : types)
        AddMemberScopes(*members, typeProvider, type, name, IsPrivateKind(element));
    // A method whose class is not known still gets an entry, with no types, so that Find succeeds
    // and the decision is left to TypeNameMatches.
    if (types.empty())
        (*members)[FoldAscii(name)] = MemberScope{{}, IsPrivateKind(element), false};
    return FindMemberSearchContext(std::move(members), true);
}

FindMemberSearchContext MemberSearchContext::SingleField(const codesense::parser::INodeInfo* info,
                                                         const ITypeProvider* typeProvider) {
    const codesense::parser::INodeInfo& element = Checked(info);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    const std::u16string name = NameOf(element);
    MemberScope scope{{}, IsPrivateKind(element), false};
    const RefactoringTypeProvider* provider = AsProvider(typeProvider);
    // Each class is replaced by the base that FindBaseWithField gives for the property. If `B`
    // extends `A` and `A` declares `$id`, a search started from `B` is then made for `A`.
    for (const QualifiedName& type : element.TypeNames())
        scope.Types.insert(provider ? provider->FindBaseWithField(type, syntax::VariableName(name)) : type);
    (*members)[name] = std::move(scope);
    return FindMemberSearchContext(std::move(members), false);
}

FindMemberSearchContext MemberSearchContext::SingleClassConstant(const codesense::parser::INodeInfo* info,
                                                                 const ITypeProvider* typeProvider) {
    const codesense::parser::INodeInfo& element = Checked(info);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    const std::vector<QualifiedName> types = element.TypeNames();
    // Without a class nothing can be told apart: nothing is searched.
    if (!types.empty()) {
        const std::u16string name = NameOf(element);
        MemberScope scope{{}, IsPrivateKind(element), false};
        const RefactoringTypeProvider* provider = AsProvider(typeProvider);
        for (const QualifiedName& type : types)
            scope.Types.insert(provider ? provider->FindBaseWithConstant(type, name) : type);
        (*members)[name] = std::move(scope);
    }
    // If the class list was empty the map is empty too, and Find answers null for each name, so
    // the walk reports nothing.
    return FindMemberSearchContext(std::move(members), false);
}

FindMemberSearchContext MemberSearchContext::DeclaredMethodsOfType(const TypeDecl* type,
                                                                   const ITypeProvider* typeProvider) {
    const TypeDecl& declaration = Checked(type);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    // Only a hint for the size of the table; a class with more methods than this still works.
    members->reserve(declaration.Members().size() / 2);
    const QualifiedName name = declaration.QualifiedName();
    for (TypeMemberDecl* member : declaration.Members())
        if (auto* method = NodeCast<MethodDecl>(member))
            AddMemberScopes(*members, typeProvider, name, method->Name().View(), IsPrivate(method->Modifiers()));
    return FindMemberSearchContext(std::move(members), true);
}

FindMemberSearchContext MemberSearchContext::DeclaredFieldsOfType(const TypeDecl* type, const ITypeProvider*) {
    const TypeDecl& declaration = Checked(type);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    // The declaring class alone is used, without a search for a base as SingleField makes.
    const NameSet types{declaration.QualifiedName()};
    for (TypeMemberDecl* member : declaration.Members()) {
        // One declaration can hold several fields: in `private $a, $b;` the modifier belongs to
        // the list, so both names get it.
        if (auto* list = NodeCast<FieldDeclList>(member)) {
            for (FieldDecl* field : list->Fields())
                if (field)
                    (*members)[std::u16string(field->Name().View())] = MemberScope{types, IsPrivate(list->Modifiers()), false};
        } else if (auto* property = NodeCast<PropertyDecl>(member)) {
            (*members)[std::u16string(property->Name().Name().View())] =
                MemberScope{types, IsPrivate(property->Modifiers()), false};
        }
    }
    return FindMemberSearchContext(std::move(members), false);
}

FindMemberSearchContext MemberSearchContext::DeclaredClassConstsOfType(const TypeDecl* type, const ITypeProvider*) {
    const TypeDecl& declaration = Checked(type);
    auto members = std::make_unique<FindMemberSearchContext::Members>();
    const NameSet types{declaration.QualifiedName()};
    for (TypeMemberDecl* member : declaration.Members()) {
        if (auto* list = NodeCast<ConstDeclList>(member)) {
            for (ClassConstantDecl* constant : list->Constants())
                if (constant)
                    (*members)[std::u16string(constant->Name().View())] =
                        MemberScope{types, IsPrivate(list->Modifiers()), false};
        } else if (auto* enumCase = NodeCast<EnumCaseDecl>(member)) {
            (*members)[std::u16string(enumCase->Name().Name().View())] = MemberScope{types, false, false};
        }
    }
    return FindMemberSearchContext(std::move(members), false);
}

// The shared judging.

FindMemberVisitor::FindMemberVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                                     FindMemberSearchContext context)
    : FindReferenceVisitor(typeProvider, references), context_(std::move(context)) {}

// Outside a class the list is empty, so a caller that needs a class has no candidates to offer.
ContextVisitor::NameList FindMemberVisitor::CurrentClass() const {
    if (!CurrentType())
        return {};
    return {ToFullName(CurrentTypeName())};
}

MatchKind FindMemberVisitor::Judge(std::u16string_view name, std::span<const QualifiedName> candidates, bool exact,
                                   const MemberDescriptor& member, const MemberScope** scope) const {
    const MemberScope* found = context_.Find(name);
    // Set before the test for null, so the caller's pointer is written on both paths and is null
    // exactly when the name is not searched.
    if (scope)
        *scope = found;
    if (!found)
        return MatchKind::None;
    // Exact matching is asked for when either side is private: the searched member through its
    // scope, or the place found through the argument. A private member is not shared with
    // subclasses, so a related class must not count as a match.
    return TypeNameMatches(found->Types, candidates, found->IsPrivate || exact, member);
}

bool FindMemberVisitor::Report(std::u16string_view name, std::span<const QualifiedName> candidates, Span span,
                               const LangElement* element, bool isDeclaration, bool includesDollar, bool exact,
                               bool isMethod) {
    // Only methods fill in the descriptor; properties and constants are judged with an empty one.
    MemberDescriptor member;
    if (isMethod) {
        member.IsMethod = true;
        member.Name = syntax::Name(name);
    }
    const MemberScope* scope = nullptr;
    const MatchKind match = Judge(name, candidates, exact, member, &scope);
    if (match == MatchKind::None)
        return false;
    // The scope can be read here because Judge returns None whenever the name has no entry, and
    // that case has already left.
    AddReference(span, element, match, isDeclaration, includesDollar, nullptr, isMethod && scope->NameDiffers,
                 std::u16string(name));
    return true;
}

// Methods.

FindMethodVisitor::FindMethodVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                                     FindMemberSearchContext context)
    : FindMemberVisitor(typeProvider, references, std::move(context)) {}

std::vector<NodeReference> FindMethodVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                             const codesense::parser::INodeInfo* info) {
    FindMethodVisitor visitor(typeProvider, nullptr, MemberSearchContext::SingleMethod(info, typeProvider));
    return WalkAll(visitor, files);
}

bool FindMethodVisitor::ReportMethod(std::u16string_view name, std::span<const QualifiedName> candidates, Span span,
                                     const LangElement* element, bool isDeclaration, bool exact, MatchKind most) {
    // The full strength is what Report gives on its own; the rest of this method is for callers
    // that accept less.
    if (most == MatchKind::Definite)
        return Report(name, candidates, span, element, isDeclaration, false, exact, true);
    // A weaker reference: found as the class says, reported as possible.
    MemberDescriptor member{true, syntax::Name(name)};
    const MemberScope* scope = nullptr;
    if (Judge(name, candidates, exact, member, &scope) == MatchKind::None)
        return false;
    // The judged strength is only used to refuse. Even a definite match of the class is recorded
    // as possible.
    AddReference(span, element, MatchKind::Possible, isDeclaration, false, nullptr, scope->NameDiffers,
                 std::u16string(name));
    return true;
}

void FindMethodVisitor::VisitTypeDecl(TypeDecl& x) {
    // A `@method` tag declares a method without code. The owner is taken from the type itself,
    // because the walk into the type starts only at the end of this method.
    if (auto* doc = dynamic_cast<syntax::PHPDocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(&x))) {
        const NameList own{x.QualifiedName()};
        for (const auto* entry = doc->GetEntries(); entry; entry = entry->Next())
            if (auto* method = dynamic_cast<const doccomments::MethodTag*>(entry);
                method && !method->MethodName().View().empty())
                ReportMethod(method->MethodName().View(), own, method->MethodNameSpan(), doc, true);
    }
    ContextVisitor::VisitTypeDecl(x);
}

void FindMethodVisitor::VisitMethodDecl(MethodDecl& x) {
    // A private declaration passes true for exact, so a private method in a subclass that happens
    // to have the same name is not taken for an override.
    ReportMethod(x.Name().View(), CurrentClass(), x.NameReference().Span(), &x, true, IsPrivate(x.Modifiers()));
    ContextVisitor::VisitMethodDecl(x);
}

void FindMethodVisitor::VisitTraitsUse(TraitsUse& x) {
    const auto traits = x.TraitsList();
    if (TraitAdaptationBlock* block = x.TraitAdaptationBlock())
        for (TraitsUse::TraitAdaptation* adaptation : block->Adaptations()) {
            if (!adaptation)
                continue;
            const TraitsUse::TraitMethodRef& method = adaptation->TraitMethod();
            NameList owner;
            // An adaptation may leave out its trait, as in `use A, B { foo as bar; }`; the first
            // trait of the list, here `A`, is then taken as the owner.
            const TypeRef* trait = method.Trait ? method.Trait : traits.empty() ? nullptr : traits.front();
            if (trait)
                owner = ToFullName(trait);
            // Keeps one candidate with an empty name when no owner could be worked out, so the
            // list given to the match is not empty.
            if (owner.empty())
                owner.emplace_back();
            ReportMethod(method.Name.Name().View(), owner, method.Name.Span(), &x, false);
            // With `B::foo as bar`, `foo` has just been reported as a use on `B`, and `bar` is now
            // a declaration in the current class. `foo as protected` has no new name and adds
            // nothing.
            if (auto* alias = dynamic_cast<TraitsUse::TraitAdaptationAlias*>(adaptation);
                alias && alias->NewName().HasValue())
                ReportMethod(alias->NewName().Name().View(), CurrentClass(), alias->NewName().Span(), &x, true);
        }
    ContextVisitor::VisitTraitsUse(x);
}

void FindMethodVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    // WalkCallChain takes over the walk from this node, so no call to the base visit follows. The
    // lambda holds only what is to be done for a single call.
    WalkCallChain(*this, x, [this](DirectFcnCall& call) {
        // A call without an object is a function call and cannot name a method. A clone is held as
        // a call node as well and is left out.
        Expression* object = call.IsMemberOf();
        if (!object || NodeCast<DirectFcnCall::CloneFcnCall>(&call))
            return;
        const syntax::Name name = call.SimpleName();
        // The name is looked up before ToFullName works out the type of the object, so that this
        // work is done only for names being searched.
        if (!context_.Find(name.View()))
            return;
        ReportMethod(name.View(), ToFullName(object), call.NameSpan(), &call, false);
    });
}

void FindMethodVisitor::VisitDirectStMtdCall(DirectStMtdCall& x) {
    const std::u16string_view name = x.MethodName().Name().View();
    // Only the report depends on the name; the walk below goes on either way, so calls inside the
    // arguments are still seen.
    if (context_.Find(name))
        ReportMethod(name, ToFullName(x.TargetType()), x.MethodName().Span(), &x, false);
    ContextVisitor::VisitDirectStMtdCall(x);
}

// Accepts `[$this, 'run']` and `[Foo::class, 'run']`: exactly two items without keys, with the
// literal as the second value. `['run', $x]` and `[0 => $this, 1 => 'run']` are refused.
void FindMethodVisitor::TestCallableArray(const StringLiteral& literal, std::u16string_view value) {
    auto* array = NodeCast<ArrayEx>(literal.ContainingElement());
    if (!array || array->Items().size() != 2)
        return;
    const ArrayItem& target = array->Items()[0];
    const ArrayItem& method = array->Items()[1];
    if (method.Value() != &literal || target.Index() || method.Index() || !target.Value())
        return;
    NameList owner;
    const Expression* first = target.Value();
    // A plain `$this` stands for the current class. The test on IsMemberOf refuses `$a->this`,
    // which is a property that merely has that name.
    TypeRef* classType = nullptr;
    if (auto* variable = NodeCast<DirectVarUse>(first);
        variable && !variable->IsMemberOf() && variable->Variable().View() == u"this")
        owner = CurrentClass();
    else if (syntax::SyntaxFacts::IsClassConstUse(first, classType) && classType)
        owner = ToFullName(classType);
    else
        return;
    // A callable array is only a call when something calls it: a rename must
    // review it, and a counter keeps it apart from the calls.
    ReportMethod(value, owner, literal.Span(), &literal, false, false, MatchKind::Possible);
}

void FindMethodVisitor::VisitStringLiteral(StringLiteral& x) {
    std::u16string holder;
    const std::u16string_view value = AstUtils::TextOf(x, holder);
    if (value.empty())
        return;
    if (context_.Find(value)) {
        NodeKind kind = NodeKind::Unknown;
        const LangElement* symbol = nullptr;
        // When the string resolves to a method symbol, the symbol supplies the class. Otherwise it
        // may still be the second half of a callable array, which is tested instead.
        if (TryResolveSymbol(x, kind, symbol, NodeKind::TypeMask) && kind == NodeKind::Method) {
            std::optional<NameList> owner = ToFullNameOf(symbol);
            // An owner that cannot be worked out is passed on as an empty list, and the match
            // decides on that.
            ReportMethod(value, owner ? *owner : NameList{}, x.Span(), &x, false);
        } else {
            TestCallableArray(x, value);
        }
    }
    // For `Foo::run` the separator is at 3, so the owner is `Foo` and the member starts at 5 with
    // `run`. A separator at 0, as in `::run`, leaves no owner and is refused.
    const std::size_t separator = value.find(u"::");
    if (separator != std::u16string_view::npos && separator > 0) {
        const std::u16string_view member = value.substr(separator + 2);
        const std::u16string_view owner = value.substr(0, separator);
        // The identifier test keeps out running text: in `see Foo::run` the owner would be `see
        // Foo`, which has a blank in it.
        if (context_.Find(member) && syntax::SyntaxFacts::IsValidIdentifier(owner, true))
            ReportMethod(member, NameList{ToFullName(QualifiedName::Parse(owner, true))}, x.Span(), &x, false);
    }
}

void FindMethodVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    const NameList docClass = CurrentClass();
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        if (auto* provider = dynamic_cast<const doccomments::DataProviderTag*>(entry)) {
            const syntax::NameRef name = provider->FunctionName();
            // A data provider is given by its bare name and belongs to the class around the
            // comment. A name with a colon is not a method of that class, and outside a class
            // there is no owner.
            if (CurrentType() && name.HasValue() && name.Name().View().find(u':') == std::u16string_view::npos)
                ReportMethod(name.Name().View(), docClass, name.Span(), &x, false);
            continue;
        }
        auto* see = dynamic_cast<const doccomments::SeeTag*>(entry);
        if (!see)
            continue;
        syntax::QualifiedNameRef classRef, memberRef;
        int32_t propertyStart = -1;
        std::u16string property;
        if (!NameUtils::ResolveSymbolName(*see, classRef, memberRef, propertyStart, property))
            continue;
        if (classRef.HasValue() && memberRef.HasValue()) {
            // A method name cannot have a namespace, so such a member part is not a method.
            if (NameUtils::HasNamespace(memberRef.QualifiedName()))
                continue;
            QualifiedName owner = ToFullName(classRef.QualifiedName());
            // The translation of aliases needs the naming context, which is used only when there
            // is a current root. The owner is both input and output, so an imported short name is
            // replaced by the class it stands for.
            if (CurrentRoot())
                NameUtils::TryTranslateAlias(&NamingContext(), owner, syntax::AliasKind::Type, owner);
            ReportMethod(memberRef.QualifiedName().Name().View(), NameList{owner}, memberRef.Span(), &x, false);
        } else if (classRef.HasValue() && !memberRef.HasValue() && property.empty() && CurrentType() &&
                   !NameUtils::HasNamespace(classRef.QualifiedName()) && !classRef.QualifiedName().IsFullyQualifiedName()) {
            ReportMethod(classRef.QualifiedName().Name().View(), docClass, classRef.Span(), &x, false);
        }
    }
}

void FindMethodVisitor::VisitAttribute(AttributeElement& x) {
    const StringLiteral* literal = nullptr;
    // The attribute form of a data provider. IsDataProviderAttribute sets the literal that holds
    // the method's name, so the literal may be read only after it has returned true.
    if (CurrentType() && IsDataProviderAttribute(x, literal)) {
        const std::u16string value = literal->ToString();
        if (context_.Find(value))
            ReportMethod(value, CurrentClass(), literal->Span(), literal, false);
    }
    ContextVisitor::VisitAttribute(x);
}

// Properties.

/// Object shapes of doc types are possible declarations of `stdClass` or
/// plain `object` properties.
class FindFieldVisitor::DocFactory final : public helpers::DocTypeCallbacks {
public:
    explicit DocFactory(FindFieldVisitor& owner) noexcept : owner_(&owner) {}

    int Object(int32_t offset, Span, Pairs entries) const override {
        // The keys of a shape have no class of their own, so they matter only if one of the
        // searched classes is a plain `object` or `stdClass` without a namespace.
        bool plain = false;
        for (const QualifiedName& type : owner_->Context().AllTypes())
            plain = plain || (!NameUtils::HasNamespace(type) && (NameUtils::EqualsIgnoringCase(type.Name().View(), u"object") ||
                                                                 NameUtils::EqualsIgnoringCase(type.Name().View(), u"stdClass")));
        if (!plain)
            return 0;
        for (const auto& entry : entries) {
            if (!entry.ElementName || !entry.NameSpan.IsValid())
                continue;
            std::u16string_view key = *entry.ElementName;
            // Spans in the parsed type count from the start of the type's text; the offset given
            // to Parse turns them into positions in the file.
            int32_t start = entry.NameSpan.Start() + offset;
            int32_t length = entry.NameSpan.Length();
            // Trims the key and the span together, so that only the name is marked. A key ` $id `
            // at 40 with length 5 becomes `$id` at 41 with length 3.
            while (!key.empty() && text::IsBlank(key.front())) {
                key.remove_prefix(1);
                ++start;
                --length;
            }
            while (!key.empty() && text::IsBlank(key.back())) {
                key.remove_suffix(1);
                --length;
            }
            bool dollar = false;
            // The dollar leaves the key, since names are searched without it, but stays in the
            // span; the flag tells the reader of the reference so.
            if (!key.empty() && key.front() == u'$') {
                key.remove_prefix(1);
                dollar = true;
            }
            if (key.empty() || !owner_->Context().Find(key))
                continue;
            owner_->AddReference(Span(start, length), owner_->currentDocBlock_, MatchKind::Possible, true, dollar,
                                 nullptr, false, std::u16string(key));
        }
        return 0;
    }

private:
    // Not owned. The factory lives on the stack of VisitPHPDocBlock, so the visitor outlives it.
    FindFieldVisitor* owner_;
};

FindFieldVisitor::FindFieldVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                                   FindMemberSearchContext context)
    : FindMemberVisitor(typeProvider, references, std::move(context)) {}

std::vector<NodeReference> FindFieldVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                            const codesense::parser::INodeInfo* info) {
    FindFieldVisitor visitor(typeProvider, nullptr, MemberSearchContext::SingleField(info, typeProvider));
    return WalkAll(visitor, files);
}

void FindFieldVisitor::VisitTypeDecl(TypeDecl& x) {
    // A `@property` tag declares a property for the class that the comment belongs to. Tags
    // without a variable name have nothing to match.
    if (auto* doc = dynamic_cast<syntax::PHPDocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(&x))) {
        const NameList own{x.QualifiedName()};
        for (const auto* entry = doc->GetEntries(); entry; entry = entry->Next())
            if (auto* property = dynamic_cast<const doccomments::PropertyTag*>(entry);
                property && property->HasVariable() && !property->VariableName().View().empty())
                Report(property->VariableName().View(), own, property->VariableNameSpan(), doc, true, true);
    }
    ContextVisitor::VisitTypeDecl(x);
}

void FindFieldVisitor::VisitPropertyDecl(PropertyDecl& x) {
    Report(x.Name().Name().View(), CurrentClass(), x.Name().Span(), &x, true, true, IsPrivate(x.Modifiers()));
    TreeVisitor::VisitPropertyDecl(x);
}

void FindFieldVisitor::VisitFieldDecl(FieldDecl& x) {
    // The visibility is written on the surrounding list and not on the single field, so the parent
    // must be asked. Without such a parent the field counts as not private.
    auto* list = NodeCast<FieldDeclList>(x.ContainingElement());
    Report(x.Name().View(), CurrentClass(), x.NameSpan(), &x, true, true, list && IsPrivate(list->Modifiers()));
    TreeVisitor::VisitFieldDecl(x);
}

void FindFieldVisitor::VisitDirectVarUse(DirectVarUse& x) {
    const std::u16string_view name = x.Variable().View();
    if (Expression* object = x.IsMemberOf()) {
        if (context_.Find(name))
            Report(name, ToFullName(object), x.NameSpan(), &x);
        // Walked even if the name is not searched: in `$a->b->c` the access to `b` is inside the
        // object of `c`.
        VisitElement(object);
        return;
    }
    // Inside a constructor a promoted parameter is the property too.
    const LangElement* routine = CurrentRoutine();
    if (!CurrentType() || !NodeCast<MethodDecl>(routine) || !context_.Find(name))
        return;
    // Negative unless the routine is a constructor that promotes a parameter of this name. In
    // `__construct(private int $id)` each `$id` in the body is thus reported, while an ordinary
    // parameter is not.
    const int32_t index = AstUtils::IndexOfConstructorProperty(routine, name);
    if (index < 0)
        return;
    // The index refers to this same parameter list, so it can be used directly once negative
    // values are excluded.
    const FormalParam* parameter = AstUtils::ParametersOf(routine)[static_cast<std::size_t>(index)];
    Report(name, CurrentClass(), x.NameSpan(), &x, false, true, IsPrivateParameter(*parameter));
}

void FindFieldVisitor::VisitDirectStFldUse(DirectStFldUse& x) {
    const std::u16string_view name = x.PropertyName().View();
    if (context_.Find(name))
        Report(name, ToFullName(x.TargetType()), x.NameSpan(), &x, false, true);
    ContextVisitor::VisitDirectStFldUse(x);
}

void FindFieldVisitor::VisitStringLiteral(StringLiteral& x) {
    std::u16string holder;
    const std::u16string_view value = AstUtils::TextOf(x, holder);
    if (value.empty() || !context_.Find(value))
        return;
    NodeKind kind = NodeKind::Unknown;
    const LangElement* symbol = nullptr;
    // A string counts only when it resolves to a property. Unlike method names, an equal text is
    // not tried as part of a callable array or as `Class::member`.
    if (TryResolveSymbol(x, kind, symbol, NodeKind::TypeMask) && kind == NodeKind::Field) {
        std::optional<NameList> owner = ToFullNameOf(symbol);
        Report(value, owner ? *owner : NameList{}, x.Span(), &x);
    }
}

void FindFieldVisitor::VisitFormalParam(FormalParam& x) {
    // An ordinary parameter is a local variable and declares no property.
    if (!x.IsConstructorProperty())
        return;
    const std::u16string_view name = x.Name().View();
    // Judge is called directly and not through Report, because the strength of the match is needed
    // again for the doc tags below.
    const MatchKind match = Judge(name, CurrentClass(), IsPrivateParameter(x), MemberDescriptor{});
    if (match != MatchKind::None)
        AddReference(x.NameSpan(), &x, match, true, true, nullptr, false, std::u16string(name));
    if (match != MatchKind::None && name != u"this") {
        // The `@param` tag stands in the comment of the routine, not of the parameter, so the
        // search climbs to the nearest function-like parent.
        const LangElement* routine = x.ContainingElement();
        while (routine && !AstUtils::IsFunctionLike(routine))
            routine = routine->ContainingElement();
        if (auto* doc = routine ? dynamic_cast<syntax::PHPDocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(routine))
                                : nullptr)
            for (const auto* entry = doc->GetEntries(); entry; entry = entry->Next())
                if (auto* tag = dynamic_cast<const doccomments::ParamTag*>(entry);
                    tag && tag->HasVariable() && tag->VariableName().View() == name)
                    AddReference(tag->VariableNameSpan(), doc, match, false, true, nullptr, false,
                                 std::u16string(name));
    }
    ContextVisitor::VisitFormalParam(x);
}

// Tells whether a call reaches a constructor that promotes the named parameter, and in which
// class. If `B` extends `A` and only `A` has a constructor, `new B(x: 1)` resolves to that of `A`,
// and declaring becomes `A`.
bool FindFieldVisitor::ConstructorPromoting(const LangElement& call, std::u16string_view name,
                                            QualifiedName& declaring) const {
    NameList classes;
    if (auto* created = NodeCast<NewEx>(&call))
        classes = ToFullName(created->ClassNameRef());
    else if (auto* constructor = NodeCast<DirectStMtdCall>(&call);
             constructor && NameUtils::EqualsIgnoringCase(constructor->MethodName().Name().View(), u"__construct"))
        classes = ToFullName(constructor->TargetType());
    const RefactoringTypeProvider* provider = AsProvider(TypeProvider());
    // The constructor can be resolved only through the class graph, so without a provider named
    // arguments are not reported.
    if (classes.empty() || !provider)
        return false;
    controlflow::ClassRefGraph& graph = provider->Graph();
    for (const QualifiedName& className : classes) {
        auto found = graph[className].ResolveConstructor(graph);
        if (!found || !found.Node)
            continue;
        // The symbol is traced back to its declarations, because promotion can be seen only in the
        // parameters of the syntax tree. The first class that fits ends the search.
        for (const NodeReference& declaration : TableHelpers::ResolveReferences(found.Member.get()))
            if (declaration.Element() && AstUtils::IndexOfConstructorProperty(declaration.Element(), name) >= 0) {
                declaring = found.Node->QualifiedName();
                return true;
            }
    }
    return false;
}

void FindFieldVisitor::VisitActualParam(ActualParam& x) {
    // `new C(x: ...)` and `parent::__construct(x: ...)` pass the promoted
    // property by its name: renaming the property must rename them.
    if (std::optional<syntax::VariableNameRef> name = x.Name(); name && context_.Find(name->Name().View())) {
        // Starts at the parent of the argument's value and not at the value itself: in `new C(x:
        // f())` the value is a call too, and `f()` would be taken for the call that receives the
        // argument.
        const LangElement* call = x.Expression() ? x.Expression()->ContainingElement() : nullptr;
        while (call && !NodeCast<FunctionCall>(call) && !NodeCast<NewEx>(call))
            call = call->ContainingElement();
        QualifiedName declaring;
        const std::u16string_view text = name->Name().View();
        if (call && ConstructorPromoting(*call, text, declaring)) {
            const NameList owner{declaring};
            // The length is that of the name alone, whatever else the span of the argument's name
            // covers. The match is exact because the declaring class has just been resolved.
            Report(text, owner, Span(name->Span().Start(), static_cast<int32_t>(text.size())), call, false, false,
                   true);
        }
    }
    TreeVisitor::VisitActualParam(x);
}

void FindFieldVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    // DocFactory attaches its references to this block, so the field must be set before anything
    // is parsed.
    currentDocBlock_ = &x;
    struct Clear {
        const syntax::PHPDocBlock*& field;
        // Resets the field on every way out, including an exception, so that no later callback
        // sees a block whose visit has ended.
        ~Clear() { field = nullptr; }
    } clear{currentDocBlock_};
    DocFactory factory(*this);
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        if (auto* trace = dynamic_cast<const doccomments::TraceTag*>(entry)) {
            if (Expression* expression = trace->Expression()) {
                // The parent must be set before the visit, since visitors climb through the
                // parents; the expression of a tag is thereby tied to its comment.
                expression->SetContainingElement(&x);
                VisitElement(expression);
            }
            continue;
        }
        auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!typed || typed->TypeName().View().empty())
            continue;
        const Span span = typed->TypeNameSpan();
        // The start of the type's text is the offset that the factory adds to each key. Without a
        // valid, non-empty span no position in the file could be given.
        if (span.IsValid() && span.Length() > 0)
            factory.Parse(typed->TypeName().View(), span.Start());
    }
}

// Class constants and enum cases.

FindClassConstVisitor::FindClassConstVisitor(const ITypeProvider* typeProvider, IReferenceCollection* references,
                                             FindMemberSearchContext context)
    : FindMemberVisitor(typeProvider, references, std::move(context)) {}

std::vector<NodeReference> FindClassConstVisitor::FindReferences(FileSequence files,
                                                                 const ITypeProvider* typeProvider,
                                                                 const codesense::parser::INodeInfo* info) {
    FindClassConstVisitor visitor(typeProvider, nullptr, MemberSearchContext::SingleClassConstant(info, typeProvider));
    return WalkAll(visitor, files);
}

void FindClassConstVisitor::VisitClassConstantDecl(ClassConstantDecl& x) {
    // The private flag of the searched constant is already in the context, and Judge applies it,
    // so no exact argument is passed here.
    Report(x.Name().View(), CurrentClass(), x.NameSpan(), &x, true);
    TreeVisitor::VisitClassConstantDecl(x);
}

void FindClassConstVisitor::VisitEnumCaseDecl(EnumCaseDecl& x) {
    // An enum case is used as `Suit::Hearts`, just like a constant, so both are searched by this
    // visitor and share one map.
    Report(x.Name().Name().View(), CurrentClass(), x.Name().Span(), &x, true);
    TreeVisitor::VisitEnumCaseDecl(x);
}

void FindClassConstVisitor::VisitDirectClassConstUse(DirectClassConstUse& x) {
    const std::u16string_view name = x.Name().View();
    // The class in front of the name is resolved only when the name is searched; the node is
    // walked further in either case.
    if (context_.Find(name))
        Report(name, ToFullName(x.TargetType()), x.NamePosition(), &x);
    TreeVisitor::VisitDirectClassConstUse(x);
}

void FindClassConstVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    WalkCallChain(*this, x, [this](DirectFcnCall& call) {
        if (call.IsMemberOf())
            return;
        // Some plain function calls name a class constant in a string. GetConstInfo reads the
        // constant, its classes and the span from the call, and gives nothing for other calls.
        std::optional<helpers::DynamicConstInfo> constant = AstUtils::GetConstInfo(&call);
        if (!constant || constant->Kind != NodeKind::ClassConstant || !context_.Find(constant->Name))
            return;
        NameList owner;
        for (const QualifiedName& name : constant->TypeNames)
            owner.push_back(ToFullName(name));
        // The span is that of the constant's name found in the call, while the reference as a
        // whole is tied to the call.
        Report(constant->Name, owner, constant->Span, &call);
    });
}

// Registration.

void RegisterMemberSearches() {
    RefactoringFactory::Register(NodeKind::Method, &FindMethodVisitor::FindReferences);
    RefactoringFactory::Register(NodeKind::Field, &FindFieldVisitor::FindReferences);
    RefactoringFactory::Register(NodeKind::ClassConstant, &FindClassConstVisitor::FindReferences);
    // The search for implementations is stored under Unknown and not under a member kind, so it
    // does not take the place of the three searches above.
    RefactoringFactory::Register(NodeKind::Unknown, &FindImplementationsVisitor::FindImplementations);
}

} // namespace quorvale::php::refactoring::visitors
