/*
 * Builds the text and the edit of a PHP use statement, and tests names against the declarations of
 * a file. The two import functions pass the work on to utils::UseStatementEdit. The two
 * declaration tests share one walk over the file's types, functions or constants, chosen by alias
 * kind, and differ only in the predicate they hand it. No state is kept between calls.
 */
#include "services/codeactions/CodeActionsHelper.h"

#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "services/UseStatementEdit.h"

#include <span>
#include <vector>

namespace quorvale::languageserver::codeactions {

namespace {

namespace php = quorvale::php;
using php::syntax::AliasKind;
using php::syntax::QualifiedName;

// The current namespace is itself a qualified name, so its last segment sits in Name() and has to
// be appended before comparing. For a declared App\Models\User the parts are App, Models; a
// current App\Models holds App plus the name Models, which gives the same list. No current
// namespace, or an empty one, matches only names without namespace parts.
bool SameNamespace(const QualifiedName& name, const std::optional<QualifiedName>& current) {
    const std::span<const php::syntax::Name> parts = name.Namespaces();
    std::vector<php::syntax::Name> currentParts;
    if (current) {
        currentParts.assign(current->Namespaces().begin(), current->Namespaces().end());
        if (!current->Name().View().empty())
            currentParts.push_back(current->Name());
    }
    if (parts.size() != currentParts.size())
        return false;
    // The size check above keeps the index valid for both lists.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!(parts[i] == currentParts[i]))
            return false;
    return true;
}

/// Whether any declaration of the file's kind-`kind` list satisfies `test`.
template <class Test>
bool AnyDeclaration(const php::nodes::GlobalCodeNode& file, AliasKind kind, Test test) {
    auto any = [&](const auto& list) {
        // Null entries are skipped, and the walk stops at the first match.
        for (const auto& declaration : list)
            if (declaration && test(declaration->QualifiedName()))
                return true;
        return false;
    };
    switch (kind) {
    case AliasKind::Type:
        return any(file.Types());
    case AliasKind::Function:
        return any(file.Functions());
    case AliasKind::Constant:
        return any(file.Constants());
    }
    return false;
}

} // namespace

bool CodeActionsHelper::IsTheSameName(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    // Folds A to Z only, so accented letters that differ in case count as different.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::u16string CodeActionsHelper::UseStatement(const QualifiedName& name, AliasKind kind) {
    return utils::UseStatementEdit::UseStatement(name, kind);
}

std::optional<protocol::TextEdit> CodeActionsHelper::UseStatementEdit(const projection::ITextProjection& content,
                                                                      php::codesense::parser::TokensBuffer* tokens,
                                                                      int32_t position, const QualifiedName& name,
                                                                      AliasKind kind, int32_t sortFlags) {
    // The token buffer is dereferenced below, so null has to leave here.
    if (!tokens)
        return std::nullopt;
    return utils::UseStatementEdit::Create(content, *tokens, position, name, kind, sortFlags);
}

bool CodeActionsHelper::ClashesWithFileDeclaration(const php::nodes::GlobalCodeNode* file,
                                                   const std::optional<QualifiedName>& currentNamespace,
                                                   const QualifiedName& name, AliasKind kind) {
    if (!file)
        return false;
    return AnyDeclaration(*file, kind, [&](const QualifiedName& declared) {
        // A declaration equal to the imported name is no clash. In namespace App, a declared
        // App\Foo clashes with importing Lib\Foo, but not with importing App\Foo.
        if (declared == name || !SameNamespace(declared, currentNamespace))
            return false;
        // Constant names keep their letter case; the others do not.
        return kind == AliasKind::Constant ? declared.Name().View() == name.Name().View()
                                           : declared.Name() == name.Name();
    });
}

bool CodeActionsHelper::DeclaresName(const php::nodes::GlobalCodeNode* file, const QualifiedName& name,
                                     AliasKind kind) {
    return file && AnyDeclaration(*file, kind, [&](const QualifiedName& declared) { return declared == name; });
}

} // namespace quorvale::languageserver::codeactions
