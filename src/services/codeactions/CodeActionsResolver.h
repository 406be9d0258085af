// The editor's code-action sources: the quick fixes and "Do not show"
// actions of diagnostics, the refactoring registry's actions with their
// hints, and the import, qualification, case and stub actions of names.
#pragma once

#include "services/codeactions/CodeActionsBag.h"
#include "syntax/AliasKind.h"
#include "syntax/NamingContext.h"

#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::nodes {
class INode;
}
namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::languageserver::codeactions {

/// A name as written: its span in the parsed text and its simple name.
struct NameInfo {
    php::syntax::Span Span;
    php::syntax::Name Name;
};

/// One group of a document's diagnostics with the parse they were computed
/// on (its projection, or the parse itself for a PHP file).
struct DiagnosticGroup {
    const std::vector<CommonError>* Errors = nullptr;
    const projection::ITextProjection* Mapping = nullptr;
};

class CodeActionsResolver {
public:
    CodeActionsResolver() = delete;

    /// `ResolveErrorFixes` for every diagnostic touching the requested lines
    /// (one ending where they start counts); a cancelled request stops after
    /// the group it is in.
    static void ResolveDiagnostics(CodeActionsBag& bag, std::span<const DiagnosticGroup> groups);

    /// The "Do not show" action and the fixes of one diagnostic on the
    /// requested lines; `mapping` maps the diagnostic's unit to the document.
    static void ResolveErrorFixes(CodeActionsBag& bag, const CommonError& diagnostic,
                                  const projection::ITextProjection* mapping);
    /// False for diagnostics switched off, code-action hints, syntax errors,
    /// unnecessary parentheses and spans that do not map to the document.
    static bool EnableDoNotShowAction(editorconfig::IConventionContext* conventions, const CommonError& diagnostic,
                                      const projection::ITextProjection& mapping);
    /// Every quick fix of the diagnostic, in order.
    static void CommonErrorActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                   const projection::ITextProjection* mapping);
    /// The registry's actions of the requested lines, each with its hint
    /// diagnostic and its "Do not show" action, then the selection visitor's
    /// actions and the extractions of the selection. A document edited since
    /// its parse stops it after the registry's action at hand.
    static void ResolveAstActions(CodeActionsBag& bag);
    /// The extractions of a non-empty selection (a function, or a constant
    /// for the expression alone and for every equal one), for a client that
    /// applies "workspace/applyExtractMethod".
    static void ExtractionActions(CodeActionsBag& bag, php::syntax::Span selection);

    /// The name actions for every declaration of the kind in the project.
    static void SimpleNameActions(CodeActionsBag& bag, const NameInfo& name, php::syntax::AliasKind kind,
                                  const CommonError* diagnostic, const projection::ITextProjection* mapping,
                                  const php::syntax::NamingContext& naming);
    /// The actions for one candidate declaration; false when it does not apply.
    static bool SimpleNameActions(CodeActionsBag& bag, const NameInfo& name, php::syntax::AliasKind kind,
                                  const CommonError* diagnostic, const projection::ITextProjection* mapping,
                                  const php::syntax::NamingContext& naming, const php::nodes::INode* candidate);
    static void UnknownTypeActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                   const php::syntax::ast::TypeRef* typeRef,
                                   const projection::ITextProjection* mapping);
    /// A call of a function written without namespace inside a namespace.
    static void SimpleFunctionActions(CodeActionsBag& bag, const CommonError* diagnostic,
                                      const projection::ITextProjection* mapping,
                                      const php::syntax::NamingContext& naming, const NameInfo& name);
    static void UnknownFunctionActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                       const projection::ITextProjection* mapping);

private:
    /// False when the document changed since its parse.
    static bool RegistryActions(CodeActionsBag& bag, php::syntax::Span lines);
};

} // namespace quorvale::languageserver::codeactions
