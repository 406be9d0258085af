/*
 * Answers what self, parent and a template name mean at a syntax element. The constructor finds
 * the nearest enclosing type declaration once, and the self and parent questions work from it,
 * adding class entries to the caller's table as needed. Template names go through CollectTypeArgs,
 * which gathers the visible tags on first use and publishes the list for concurrent readers. Where
 * the answer is unknown the mask is mixed, while an empty mask says that there is no parent.
 */
#include "types/TypeContextExtensions.h"

#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/NameUtils.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/SourceUnitInterfaces.h"

namespace quorvale::php::controlflow::typeref {

namespace ast = syntax::ast;

namespace {

// Accepts null and answers false for it, which the parent lookup relies on outside a type
// declaration.
bool IsTrait(const ast::TypeDecl* declaration) {
    return declaration &&
           (declaration->MemberAttributes() & syntax::PhpMemberAttributes::Trait) == syntax::PhpMemberAttributes::Trait;
}

// A mask has a limited number of bits, so an index outside 0 to MaxTypes - 1 has no bit of its
// own. Mixed keeps such a type possible instead of losing it.
TypeRefMask BitOrMixed(int32_t index) {
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

// The type text of the first `extends` tag of the declaration's doc comment.
std::u16string_view ExtendsText(const ast::TypeDecl& declaration) {
    const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(&declaration);
    if (!block)
        return {};
    // Tags with an empty type name are passed over, so a bare `extends` tag does not hide a later
    // one that has text.
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::ExtendsTag*>(entry); tag && !tag->TypeName().IsEmpty())
            return tag->TypeName().View();
    return {};
}

// The tables of the project the element's file belongs to, or null. The
// syntax layer's unit cannot name the interface, hence the cast.
std::shared_ptr<const nodes::tables::ITables> ProjectTables(const ast::LangElement* element) {
    const auto* unit = dynamic_cast<const nodes::ISourceUnitWithProject*>(element->ContainingSourceUnit());
    std::shared_ptr<const nodes::project::IProject> project = unit ? unit->Project() : nullptr;
    return project ? project->Tables() : nullptr;
}

} // namespace

TypeContextExtensions::TypeContext::TypeContext(const ast::LangElement* context)
    : element_(context), declaration_(nullptr) {
    if (!context)
        throw ArgumentNullException("context");
    // The walk stops at the innermost declaration, because self refers to the nearest class. The
    // template enumerator, by contrast, keeps the outermost one.
    for (const ast::LangElement* e = context; e; e = e->ContainingElement())
        if (const auto* type = ast::NodeCast<ast::TypeDecl>(e)) {
            declaration_ = type;
            break;
        }
}

TypeRefMask TypeContextExtensions::TypeContext::GetSelfTypeRef(TypeRefContext& table) const {
    // Inside a trait, self is whichever class uses the trait, so no single class can be named.
    if (!declaration_ || IsTrait(declaration_))
        return TypeRefMask::Mixed();
    const syntax::QualifiedName name = declaration_->QualifiedName();
    // No declaration can be named self, parent or static; asking this context
    // again would not end.
    if (name.IsSimpleName() && name.Name().IsReservedClassName())
        return TypeRefMask::Mixed();
    return BitOrMixed(table.AddToContext(table.CreateClassTypeRef(name)));
}

TypeRefMask TypeContextExtensions::TypeContext::GetParentTypeRef(TypeRefContext& table) const {
    const ast::LangElement* base = declaration_ ? declaration_->BaseClass() : nullptr;
    // A trait can be used by a class that has a parent, so its parent is unknown; a class without
    // a base, or code outside a class, has none.
    if (!base)
        return IsTrait(declaration_) ? TypeRefMask::Mixed() : TypeRefMask();
    syntax::QualifiedName name;
    if (const auto* named = ast::NodeCast<ast::ClassTypeRef>(base))
        name = named->ClassName();
    else if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(base))
        name = translated->ClassName();
    // The base can be a reserved word in its own node kind or as a plain class name, so both forms
    // are tested. Resolving `parent` as a class here would lead back to this question.
    const bool reserved =
        ast::NodeCast<ast::ReservedTypeRef>(base) || (name.IsSimpleName() && name.Name().IsReservedClassName());
    if (reserved)
        return IsTrait(declaration_) ? TypeRefMask::Mixed() : TypeRefMask();
    // The doc tag comes before the declared base because it can carry type arguments: with
    // `extends Repo<User>` the plain name Repo would lose User.
    if (const std::u16string_view text = ExtendsText(*declaration_); !text.empty())
        return TypeRefMaskParser::GetTypeMask(table, text, &NameUtils::GetNamingContext(element_), this);
    // A base node of another kind leaves the name empty, so the parent exists but cannot be named.
    if (name.Name().Value().IsEmpty())
        return TypeRefMask::Mixed();
    return BitOrMixed(table.AddToContext(table.CreateClassTypeRef(name)));
}

const TypeContextExtensions::TypeContext::Aliases& TypeContextExtensions::TypeContext::CollectTypeArgs() const {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished list behind it.
    if (const Aliases* ready = ready_.load(std::memory_order_acquire))
        return *ready;
    auto collected = std::make_shared<Aliases>();
    const syntax::NamingContext* naming = &NameUtils::GetNamingContext(element_);
    TemplateTypeHelpers::TemplateTypesEnumerator walk(element_);
    // Tags without an identifier are dropped, since no lookup could ask for them. The order is
    // kept because TryFind takes the first match.
    while (walk.MoveNext())
        if (!walk.Current().Tag->IdentifierName().IsEmpty())
            collected->push_back(nodes::typeref::TypeAliasRef::Create(walk.Current().Tag, naming, this));
    std::shared_ptr<const Aliases> published;
    // Whoever comes second adopts the list already in the slot and drops its own, so every caller
    // refers to the same vector and earlier references stay valid.
    aliases_.Update([&](const std::shared_ptr<const Aliases>& existing) {
        published = existing ? existing : std::shared_ptr<const Aliases>(std::move(collected));
        return published;
    });
    // The slot keeps the list for the life of the context.
    ready_.store(published.get(), std::memory_order_release);
    return *published;
}

bool TypeContextExtensions::TypeContext::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                                            const nodes::typeref::ICallSiteContext* callSite,
                                                            TypeRefMask& mask) const {
    std::shared_ptr<const nodes::typeref::TypeAliasRef> alias;
    // TryFind compares case exactly, so a template declared as T is not found as `t`.
    if (!nodes::typeref::TypeAliasRefExtensions::TryFind(CollectTypeArgs(), templateName.View(), alias)) {
        mask = TypeRefMask();
        return false;
    }
    mask = TypeRefContextExtensions::GetImportedTypeMask(table, ProjectTables(element_).get(), alias.get(), callSite);
    return true;
}

} // namespace quorvale::php::controlflow::typeref
