// The parser's bookkeeping of namespaces and name translation.
#include "parser/Parser.h"

#include "syntax/FatalErrors.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax {

// Tracks which PHP namespace the parser is in and turns written names into resolved ones. A stack
// of raw pointers holds the contexts now open, while a second container owns them, so a context
// popped from the stack stays alive for the syntax nodes that were given it. Use clauses write
// aliases into the top context and the translation methods read them from there, so an alias
// affects only names translated after it. Asking for the context while the stack is empty throws,
// so one must be pushed before use clauses are registered. Once the statement list is complete, a
// last pass gives namespaces without braces their bodies.
NamingContext* Parser::namingContext() const {
    if (namingStack_.empty())
        throw InvalidOperationException("no naming context");
    return namingStack_.back();
}

// True both when the context has no namespace and when its namespace has no parts. Callers that
// get false may therefore dereference CurrentNamespace().
bool Parser::IsInGlobalNamespace() const {
    const std::optional<QualifiedName>& ns = namingContext()->CurrentNamespace();
    return !ns || ns->Namespaces().empty();
}

// Every part goes into the namespace list and the base name stays empty, so A\B gives the
// namespaces {A, B}. Null or an empty list gives no namespace at all. The part pointers are
// dereferenced, so none may be null.
std::optional<QualifiedName> Parser::NamespaceFromParts(const std::vector<const std::u16string*>* parts) {
    if (!parts || parts->empty())
        return std::nullopt;
    std::vector<Name> names;
    names.reserve(parts->size());
    for (const std::u16string* part : *parts)
        names.emplace_back(std::u16string_view(*part));
    return QualifiedName(Name::EmptyBaseName(), std::move(names), true);
}

void Parser::SetNamingContext(const std::vector<const std::u16string*>* parts) {
    // Aliases never carry over from one namespace to the next.
    namingContexts_.push_back(std::make_unique<NamingContext>(NamespaceFromParts(parts)));
    // The stack only borrows the pointer. ResetNamingContext thus ends the context's scope without
    // destroying it.
    namingStack_.push_back(namingContexts_.back().get());
}

void Parser::ResetNamingContext() {
    if (!namingStack_.empty())
        namingStack_.pop_back();
}

// Closes the context of a `namespace X;` declaration, which has no closing brace to do so. It must
// run before the next context is pushed, or it would pop that one instead.
void Parser::AssignNamingContext() {
    if (currentSimpleNamespace_)
        ResetNamingContext();
}

// With a valid span the block has length zero and sits at the span's end: a declaration covering
// 10 to 22 gets an empty body at 22.
ast::LangElement* Parser::EmptyNamespaceBody(Span span) {
    Span empty = span.IsValid() ? Span(span.End(), 0) : Span::Invalid();
    return factory_->SimpleBlock(empty, {});
}

// Moves the statements that follow an unbracketed namespace into its body, up to the next
// namespace declaration of either kind, and edits the list in place. [A; s1 s2 B; s3] becomes
// [A{s1 s2} B{s3}]. Statements before the first namespace or after a braced one stay at the top
// level.
void Parser::AssignStatements(std::vector<ast::LangElement*>& statements) {
    bool braceless = false;
    bool braced = false;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        auto* ns = ast::NodeCast<ast::NamespaceDecl>(statements[i]);
        if (!ns)
            continue;
        if (!ns->IsUnbracketed()) {
            braced = true;
        } else {
            braceless = true;
            std::size_t j = i + 1;
            while (j < statements.size() && !ast::NodeCast<ast::NamespaceDecl>(statements[j]))
                ++j;
            // Nothing follows the declaration, so there is no first and last statement to take a
            // body span from.
            if (j == i + 1) {
                ns->SetBody(static_cast<ast::BlockStmt*>(EmptyNamespaceBody(ns->Span())));
            } else {
                // The copy must be made before the erase. Afterwards index i + 1 holds the next
                // namespace declaration, so the loop goes straight on to it.
                std::vector<ast::LangElement*> moved(statements.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                     statements.begin() + static_cast<std::ptrdiff_t>(j));
                statements.erase(statements.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                 statements.begin() + static_cast<std::ptrdiff_t>(j));
                Span first = moved.front()->Span();
                Span last = moved.back()->Span();
                Span body = CombinePositions(first, last);
                ns->SetBody(ast::NodeCast<ast::BlockStmt>(factory_->SimpleBlock(body, moved)));
            }
        }
        // Both flags last for the whole list, so the error comes at the declaration that completes
        // the mix and again at each later namespace declaration.
        if (braceless && braced) {
            Span nameSpan = ns->QualifiedName().Span();
            Span at = nameSpan.IsValid() ? nameSpan : Span(ns->Span().IsValid() ? ns->Span().Start() : 0, 0);
            errors_->Error(at, FatalErrors::mixed_namespace_declaration, {});
        }
    }
}

// Resolves `namespace\A\B`: inside X the result is X\A\B, and without a namespace it is \A\B. The
// last part becomes the base name, the others extend the namespace list.
QualifiedName Parser::MergeWithCurrentNamespace(const std::optional<QualifiedName>& currentNamespace,
                                                const std::vector<const std::u16string*>& parts) {
    std::vector<Name> names;
    if (currentNamespace)
        names.assign(currentNamespace->Namespaces().begin(), currentNamespace->Namespaces().end());
    if (parts.empty())
        return QualifiedName(Name::EmptyBaseName(), std::move(names), true);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        names.emplace_back(std::u16string_view(*parts[i]));
    return QualifiedName(Name(std::u16string_view(*parts.back())), std::move(names), true);
}

bool Parser::TryTranslateAlias(const QualifiedName& name, QualifiedName& result) const {
    const NamingContext* context = namingContext();
    static const std::optional<QualifiedName> none;
    return QualifiedName::TryTranslateAlias(name, AliasKind::Type, context->Aliases(),
                                            IsInGlobalNamespace() ? none : context->CurrentNamespace(), result);
}

// False means the name was kept as written; result is filled in that case too.
bool Parser::TryTranslateAny(const QualifiedName& name, QualifiedName& result) const {
    if (name.IsFullyQualifiedName() || name.IsReservedClassName() || name.IsPrimitiveTypeName()) {
        result = name;
        return false;
    }
    return TryTranslateAlias(name, result);
}

TranslatedQualifiedName Parser::TranslateQNRFunction(const QualifiedNameRef& name) const {
    return TranslateFallbackQualifiedName(name, AliasKind::Function);
}

// Simple true, false and null skip the alias and namespace steps, so `true` inside namespace X
// gives \true with no fallback.
TranslatedQualifiedName Parser::TranslateQNRConstant(const QualifiedNameRef& name) const {
    const QualifiedName& written = name.QualifiedName();
    if (written.IsSimpleName() &&
        (written.Name() == QualifiedName::Null().Name() || written.Name() == QualifiedName::True().Name() ||
         written.Name() == QualifiedName::False().Name())) {
        QualifiedName full = written.WithFullyQualified(true);
        return TranslatedQualifiedName(QualifiedNameRef(name.Span(), full), full, std::nullopt);
    }
    return TranslateFallbackQualifiedName(name, AliasKind::Constant);
}

// The order of the steps decides the meaning. In namespace X with `use function A\f`, f resolves
// to A\f because aliases are searched first, while g, which has no alias, resolves to X\g with \g
// as fallback.
TranslatedQualifiedName Parser::TranslateFallbackQualifiedName(const QualifiedNameRef& name, AliasKind kind) const {
    const QualifiedName& written = name.QualifiedName();
    if (written.IsFullyQualifiedName())
        return TranslatedQualifiedName(name, written, std::nullopt);
    const NamingContext* context = namingContext();
    if (written.IsSimpleName() && context->Aliases()) {
        auto found = context->Aliases()->find(Alias(written.Name(), kind));
        if (found != context->Aliases()->end())
            return TranslatedQualifiedName(QualifiedNameRef(name.Span(), found->second), written, std::nullopt);
    }
    if (!written.IsSimpleName()) {
        // Every translation of a name with namespaces is fully qualified.
        QualifiedName translated = written;
        // The return value isn't needed: `translated` starts as the written name, and the check
        // below qualifies it if it still isn't.
        TryTranslateAlias(written, translated);
        if (!translated.IsFullyQualifiedName())
            translated = translated.WithFullyQualified(true);
        return TranslatedQualifiedName(QualifiedNameRef(name.Span(), std::move(translated)), written, std::nullopt);
    }
    // A simple name that no alias names is itself, unchanged: no copy of it.
    if (IsInGlobalNamespace())
        return TranslatedQualifiedName(QualifiedNameRef(name.Span(), written.WithFullyQualified(true)), written,
                                       std::nullopt);
    // A simple name inside a namespace: the namespaced name first, the global one as fallback.
    const QualifiedName& ns = *context->CurrentNamespace();
    QualifiedName resolved(written.Name(), std::vector<Name>(ns.Namespaces().begin(), ns.Namespaces().end()), true);
    return TranslatedQualifiedName(QualifiedNameRef(name.Span(), resolved), written, written.WithFullyQualified(true));
}

} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {

// The clause has no kind of its own, so it takes currentUseKind_, which the use_type action has to
// set beforehand.
ast::SimpleUse* Parser::AddAlias(const CompleteAlias& alias) {
    ContextAlias clause{currentUseKind_, CombineSpans(alias.Name.Span(), alias.Alias.Span()), alias.Name, alias.Alias};
    return AddAlias(clause);
}

ast::SimpleUse* Parser::AddAlias(const ContextAlias& alias) {
    const QualifiedName& imported = alias.Name.QualifiedName();
    Name aliasName = alias.Alias.HasValue() ? alias.Alias.Name() : imported.Name();
    Span aliasSpan = alias.Alias.HasValue() ? alias.Alias.Span() : Span::Invalid();
    AliasTable& table = namingContext()->EnsureAliases();
    // insert_or_assign leaves the size unchanged when the key exists, which is how a duplicate
    // shows. The later import replaces the earlier one even though an error is reported.
    std::size_t before = table.size();
    table.insert_or_assign(Alias(aliasName, alias.Kind), imported);
    if (table.size() == before) {
        // args holds only views, so this string must live until Error returns.
        std::u16string importedText = imported.ToString();
        std::u16string_view args[] = {importedText, aliasName.Value().View()};
        errors_->Error(aliasSpan.IsValid() ? aliasSpan : alias.Name.Span(), FatalErrors::alias_in_use, args);
    }
    return Arena().New<ast::SimpleUse>(alias.ClauseSpan, alias.Name, NameRef(aliasSpan, aliasName));
}

namespace {
// Prefix {A, B} with the clause C\D gives the namespaces {A, B, C} and the base name D. The span
// stays that of the clause alone.
QualifiedNameRef Prefixed(const std::vector<Name>& prefix, const QualifiedNameRef& name) {
    std::vector<Name> parts(prefix);
    parts.insert(parts.end(), name.QualifiedName().Namespaces().begin(), name.QualifiedName().Namespaces().end());
    return QualifiedNameRef(name.Span(), QualifiedName(name.QualifiedName().Name(), std::move(parts), false));
}
std::vector<Name> SelectNames(const std::vector<const std::u16string*>& parts) {
    std::vector<Name> names;
    names.reserve(parts.size());
    for (const std::u16string* part : parts)
        names.emplace_back(std::u16string_view(*part));
    return names;
}
} // namespace

namespace {
/// The group node over the clauses that `addClause` registers with the prefix's names.
template <class Clause, class AddClause>
ast::GroupUse* MakeGroupUse(ast::NodeArena& arena, Span span, const std::vector<const std::u16string*>& prefix,
                            Span prefixSpan, std::span<const Clause* const> clauses, bool fullyQualified,
                            AddClause addClause) {
    std::vector<Name> names = SelectNames(prefix);
    std::vector<ast::SimpleUse*> uses;
    for (const Clause* clause : clauses)
        if (clause) // a trailing comma
            uses.push_back(addClause(names, *clause));
    // names can be moved only here, since each clause in the loop above reads it.
    QualifiedNameRef prefixRef(prefixSpan, QualifiedName(Name::EmptyBaseName(), std::move(names), fullyQualified));
    return arena.New<ast::GroupUse>(span, prefixRef, arena.NewArray(std::span<ast::SimpleUse* const>(uses)));
}
} // namespace

ast::GroupUse* Parser::AddAliases(Span span, const std::vector<const std::u16string*>& prefix, Span prefixSpan,
                                  std::span<const CompleteAlias* const> clauses, bool fullyQualified) {
    return MakeGroupUse(Arena(), span, prefix, prefixSpan, clauses, fullyQualified,
                        [this](const std::vector<Name>& names, const CompleteAlias& clause) {
                            return AddAlias(CompleteAlias{Prefixed(names, clause.Name), clause.Alias});
                        });
}

ast::GroupUse* Parser::AddAliases(Span span, const std::vector<const std::u16string*>& prefix, Span prefixSpan,
                                  std::span<const ContextAlias* const> clauses, bool fullyQualified) {
    return MakeGroupUse(
        Arena(), span, prefix, prefixSpan, clauses, fullyQualified,
        [this](const std::vector<Name>& names, const ContextAlias& clause) {
            // A clause in a mixed group keeps its own kind: `use A\{function f, C}` registers f as
            // a function and C as a type, whatever currentUseKind_ holds.
            return AddAlias(ContextAlias{clause.Kind, clause.ClauseSpan, Prefixed(names, clause.Name), clause.Alias});
        });
}

} // namespace quorvale::php::syntax
