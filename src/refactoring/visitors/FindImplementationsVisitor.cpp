/*
 * Finds the types that extend or implement a searched type, the classes that use it as a trait,
 * and the methods that implement or override a searched method. The static entry point makes sure,
 * where it can, that a provider able to query the class graph is present, then visits each file
 * and returns the collected references. Only declared types and their direct members are looked
 * at, and the kind of the searched element decides which checks apply. Subtype answers come from
 * the provider, while trait uses are matched by name alone.
 */
#include "refactoring/visitors/FindImplementationsVisitor.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

// `info` is kept as a raw pointer and read throughout the walk, so it must outlive the visitor. An
// element without a name is searched as an empty name.
FindImplementationsVisitor::FindImplementationsVisitor(const codesense::parser::INodeInfo* info,
                                                       const ITypeProvider* typeProvider)
    : FindReferenceVisitor(typeProvider), info_(info) {
    if (!info)
        throw ArgumentNullException("INodeInfo");
    const std::optional<std::u16string>& name = info->ElementName();
    searched_ = QualifiedName::Parse(name ? std::u16string_view(*name) : std::u16string_view(), true);
    typeNames_ = info->TypeNames();
}

std::vector<NodeReference> FindImplementationsVisitor::FindImplementations(FileSequence files,
                                                                           const ITypeProvider* typeProvider,
                                                                           const codesense::parser::INodeInfo* info) {
    // Checked here as well as in the constructor, because `info` is dereferenced below before the
    // visitor exists.
    if (!info)
        throw ArgumentNullException("INodeInfo");
    // Every answer here is a class-graph question: without a provider that
    // can ask the graph, one is made over the element's project.
    std::unique_ptr<RefactoringTypeProvider> made;
    // The cast also fails for a null provider, so that case is covered. `made` is declared outside
    // this block because the visitor keeps only a raw pointer to the provider.
    if (!dynamic_cast<const RefactoringTypeProvider*>(typeProvider)) {
        std::shared_ptr<const nodes::GlobalCodeNode> file = FileOf(*info);
        const nodes::project::IProject* project =
            file ? nodes::AstHelpers::GetProject(file->Root().ContainingSourceUnit()) : nullptr;
        // Without a file, project or tables the given provider stays in place. `Provider()` then
        // returns null, and only trait uses can still be found.
        if (std::shared_ptr<const nodes::tables::ITables> tables = project ? project->Tables() : nullptr) {
            made = RefactoringTypeProvider::Create(tables);
            typeProvider = made.get();
        }
    }
    FindImplementationsVisitor visitor(info, typeProvider);
    for (const auto& file : files)
        visitor.VisitFileInfo(file);
    return visitor.AsList();
}

// Gives the span to report for a type: its name if that has a valid span, otherwise five
// characters from the start of the heading. A heading at 120 gives a span from 120 of length 5; a
// negative start throws.
Span FindImplementationsVisitor::TypeDeclNameSpan(const TypeDecl& type) {
    Span span = Span::Invalid();
    if (auto* named = NodeCast<NamedTypeDecl>(&type))
        span = named->Name().Span();
    else if (auto* anonymous = NodeCast<AnonymousTypeDecl>(&type))
        span = anonymous->NameReference().Span();
    if (span.IsValid() && span.Length() >= 0)
        return span;
    const int32_t start = type.HeadingSpan().Start();
    if (start < 0)
        throw ArgumentOutOfRangeException("start");
    return Span(start, 5);
}

// Null when the walk has no provider or one of another kind; callers must test it before asking
// about subtypes.
const RefactoringTypeProvider* FindImplementationsVisitor::Provider() const {
    return dynamic_cast<const RefactoringTypeProvider*>(TypeProvider());
}

void FindImplementationsVisitor::VisitGlobalCode(GlobalCode& x) {
    for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&x))
        if (type)
            VisitTypeDecl(*type);
}

void FindImplementationsVisitor::VisitTypeDecl(TypeDecl& x) {
    const RefactoringTypeProvider* provider = Provider();
    // The cheap tests come before the graph query. A type with neither a base class nor interfaces
    // has no supertype to find, and the searched type is not its own implementation.
    if (info_->NodeKind() == NodeKind::Type && (x.BaseClass() || !x.Interfaces().empty()) &&
        !NameUtils::NamesEqual(x.QualifiedName(), searched_) && provider &&
        provider->IsAssignable(searched_, x.QualifiedName(), false))
        AddReference(TypeDeclNameSpan(x), &x, MatchKind::Definite, true);
    // Only the declaration's own members: bodies are not entered, so an
    // anonymous class inside a method body is never met.
    for (TypeMemberDecl* member : x.Members()) {
        if (auto* method = NodeCast<MethodDecl>(member))
            VisitMethodDecl(*method);
        else if (auto* traits = NodeCast<TraitsUse>(member))
            VisitTraitsUse(*traits);
    }
}

void FindImplementationsVisitor::VisitMethodDecl(MethodDecl& x) {
    if (info_->NodeKind() != NodeKind::Method || typeNames_.empty())
        return;
    // In PHP a private method neither overrides nor implements an inherited one.
    if (helpers::AstUtils::IsPrivate(x.Modifiers()))
        return;
    if (!NameUtils::EqualsIgnoringCase(x.Name().View(), searched_.Name().View()))
        return;
    // The type is looked up from the tree because `VisitTypeDecl` here does not call the base
    // version that tracks the current type.
    const TypeDecl* type = LookupContainingElement<TypeDecl>(&x);
    // An interface may redeclare the method but gives it no body, so it does not count as an
    // implementation.
    if (!type || (static_cast<int32_t>(type->MemberAttributes()) & static_cast<int32_t>(syntax::PhpMemberAttributes::Interface)))
        return;
    // `front` relies on the emptiness test at the top. Searching `area` of `Shape`, the method in
    // `Shape` itself is skipped and the one in `Circle extends Shape` is reported.
    const QualifiedName& base = typeNames_.front();
    const RefactoringTypeProvider* provider = Provider();
    if (!NameUtils::NamesEqual(type->QualifiedName(), base) && provider &&
        provider->IsAssignable(base, type->QualifiedName(), true))
        AddReference(x.NameReference().Span(), &x, MatchKind::Definite, true);
}

// The reported span covers only the matching trait name, while the element is the whole `use`
// statement. In `use A, B;` with `B` searched, just `B` is marked, and not as a declaration.
void FindImplementationsVisitor::VisitTraitsUse(TraitsUse& x) {
    if (info_->NodeKind() == NodeKind::Type && LookupContainingElement<TypeDecl>(&x))
        for (TypeRef* trait : x.TraitsList())
            if (trait && (NodeCast<ClassTypeRef>(trait) || NodeCast<TranslatedTypeRef>(trait)))
                if (std::optional<QualifiedName> name = trait->QualifiedName();
                    name && NameUtils::NamesEqual(*name, searched_))
                    AddReference(trait->Span(), &x, MatchKind::Definite);
    TreeVisitor::VisitTraitsUse(x);
}

} // namespace quorvale::php::refactoring::visitors
