/*
 * Finds which PHPDoc alias and template tags are visible at a syntax element and looks one up by
 * name. The enumerator does its whole walk in the constructor and stores the tags in order of
 * precedence, so MoveNext merely steps through a finished list. TryGetTemplateVar takes the first
 * match in that list, which makes the order of insertion the rule for which tag hides another.
 */
#include "types/TemplateTypeHelpers.h"

#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Unicode.h"
#include "types/nodes/SourceUnitInterfaces.h"

namespace quorvale::php::controlflow::typeref {

namespace ast = syntax::ast;

namespace {

void AddTags(const ast::LangElement* owner, std::vector<TemplateTypeHelpers::Entry>& entries) {
    if (!owner)
        return;
    const auto* node = dynamic_cast<const ast::AstNode*>(owner);
    const auto* block = node ? doccomments::DocCommentExtensions::GetPHPDoc(node) : nullptr;
    if (!block)
        return;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::TypeAliasTag*>(entry))
            entries.push_back({tag, owner});
}

} // namespace

TemplateTypeHelpers::TemplateTypesEnumerator::TemplateTypesEnumerator(const ast::LangElement* element) {
    const ast::LangElement* routine = nullptr;
    const ast::LangElement* type = nullptr;
    const ast::LangElement* root = nullptr;
    // Each match overwrites the one before, so the outermost declaration wins: for a closure's
    // class nested in a method of class A, `type` ends as A. The last element visited is the root.
    for (const ast::LangElement* e = element; e; e = e->ContainingElement()) {
        root = e;
        if (ast::NodeCast<ast::MethodDecl>(e) || ast::NodeCast<ast::FunctionDecl>(e))
            routine = e;
        else if (ast::NodeCast<ast::NamedTypeDecl>(e) || ast::NodeCast<ast::AnonymousTypeDecl>(e))
            type = e;
    }
    // Class tags must be added before routine tags, since lookups stop at the first match.
    AddTags(type, entries_);
    AddTags(routine, entries_);
    // The file-level aliases come last and belong to no declaration. The
    // syntax layer's unit cannot name the interface, hence the cast.
    const syntax::SourceUnit* unit = root ? root->ContainingSourceUnit() : nullptr;
    if (const auto* withTypeDefs = dynamic_cast<const nodes::ISourceUnitWithTypeDefs*>(unit))
        for (const doccomments::TypeAliasTag* tag : withTypeDefs->TypeDefs())
            if (tag)
                entries_.push_back({tag, nullptr});
}

bool TemplateTypeHelpers::TryGetTemplateVar(const ast::LangElement* element, std::u16string_view name, Entry& found) {
    found = {};
    // A qualified name such as `A\T` cannot name an alias or template, so it is refused before any
    // doc comment is read.
    if (name.empty() || name.find(u'\\') != std::u16string_view::npos)
        return false;
    TemplateTypesEnumerator walk(element);
    while (walk.MoveNext()) {
        if (text::EqualsIgnoreCase(walk.Current().Tag->IdentifierName().View(), name)) {
            found = walk.Current();
            return true;
        }
    }
    return false;
}

} // namespace quorvale::php::controlflow::typeref
