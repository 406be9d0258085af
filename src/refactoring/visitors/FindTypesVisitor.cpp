/*
 * Walks syntax trees and doc comments and records a reference wherever a name resolves to the
 * searched one. FindReferences runs the general walk first and, for a template element without a
 * namespace, may let FindTemplateTypes follow the name through the doc comments of the given
 * files. Tree nodes reach the Visit methods directly, while type strings in doc comments are
 * parsed by DocFactory, whose callbacks lead back to VisitTypeName or AddDocReference. These paths
 * share currentDocBlock_, which must be set before a tag is read, because it decides template
 * visibility, the naming context and the parent of made nodes.
 */
#include "refactoring/visitors/FindTypesVisitor.h"

#include "nodes/AstHelpers.h"
#include "nodes/CodeComments.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/DocTypeCallbacks.h"
#include "refactoring/helpers/NameUtils.h"
#include "refactoring/visitors/FindGlobalNameVisitors.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TemplateTypeHelpers.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
using controlflow::typeref::TemplateTypeHelpers;

namespace {

const syntax::NamingContext& NamingOf(const LangElement* element) {
    return controlflow::NameUtils::GetNamingContext(element);
}

} // namespace

// Turns type expressions parsed from a doc comment into references of the owning visitor. The file
// position where the parsed string starts goes into Parse and comes back as the offset, so Shift
// gives file spans: a name at 4 in a type that starts at 100 is reported at 104.
class FindTypesVisitor::DocFactory final : public helpers::DocTypeCallbacks {
public:
    explicit DocFactory(FindTypesVisitor& owner) noexcept : owner_(&owner) {}

    int Type(int32_t offset, Span span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        // These words take their class from the surrounding declaration, so their text is not
        // compared with the searched name.
        if (name == u"self" || name == u"static" || name == u"parent")
            return -1;
        const QualifiedName& searched = owner_->SearchedName();
        const Span file = Shift(span, offset);
        // A keyword has no namespace, so it can match only a searched name that has none: a search
        // for App\String does not hit the keyword string. Known types return here and are not
        // tried as class names.
        if (controlflow::PHPDoc::IsKnownType(name)) {
            if (!NameUtils::HasNamespace(searched) && NameUtils::EqualsIgnoringCase(searched.Name().View(), name))
                owner_->AddDocReference(file, owner_->currentDocBlock_, searched, MatchKind::Definite);
            return 0;
        }
        // A dash or dot cannot be part of a PHP class name, so such a pseudo-type must not reach
        // alias translation.
        if (name.find_first_of(u"-.") != std::u16string_view::npos)
            return -1;
        owner_->VisitTypeName(QualifiedName::Parse(name, false), file);
        return 0;
    }
    // The word in front of the parameter list, such as callable or Closure, follows the same rules
    // as a plain type name.
    int Callable(int32_t offset, Span span, std::u16string_view name, Pairs, int) const override {
        return Type(offset, span, name, {});
    }
    int Object(int32_t offset, Span span, Pairs) const override {
        const QualifiedName& searched = owner_->SearchedName();
        if (NameUtils::HasNamespace(searched) || !NameUtils::EqualsIgnoringCase(searched.Name().View(), u"object"))
            return -1;
        // The keyword itself: an object shape's span runs on to its closing brace.
        const Span file = Shift(span, offset);
        // Spans are start and length, and 6 is the length of the word: a shape that starts at 40
        // is reported as 40 to 46.
        owner_->AddDocReference(Span(file.Start(), 6), owner_->currentDocBlock_, searched, MatchKind::Definite);
        return 0;
    }
    int ConditionalReturn(int32_t offset, Span, const Condition& condition, std::optional<bool>, int,
                          int) const override {
        const QualifiedName& searched = owner_->SearchedName();
        const std::u16string_view subject = condition.Subject;
        // A subject with a dollar sign is a parameter, not a type. The doc block is tested here
        // because AddDocReference throws without one.
        if (NameUtils::HasNamespace(searched) || !owner_->currentDocBlock_ || subject.empty() || subject.front() == u'$')
            return 0;
        // Unlike keywords, the template name is compared with exact case, and it must also be
        // declared where this doc block can see it.
        if (subject == searched.Name().View() && owner_->NamesVisibleTemplate(subject))
            owner_->AddDocReference(Shift(condition.SubjectSpan, offset), owner_->currentDocBlock_, searched,
                                    MatchKind::Definite);
        return 0;
    }
    int Literal(int32_t offset, Span span, std::u16string_view text) const override {
        // Quoted text and numbers are plain values and hold no class name.
        if (text.empty() || text[0] == u'"' || text[0] == u'\'' || (text[0] >= u'0' && text[0] <= u'9'))
            return 0;
        // Only the class in front of a constant is of interest: for Foo::BAR the separator is at
        // 3, so Type gets Foo with a span of length 3. The search starts at 1 so that the class
        // part is never empty.
        const std::size_t separator = text.find(u"::", 1);
        if (separator == std::u16string_view::npos)
            return 0;
        return Type(offset, Span(span.Start(), static_cast<int32_t>(separator)), text.substr(0, separator), {});
    }

private:
    FindTypesVisitor* owner_;
};

FindTypesVisitor::FindTypesVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider)
    : FindAliasedReferenceVisitor(info, typeProvider, syntax::AliasKind::Type) {}

std::vector<NodeReference> FindTypesVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                            const codesense::parser::INodeInfo* info) {
    FindTypesVisitor visitor(info, typeProvider);
    visitor.WalkSearchScope(files);
    // The second pass adds to the same visitor, so its results join those of the walk. It runs
    // only when the template entry carries a tag, which FindTemplateTypes needs to learn the
    // defining class.
    if (const LangElement* scope = info ? info->Scope() : nullptr;
        scope && visitor.IsTemplateElement() && !NameUtils::HasNamespace(visitor.SearchedName())) {
        TemplateTypeHelpers::Entry entry;
        if (TemplateTypeHelpers::TryGetTemplateVar(scope, visitor.SearchedName().Name().View(), entry) && entry.Tag)
            visitor.FindTemplateTypes(*entry.Tag, entry.Owner, files);
    }
    return visitor.AsList();
}

// Only the existence of the template counts, so the entry is dropped. Outside a doc block the
// answer is false.
bool FindTypesVisitor::NamesVisibleTemplate(std::u16string_view name) const {
    TemplateTypeHelpers::Entry entry;
    return currentDocBlock_ && TemplateTypeHelpers::TryGetTemplateVar(currentDocBlock_, name, entry);
}

// Text in a comment has no type node of its own, so one is made here. The shared pointer goes to
// AddReference along with the raw one, because nothing else owns the node once this method
// returns.
void FindTypesVisitor::AddDocReference(Span span, const LangElement* docBlock, const QualifiedName& name,
                                       MatchKind match, bool isWrittenDifferently) {
    if (!docBlock)
        throw ArgumentNullException("docblock");
    auto made = std::make_shared<ClassTypeRef>(span, name);
    // The link to the doc block lets code that starts at the reference climb to its surroundings.
    // The cast is needed because the setter takes a non-const parent.
    made->SetContainingElement(const_cast<LangElement*>(docBlock));
    AddReference(span, made.get(), match, false, false, nullptr, isWrittenDifferently, std::nullopt, made);
}

void FindTypesVisitor::VisitTypeDecl(TypeDecl& x) {
    // A template may share its name with a class, so a template search must not report the class
    // declaration.
    if (!IsTemplateElement() && NameUtils::NamesEqual(x.QualifiedName(), SearchedName())) {
        // An anonymous class has its generated name and no name span.
        auto* named = NodeCast<NamedTypeDecl>(&x);
        auto* anonymous = NodeCast<AnonymousTypeDecl>(&x);
        if (named || anonymous)
            AddReference(named ? named->Name().Span() : anonymous->NameReference().Span(), &x, MatchKind::Definite,
                         true);
    }
    // Visiting the backing type lets a search for string find it in enum Suit: string.
    if (TypeRef* backing = AstExtensions::GetEnumBackingType(x))
        VisitElement(backing);
    ContextVisitor::VisitTypeDecl(x);
}

// In a rule such as A::run insteadof B, C the names after insteadof are compared one by one here;
// B and C each give their own reference. The ordinary walk and the doc comment follow afterwards.
void FindTypesVisitor::VisitTraitsUse(TraitsUse& x) {
    if (TraitAdaptationBlock* block = x.TraitAdaptationBlock())
        for (TraitsUse::TraitAdaptation* adaptation : block->Adaptations())
            if (auto* precedence = dynamic_cast<TraitsUse::TraitAdaptationPrecedence*>(adaptation))
                for (TypeRef* instead : precedence->InsteadOf())
                    if (instead)
                        if (std::optional<QualifiedName> name = instead->QualifiedName();
                            name && NameUtils::NamesEqual(*name, SearchedName()))
                            AddReference(instead->Span(), instead, MatchKind::Definite);
    TreeVisitor::VisitTraitsUse(x);
    VisitDocComment(x);
}

// Finds types that a function call names through its arguments rather than through a type node, as
// reported by GetTypeInfo.
void FindTypesVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    WalkCallChain(*this, x, [this](DirectFcnCall& call) {
        // A call on an object is a method that merely shares the function's name.
        if (call.IsMemberOf())
            return;
        std::optional<helpers::DynamicTypeInfo> type = AstUtils::GetTypeInfo(&call);
        if (!type || (type->Kind & NodeKind::TypeMask) != NodeKind::Type ||
            !NameUtils::NamesEqual(type->Name, SearchedName()))
            return;
        // The span covers the type name inside the call, not the whole call, so a separate node is
        // made for it and placed below the call.
        auto made = std::make_shared<ClassTypeRef>(type->Span, type->Name);
        made->SetContainingElement(&call);
        AddReference(type->Span, made.get(), MatchKind::Definite, false, false, nullptr, false, std::nullopt, made);
    });
}

void FindTypesVisitor::VisitStringLiteral(StringLiteral& x) {
    // A name in a string is not subject to use aliases in PHP, so an alias cannot be referenced
    // this way.
    if (IsAliasElement())
        return;
    // Keeps the text alive for the view below, so it must be declared first and stay in scope.
    std::u16string holder;
    const std::u16string_view value = AstUtils::TextOf(x, holder);
    // This cheap test keeps most strings away from symbol resolution. With App\User searched,
    // 'App\User' and 'Admin\User' pass, since both end in User, while 'Users' is dropped; the full
    // comparison at the end rejects 'Admin\User'.
    if (value.empty() || !NameUtils::EndsWithIgnoringCase(value, SearchedName().Name().View()))
        return;
    NodeKind kind = NodeKind::Unknown;
    const LangElement* symbol = nullptr;
    // The template flag must agree on both sides, so a string that names a class does not count
    // for a template of the same name, nor the reverse.
    if (!TryResolveSymbol(x, kind, symbol, NodeKind::TypeMask) || (kind & NodeKind::TypeMask) != NodeKind::Type ||
        (kind & NodeKind::IsTemplateTypeName) != (ElementInfo().NodeKind() & NodeKind::IsTemplateTypeName))
        return;
    if (NameUtils::NamesEqual(QualifiedName::Parse(value, false), SearchedName()))
        AddReference(x.Span(), &x, MatchKind::Definite);
}

void FindTypesVisitor::VisitPrimitiveTypeRef(PrimitiveTypeRef& x) {
    if (!NameUtils::HasNamespace(SearchedName()) && NameUtils::EqualsIgnoringCase(x.SimpleName().View(), SearchedName().Name().View()))
        AddReference(x.Span(), &x, MatchKind::Definite);
}

// Tells whether a reference was recorded. The argument must be a TranslatedTypeRef or a
// ClassTypeRef, since anything that is not the first is cast to the second without a check.
bool FindTypesVisitor::VisitNamedTypeRef(const TypeRef& reference) {
    if (IsTemplateElement())
        return false;
    auto* translated = NodeCast<TranslatedTypeRef>(&reference);
    const QualifiedName& name =
        translated ? translated->ClassName() : static_cast<const ClassTypeRef&>(reference).ClassName();
    if (NameUtils::NamesEqual(name, SearchedName())) {
        bool differently = false;
        // With use App\User as Member, the written Member resolves to App\User and is flagged as
        // written differently. The comparison is exact, so user in lower case is flagged too.
        if (translated)
            if (auto* written = NodeCast<ClassTypeRef>(translated->AsWritten()))
                differently = written->ClassName().Name().View() != SearchedName().Name().View();
        AddReference(reference.Span(), &reference, MatchKind::Definite, false, false, nullptr, differently);
        return true;
    }
    // In an alias search the translated class name does not equal the alias, so the name as
    // written is tried. The recursion is one level deep, because its argument is a ClassTypeRef
    // and not a translated one.
    if (IsAliasElement() && translated)
        if (auto* written = NodeCast<ClassTypeRef>(translated->AsWritten()))
            return VisitNamedTypeRef(*written);
    return false;
}

void FindTypesVisitor::VisitClassTypeRef(ClassTypeRef& x) {
    VisitNamedTypeRef(x);
}

void FindTypesVisitor::VisitTranslatedTypeRef(TranslatedTypeRef& x) {
    // The name as written is the same occurrence: it is tried only through the alias rule.
    if (NodeCast<ClassTypeRef>(x.AsWritten()) || !x.AsWritten())
        VisitNamedTypeRef(x);
    else
        TreeVisitor::VisitTranslatedTypeRef(x);
}

// Resolves the name the way the doc block's file would, then compares. The reference keeps the
// name as written, not the resolved one.
void FindTypesVisitor::VisitTypeName(const QualifiedName& name, Span span) {
    QualifiedName resolved = name;
    bool differently = false;
    // A visible template hides a class of the same name: with a template User declared in
    // namespace App, User stays User and does not become App\User. A fully qualified name needs no
    // translation either.
    const bool asWritten = name.IsFullyQualifiedName() || (!NameUtils::HasNamespace(name) && NamesVisibleTemplate(name.Name().View()));
    if (!asWritten && !IsAliasElement()) {
        // Aliases depend on where the comment stands, so the doc block's own context is preferred
        // to the visitor's current one.
        const syntax::NamingContext& naming = currentDocBlock_ ? NamingOf(currentDocBlock_) : NamingContext();
        QualifiedName translated;
        if (NameUtils::TryTranslateAlias(&naming, name, syntax::AliasKind::Type, translated)) {
            // Only a single-part name that a use clause really renames counts as written
            // differently; adding the current namespace to a name leaves its last part unchanged.
            differently = !NameUtils::HasNamespace(name) && name.Name().View() != translated.Name().View() && naming.Aliases() &&
                          naming.Aliases()->contains(syntax::Alias(name.Name(), syntax::AliasKind::Type));
            resolved = translated;
        }
    }
    if (NameUtils::NamesEqual(resolved, SearchedName()))
        AddDocReference(span, currentDocBlock_, name, MatchKind::Definite, differently);
}

void FindTypesVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    // Must come before the loop: template lookup and AddDocReference read this member during
    // parsing.
    currentDocBlock_ = &x;
    DocFactory factory(*this);
    const QualifiedName& searched = SearchedName();
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        if (auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry)) {
            const Span span = typed->TypeNameSpan();
            // An empty type or an empty span has no position to report. There is no jump to the
            // next entry here, so the tag is still tested against the kinds below.
            if (!typed->TypeName().View().empty() && span.IsValid() && span.Length() > 0)
                factory.Parse(typed->TypeName().View(), span.Start());
        }
        if (auto* alias = dynamic_cast<const doccomments::TypeAliasTag*>(entry)) {
            const syntax::NameRef identifier = alias->Identifier();
            // The name an alias tag introduces counts only for a searched name without a namespace
            // whose element has a scope.
            if (!NameUtils::HasNamespace(searched) && ElementInfo().Scope() &&
                NameUtils::EqualsIgnoringCase(identifier.Name().View(), searched.Name().View()))
                AddDocReference(identifier.Span(), &x, QualifiedName(identifier.Name()), MatchKind::Definite);
            // The class after from is a type use of its own: in an import of Shape from Repo, Repo
            // goes through the normal type rules.
            if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(alias))
                if (!import->ImportedFrom().View().empty() && import->ImportedFromSpan().IsValid())
                    factory.Parse(import->ImportedFrom().View(), import->ImportedFromSpan().Start());
            continue;
        }
        if (auto* method = dynamic_cast<const doccomments::MethodTag*>(entry)) {
            const Span span = method->TypeNameSpan();
            if (!method->TypeName().View().empty() && span.IsValid() && span.Length() > 0)
                factory.Parse(method->TypeName().View(), span.Start());
            // Parameters of a method tag are real nodes, so their type hints take the tree path
            // instead of the string parser.
            if (method->Parameters())
                for (FormalParam* parameter : *method->Parameters())
                    if (parameter)
                        VisitElement(parameter->TypeHint());
            continue;
        }
        if (auto* see = dynamic_cast<const doccomments::SeeTag*>(entry)) {
            syntax::QualifiedNameRef classRef, memberRef;
            int32_t propertyStart = -1;
            std::u16string property;
            // Only the class part is looked up here; the member and property parts are not type
            // names.
            if (NameUtils::ResolveSymbolName(*see, classRef, memberRef, propertyStart, property) && classRef.HasValue())
                VisitTypeName(classRef.QualifiedName(), classRef.Span());
        }
    }
}

// Works in two steps: it first finds the class that defines the alias, then looks in each file for
// declarations whose doc comments define or import that same alias.
void FindTypesVisitor::FindTemplateTypes(const doccomments::TypeAliasTag& tag, const LangElement* owner,
                                         FileSequence files) {
    const std::u16string_view base = SearchedName().Name().View();
    QualifiedName definingClass;
    if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(&tag)) {
        // If the import renames the alias, the searched local name differs from the imported one
        // and there is nothing to follow.
        if (!NameUtils::EqualsIgnoringCase(import->ImportedType().View(), base))
            return;
        definingClass = QualifiedName::Parse(import->ImportedFrom().View(), false);
        // The class after from is written relative to the importing file, so it is resolved with
        // the owner's naming context before it is compared with others.
        NameUtils::TryTranslateAlias(&NamingOf(owner), definingClass, syntax::AliasKind::Type, definingClass);
    } else {
        // An alias definition is followed only when its owner is a named type, since that name
        // identifies it in other files.
        auto* type = NodeCast<NamedTypeDecl>(owner);
        if (!type || !NameUtils::EqualsIgnoringCase(tag.Identifier().Name().View(), base))
            return;
        definingClass = type->QualifiedName();
    }
    for (const auto& entry : files) {
        std::shared_ptr<const nodes::GlobalCodeNode> file = ParsedFile(entry);
        if (!file)
            continue;
        const std::shared_ptr<const nodes::CodeComments>& comments =
            nodes::AstHelpers::GetCodeComments(file->Root().ContainingSourceUnit());
        // A file without a comment table is treated as one with no doc blocks.
        for (syntax::PHPDocBlock* doc : comments ? comments->PhpDocBlocks() : std::vector<syntax::PHPDocBlock*>{}) {
            // The declaration the comment belongs to.
            const LangElement* declaration = doc ? doc->ContainingElement() : nullptr;
            if (!declaration)
                continue;
            // The walk waits until all tags are read, so a declaration with several matching tags
            // is searched once.
            bool searchDeclaration = false;
            for (const auto* item = doc->GetEntries(); item; item = item->Next()) {
                auto* alias = dynamic_cast<const doccomments::TypeAliasTag*>(item);
                // The tag where the search began is not followed again.
                if (!alias || alias == &tag)
                    continue;
                if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(alias)) {
                    if (!NameUtils::EqualsIgnoringCase(import->ImportedType().View(), base) ||
                        !import->ImportedTypeSpan().IsValid())
                        continue;
                    QualifiedName from = QualifiedName::Parse(import->ImportedFrom().View(), false);
                    // Each import is resolved in its own file's context, so Repo in two files may
                    // mean two classes.
                    NameUtils::TryTranslateAlias(&NamingOf(doc), from, syntax::AliasKind::Type, from);
                    if (!NameUtils::NamesEqual(from, definingClass))
                        continue;
                    // When the import keeps the name, its uses in the declaration are spelled like
                    // the searched one and the whole declaration is walked.
                    if (import->Identifier().Name().View() == base) {
                        searchDeclaration = true;
                    } else {
                        // Imported under another local name: the import names the alias itself.
                        auto made = std::make_shared<ClassTypeRef>(
                            import->ImportedTypeSpan(), QualifiedName::Parse(import->ImportedType().View(), false));
                        made->SetContainingElement(doc);
                        AddReferenceIn(file, import->ImportedTypeSpan(), made.get(), MatchKind::Definite, made);
                    }
                    continue;
                }
                // Reached when the search began at an import: the alias name and the class must
                // both fit before the defining declaration is searched.
                if (auto* type = NodeCast<TypeDecl>(declaration);
                    type && NameUtils::EqualsIgnoringCase(alias->Identifier().Name().View(), base) &&
                    NameUtils::NamesEqual(type->QualifiedName(), definingClass))
                    searchDeclaration = true;
            }
            if (searchDeclaration)
                VisitScope(declaration, file);
        }
    }
}

} // namespace quorvale::php::refactoring::visitors
