/*
 * Keeps a doc block as a property of a syntax node and answers questions about it. SetPHPDoc files
 * the block under its concrete class, GetPHPDoc finds it again through the interface, and
 * GuessPHPDocAbove falls back to the statement just before. The other queries hold no state: they
 * climb the parent links for the naming context or read the summary and the linked entries of a
 * block.
 */
#include "phpdoc/DocCommentExtensions.h"

#include "phpdoc/DocBlock.h"
#include "syntax/DocBlockEntriesEnumerator.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <typeinfo>

namespace quorvale::php::doccomments {

using php::ast::docblock::IDocBlock;
using php::ast::docblock::IDocEntry;

IDocBlock* DocCommentExtensions::GetPHPDoc(const syntax::ast::AstNode* node) {
    return node ? node->GetPropertyOfType<IDocBlock>() : nullptr;
}

syntax::ast::AstNode* DocCommentExtensions::SetPHPDoc(syntax::ast::AstNode* node, IDocBlock* doc) {
    if (!node)
        throw ArgumentNullException("node");
    if (!doc) {
        // The key is the class of the stored block, not the interface, so the old block is fetched
        // first to learn which key to remove. With no block there, nothing happens.
        if (auto* old = dynamic_cast<syntax::PropertyObject*>(GetPHPDoc(node)))
            node->RemoveProperty(typeid(*old));
        return node;
    }
    if (auto* value = dynamic_cast<syntax::PropertyObject*>(doc))
        node->SetProperty(typeid(*value), value);
    return node;
}

IDocBlock* DocCommentExtensions::GuessPHPDocAbove(const syntax::ast::AstNode* node) {
    if (auto* doc = GetPHPDoc(node))
        return doc;
    const auto* element = dynamic_cast<const syntax::ast::LangElement*>(node);
    if (!element)
        return nullptr;
    const syntax::ast::Statement* statement = syntax::ast::LookupContainingElement<syntax::ast::Statement>(element);
    if (!statement)
        return nullptr;
    const auto* parent = statement->ContainingElement();
    syntax::ast::NodeArray<syntax::ast::Statement> statements;
    if (const auto* block = dynamic_cast<const syntax::ast::BlockStmt*>(parent))
        statements = block->Statements();
    else if (const auto* global = dynamic_cast<const syntax::ast::GlobalCode*>(parent))
        statements = global->Statements();
    else
        return nullptr;
    if (statements.size() <= 1)
        return nullptr;
    // Starts at 1 because the first statement has no predecessor. Statements are compared by
    // address: in the list doc, f, g, asking about f looks at index 0 and finds the doc, while
    // asking about g finds f at index 1 and gives null.
    for (size_t i = 1; i < statements.size(); ++i) {
        if (statements[i] != statement)
            continue;
        const auto* before = statements[i - 1];
        if (before && typeid(*before) == typeid(syntax::ast::PHPDocStmt))
            return static_cast<const syntax::ast::PHPDocStmt*>(before)->PHPDoc();
        return nullptr;
    }
    return nullptr;
}

// Climbs from the element itself, so the innermost namespace declaration wins. A null element, or
// a chain with neither kind of node, gives null.
const syntax::NamingContext* DocCommentExtensions::GetNamingContext(const syntax::ast::LangElement* element) {
    for (const auto* e = element; e; e = e->ContainingElement()) {
        if (typeid(*e) == typeid(syntax::ast::NamespaceDecl))
            return static_cast<const syntax::ast::NamespaceDecl*>(e)->Naming();
        // Code outside any namespace takes the file's own context (its
        // top-level `use` statements).
        if (typeid(*e) == typeid(syntax::ast::GlobalCode)) {
            const syntax::SourceUnit* unit = static_cast<const syntax::ast::GlobalCode*>(e)->ContainingSourceUnit();
            return unit ? unit->GlobalNaming() : nullptr;
        }
    }
    return nullptr;
}

std::optional<std::u16string> DocCommentExtensions::GetSummary(const IDocBlock* block) {
    if (!block)
        return std::nullopt;
    std::u16string summary;
    if (block->HasSummary(summary))
        return summary;
    return std::nullopt;
}

const ReturnTag* DocCommentExtensions::GetReturn(const IDocBlock* block) {
    if (!block)
        return nullptr;
    const ReturnTag* result = nullptr;
    // There is no early exit: a later tag replaces an earlier one, so the whole chain has to be
    // walked.
    for (const IDocEntry* e = block->GetEntries(); e; e = e->Next())
        if (typeid(*e) == typeid(ReturnTag))
            result = static_cast<const ReturnTag*>(e);
    return result;
}

bool DocCommentExtensions::HasInternalTag(const IDocBlock* block, const InternalTag*& tag) {
    tag = syntax::DocBlockExtensions::GetElementOfType<InternalTag>(block);
    return tag != nullptr;
}

// A null block counts as inheriting, as does one with neither summary nor entries. The marker as
// summary counts only while there are no entries: with a param tag added, the answer is false.
// Without a summary, each entry has to be exactly an InheritDocTag.
bool DocCommentExtensions::IsInheritDoc(const IDocBlock* block) {
    if (!block)
        return true;
    const IDocEntry* first = block->GetEntries();
    std::u16string summary;
    const bool hasSummary = block->HasSummary(summary);
    if (!first) {
        if (!hasSummary)
            return true;
        if (text::EqualsIgnoreCase(summary, u"{@inheritdoc}"))
            return true;
    }
    if (hasSummary)
        return false;
    for (const IDocEntry* e = first; e; e = e->Next())
        if (typeid(*e) != typeid(InheritDocTag))
            return false;
    return true;
}

std::optional<std::u16string_view> DocCommentExtensions::GetTypeNameString(const TypeVarDescTag* tag) {
    // An empty type name is reported as absent, so callers need not test for an empty view.
    if (!tag || tag->TypeName().IsEmpty())
        return std::nullopt;
    return tag->TypeName().View();
}

} // namespace quorvale::php::doccomments
