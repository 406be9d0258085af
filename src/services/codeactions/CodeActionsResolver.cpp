/*
 * Collects the code actions of one request and puts them into its `CodeActionsBag`.
 * `ResolveDiagnostics` starts from errors: it filters them by the requested lines and picks fixes
 * by the type of data each error carries. `ResolveAstActions` starts from the parse: registry
 * actions first, then the `CodeActionsVisitor`, then extractions. Both paths can end in
 * `SimpleNameActions`, which weighs a declaration against the naming context of the place and
 * builds the edits. Nothing is stored between calls; settings, tokens and optional callbacks come
 * from the bag's request. Spans are offsets in the parsed text and must pass through a projection
 * before they can serve as document ranges.
 */
#include "services/codeactions/CodeActionsResolver.h"

#include "codesense/parser/QualifiedNameExtension.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NameHelpers.h"
#include "nodes/projection/TextMapping.h"
#include "protocol/CodeActionKind.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "services/ErrorUtils.h"
#include "services/PathUtils2.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "services/codeactions/CodeActionsHelper.h"
#include "services/codeactions/CodeActionsVisitor.h"
#include "services/codeactions/HintError.h"
#include "services/codeactions/PooledList.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "types/NameUtils.h"
#include "types/PathUtils.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::languageserver::codeactions {

namespace {

namespace php = quorvale::php;
namespace errs = php::controlflow::analysis::errors;
using php::codesense::parser::QualifiedNameExtension;
using php::refactoring::codeactions::KnownAction;
using php::refactoring::codeactions::KnownCodeActions;
using php::syntax::AliasKind;
using php::syntax::QualifiedName;
using php::syntax::Span;
using protocol::CodeAction;

// These two codes only keep the "Do not show" action away. `ResolveErrorFixes` still goes on to
// look for fixes of such diagnostics.
constexpr int32_t SyntaxErrorCode = 2014;
constexpr int32_t UnnecessaryParenthesesCode = 7102;

// Replaces the first occurrence of each placeholder and leaves the text alone where one is
// missing, so a resource string may reorder or omit them. "{1} from {0}" with "a" and "b" becomes
// "b from a".
std::u16string Formatted(std::u16string_view format, std::u16string_view first, std::u16string_view second) {
    std::u16string text(format);
    auto replace = [&](std::u16string_view key, std::u16string_view value) {
        if (auto at = text.find(key); at != std::u16string::npos)
            text.replace(at, key.size(), value);
    };
    replace(u"{0}", first);
    replace(u"{1}", second);
    return text;
}

/// A name action: one or more text edits of the document.
CodeAction NameAction(CodeActionsBag& bag, std::u16string title, std::vector<protocol::TextEdit> edits, int32_t sortKey,
                      KnownAction known, const CommonError* diagnostic) {
    CodeAction action(std::move(title), bag.DocumentEdit(std::move(edits)));
    action.SortKey = sortKey;
    action.Info = KnownCodeActions::Get(known);
    // The kind depends on why the action is offered: the same import is a "quickfix" when it
    // answers an error and a "refactor" when the visitor offers it with a null diagnostic.
    action.kind = std::u16string(diagnostic ? u"quickfix" : u"refactor");
    return action;
}

/// The deepest element of the tree that holds `span`.
const php::syntax::ast::LangElement* ElementAt(const php::nodes::GlobalCodeNode& file, Span span) {
    // Each match overwrites the one before, so the result is the deepest element only while the
    // walk reports parents before their children. It stays null when no element encloses the span,
    // and callers have to test for that.
    const php::syntax::ast::LangElement* found = nullptr;
    php::refactoring::codeactions::CodeActionsResolver::ForEachIntersecting(
        const_cast<php::syntax::ast::GlobalCode*>(&file.Root()), span, [&](php::syntax::ast::LangElement* element) {
            // Intersecting is weaker than holding: for the span 10 to 14, an element at 12 to 20
            // is reported by the walk but rejected here, while one at 8 to 14 is accepted.
            const Span own = element->Span();
            if (own.IsValid() && own.Start() <= span.Start() && span.End() <= own.End())
                found = element;
        });
    return found;
}

// Offers up to two independent actions: one gives the class the name that is expected, the other
// gives the file that name. Either can be left out without affecting the other.
void PsrFixes(CodeActionsBag& bag, const CommonError& diagnostic, const errs::PsrClassNameMissmatchError::Data& data,
              const projection::ITextProjection* mapping) {
    const std::u16string_view current = data.DeclaredName.Name().View();
    const std::u16string_view expected = data.ExpectedName.Name().View();
    const CodeActionSources& sources = bag.Request().Sources;
    if (!expected.empty() && current != expected) {
        std::shared_ptr<protocol::WorkspaceEdit> edit;
        // The rename callback may be absent, may return null or may throw. All three leave `edit`
        // null and lead to the fallback, so a failed rename does not end the whole request.
        try {
            if (sources.RenameClass)
                edit = sources.RenameClass(bag.File(), data.DeclaredName, diagnostic.Span(), expected);
        } catch (const std::exception&) {
            edit = nullptr; // the plain replacement below serves
        }
        // The fallback rewrites only the text under the diagnostic; references elsewhere keep the
        // old name. If the span has no place in the document either, no class action is added.
        if (!edit)
            if (auto range = CodeActionsBag::MapToDocument(diagnostic.Span(), mapping ? *mapping : bag.Mapping()))
                edit = bag.DocumentEdit({protocol::TextEdit(*range, std::u16string(expected))});
        if (edit)
            bag.Add(CodeAction(Formatted(utils::Resources::GetString(u"PsrClassNameMissmatchTitle"), current, expected),
                               std::move(edit)),
                    nullptr, nullptr);
    }
    // Only the file names are compared, not the folders, so a file with the right name in another
    // folder gets no rename here.
    const std::u16string_view documentName = php::controlflow::PathUtils::GetFileName(bag.Uri());
    const std::u16string_view expectedName = php::controlflow::PathUtils::GetFileName(data.ExpectedPath);
    // The editor lets "overwrite" win over "ignoreIfExists", so an existing
    // file of the expected name would be replaced: never offer that.
    const bool exists = sources.FileExists ? sources.FileExists(data.ExpectedPath) : true;
    // Without a `FileExists` callback the target counts as existing, so the rename is withheld
    // whenever its absence can't be confirmed.
    if (documentName != expectedName && !expectedName.empty() && !exists) {
        auto edit = std::make_shared<protocol::WorkspaceEdit>();
        protocol::RenameFile rename;
        rename.oldUri = bag.Uri();
        rename.newUri = utils::PathUtils2::ToUri(data.ExpectedPath);
        rename.options = protocol::RenameFileOptions{false, true};
        // In the protocol a file rename can travel only in `documentChanges`; the older `changes`
        // map holds nothing but text edits.
        edit->DocumentChanges = std::vector<protocol::WorkspaceEdit::DocumentChange>{std::move(rename)};
        bag.Add(
            CodeAction(Formatted(utils::Resources::GetString(u"PsrFileNameMissmatchTitle"), documentName, expectedName),
                       std::move(edit)),
            &diagnostic, mapping);
    }
}

// The result points to the name the node exposes, so the node has to stay alive while the caller
// uses it. Null stands for a null node as well as for a node without a qualified name.
const QualifiedName* NameOf(const php::nodes::INode* node) {
    const auto* named = node ? node->AsNodeWithQualifiedName() : nullptr;
    return named ? &named->QualifiedName() : nullptr;
}

} // namespace

void CodeActionsResolver::ResolveDiagnostics(CodeActionsBag& bag, std::span<const DiagnosticGroup> groups) {
    for (const DiagnosticGroup& group : groups) {
        if (!group.Errors || !group.Mapping)
            continue;
        // The lines are computed anew for each group, because every group has its own mapping and
        // the same document lines can lie at other offsets in its content.
        const Span lines = bag.GetLineSpanForContentSnapshot(group.Mapping);
        if (lines.IsValid())
            for (const CommonError& error : *group.Errors) {
                const Span span = error.Span();
                // Both borders are inclusive. With lines at 100 to 140, errors at 90 to 100 and at
                // 140 to 150 are taken, and one at 141 to 150 is not.
                if (span.IsValid() && span.End() >= lines.Start() && lines.End() >= span.Start())
                    ResolveErrorFixes(bag, error, group.Mapping);
            }
        bag.ThrowIfCancelled();
    }
}

bool CodeActionsResolver::EnableDoNotShowAction(editorconfig::IConventionContext* conventions,
                                                const CommonError& diagnostic,
                                                const projection::ITextProjection& mapping) {
    const int32_t code = diagnostic.Info()->Code();
    if (code == HintError::Code || code == SyntaxErrorCode || code == UnnecessaryParenthesesCode)
        return false;
    // The diagnostic's own severity serves as the default and as the starting value, and the
    // conventions may replace it. That is why the result of the call isn't tested.
    int32_t severity = diagnostic.Severity();
    utils::ErrorUtils::TryGetSeverity(conventions, severity, *diagnostic.Info(), severity);
    if (severity == 4)
        return false;
    return CodeActionsBag::MapToDocument(diagnostic.Span(), mapping).has_value();
}

// Runs at most one branch for the type of the error's data, then the general fixes. The special
// fixes therefore enter the bag before the general ones, and the "Do not show" action before both.
void CodeActionsResolver::ResolveErrorFixes(CodeActionsBag& bag, const CommonError& diagnostic,
                                            const projection::ITextProjection* mapping) {
    const projection::ITextProjection& text = mapping ? *mapping : bag.Mapping();
    if (EnableDoNotShowAction(bag.Conventions(), diagnostic, text))
        bag.AddDoNotShowDiagnostic(diagnostic.Info()->Name(), diagnostic.Info()->ErrorCode());
    if (const auto* unknownType = diagnostic.DataAs<errs::UnknownTypeError>()) {
        UnknownTypeActions(bag, diagnostic, unknownType->TypeRef, mapping);
    } else if (diagnostic.DataAs<errs::UnimplementedAbstractMethodsError>()) {
        const CodeActionSources& sources = bag.Request().Sources;
        // Two things can be missing here: the callback itself, or a command for this particular
        // class. In both cases the general fixes below still run.
        if (sources.ImplementAbstracts)
            if (std::optional<protocol::Command> command = sources.ImplementAbstracts(diagnostic))
                bag.Add(CodeAction(std::move(*command)), &diagnostic, mapping);
    } else if (diagnostic.DataAs<errs::UnknownFunctionError>()) {
        UnknownFunctionActions(bag, diagnostic, mapping);
    } else if (diagnostic.DataAs<errs::UnoptimizedNativeFunctionInvocationError>()) {
        // The function's name is taken from the diagnostic's first argument, not from the source
        // text. The element at the span is needed only to find the naming context, and without it
        // no name action can be built.
        if (!diagnostic.Args().empty())
            if (const auto* element = ElementAt(bag.File(), diagnostic.Span())) {
                const php::syntax::Name name(diagnostic.Args().front());
                SimpleFunctionActions(bag, &diagnostic, mapping, php::controlflow::NameUtils::GetNamingContext(element),
                                      NameInfo{diagnostic.Span(), name});
            }
    } else if (const auto* psr = diagnostic.DataAs<errs::PsrClassNameMissmatchError>()) {
        // A diagnostic with an expected path gets the class and file fixes alone, as the return
        // skips the general ones. With an empty path there is nothing to rename to, and it falls
        // through to them.
        if (!psr->ExpectedPath.empty()) {
            PsrFixes(bag, diagnostic, *psr, mapping);
            return;
        }
    }
    CommonErrorActions(bag, diagnostic, mapping);
}

void CodeActionsResolver::CommonErrorActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                             const projection::ITextProjection* mapping) {
    const CodeActionSources& sources = bag.Request().Sources;
    if (!sources.ErrorFixes)
        return;
    // The callback may put null entries in its list, so each one is tested before it is
    // dereferenced.
    for (const auto& fix : sources.ErrorFixes(bag.Request().Project, diagnostic))
        if (fix)
            bag.Add(diagnostic, *fix, mapping);
}

void CodeActionsResolver::ResolveAstActions(CodeActionsBag& bag) {
    bag.ThrowIfCancelled();
    const projection::ITextProjection& mapping = bag.Mapping();
    const Span lines = bag.GetLineSpanForContentSnapshot(&mapping);
    if (!lines.IsValid())
        return;
    const Span selection = bag.GetSelectionSpanForContentSnapshot(&mapping);
    // The registry has to run first because it also tells whether the parse still matches the
    // document. After an edit, the visitor and the extractions would compute their ranges from
    // outdated offsets, so both are skipped.
    if (!RegistryActions(bag, lines))
        return;
    // The visitor gets two ranges: whole lines for declarations, and the narrower selection for
    // names.
    CodeActionsVisitor(bag, lines, selection).Visit();
    ExtractionActions(bag, selection);
}

void CodeActionsResolver::ExtractionActions(CodeActionsBag& bag, Span selection) {
    const auto& make = bag.Request().Sources.ExtractionAction;
    // A bare caret has length 0 and selects nothing to extract. The client's support is tested
    // before the resolver runs, so no extraction is computed for a client that couldn't apply it.
    if (!make || !selection.IsValid() || selection.Length() == 0 ||
        !bag.SupportsCommand(u"workspace/applyExtractMethod"))
        return;
    php::refactoring::codeactions::CodeActionList offered;
    php::refactoring::codeactions::extract::ExtractResolver::AddCodeActions(
        offered, bag.Request().Project, const_cast<php::syntax::ast::GlobalCode*>(&bag.File().Root()), selection);
    for (auto& action : offered) {
        bag.ThrowIfCancelled();
        // The resolver fills a list of general actions. The cast keeps those that are extractions,
        // and the resulting shared pointer is handed on to the callback, which may still decline
        // by returning nothing.
        auto extraction = std::dynamic_pointer_cast<php::refactoring::codeactions::IExtractCodeAction>(action);
        if (!extraction)
            continue;
        if (std::optional<CodeAction> runs = make(selection.Start(), std::move(extraction)))
            bag.Add(std::move(*runs), nullptr, nullptr);
    }
}

bool CodeActionsResolver::RegistryActions(CodeActionsBag& bag, Span lines) {
    const projection::ITextProjection& mapping = bag.Mapping();
    const CodeActionSources& sources = bag.Request().Sources;
    // Having no registry is not a failure: true lets `ResolveAstActions` go on with the visitor
    // and the extractions.
    if (!sources.RegistryActions)
        return true;
    PooledList<std::shared_ptr<php::refactoring::codeactions::ICodeAction>> pooled;
    sources.RegistryActions(pooled.List(), bag.Request().Project, bag.File(), lines);
    auto* tokens = bag.Request().Tokens.get();
    for (const auto& action : pooled.List()) {
        bag.ThrowIfCancelled();
        // A document edited meanwhile gets nothing more from this parse.
        if (bag.Request().IsCurrent && !bag.Request().IsCurrent())
            return false;
        if (!action)
            continue;
        // Each registry action is first turned into a hint diagnostic, so the user's conventions
        // apply to it as they do to an error. One that is switched off is dropped before any edit
        // is computed.
        const CommonError hint = utils::ErrorUtils::ToCommonError(*action);
        protocol::Diagnostic diagnostic = utils::ErrorUtils::ToDiagnostic(hint, mapping, bag.Conventions());
        if (diagnostic.Severity == utils::ErrorUtils::SeverityOff)
            continue;
        std::shared_ptr<protocol::WorkspaceEdit> edit;
        std::optional<protocol::Command> command;
        if (auto* compound = dynamic_cast<php::refactoring::codeactions::ICompoundCodeAction*>(action.get())) {
            std::vector<protocol::TextEdit> edits;
            bool mapped = true;
            // The lambda captures locals by reference, and its results are read right after the
            // call, so `Apply` has to deliver its replacements before it returns.
            compound->Apply(tokens, [&](php::refactoring::codeactions::TextReplacement replacement) {
                if (auto range = CodeActionsBag::MapToDocument(replacement.Span, mapping))
                    edits.emplace_back(*range, replacement.Text.value_or(u""));
                else
                    mapped = false;
            });
            // A compound action is all or nothing: if one of three replacements has no place in
            // the document, the other two are discarded as well, since applying them alone would
            // leave the code half changed.
            if (!mapped || edits.empty())
                continue;
            edit = bag.DocumentEdit(std::move(edits));
        } else {
            const php::refactoring::codeactions::TextReplacement replacement = action->Apply(tokens, lines.Start());
            const auto range = CodeActionsBag::MapToDocument(replacement.Span, mapping);
            if (!range)
                continue;
            edit = bag.DocumentEdit({protocol::TextEdit(*range, replacement.Text.value_or(u""))});
            // The client applies the edit before it runs the command, so the span describes the
            // new text. Replacing 5 characters at 40 with 12 others gives a span from 40 with
            // length 12. A replacement without text gives length 0.
            if (sources.FormatCommand)
                command = sources.FormatCommand(
                    bag.Uri(), Span(replacement.Span.Start(),
                                    static_cast<int32_t>(replacement.Text ? replacement.Text->size() : 0)));
        }
        CodeAction offered(action->Title(), std::move(edit));
        offered.command = std::move(command);
        offered.kind = std::u16string(u"quickfix");
        offered.diagnostics = std::vector<protocol::Diagnostic>{std::move(diagnostic)};
        offered.Info = action->Info();
        bag.Add(std::move(offered), nullptr, nullptr);
        // Reached only by actions that were really offered; those skipped above for their severity
        // or mapping get no "Do not show" entry.
        bag.AddDoNotShowDiagnostic(action->Title(), action->Info().ConventionName.value_or(u""));
    }
    return true;
}

void CodeActionsResolver::SimpleNameActions(CodeActionsBag& bag, const NameInfo& name, AliasKind kind,
                                            const CommonError* diagnostic, const projection::ITextProjection* mapping,
                                            const php::syntax::NamingContext& naming) {
    // The result for each candidate is ignored, so one written name can gather actions from
    // several declarations: `User` may be offered as both `App\User` and `Lib\User`.
    for (const auto& node : bag.Declarations(kind)) {
        const QualifiedName* declared = NameOf(node.get());
        // Most candidates fail the name test; nothing else is computed for them.
        if (declared && declared->Name() == name.Name)
            SimpleNameActions(bag, name, kind, diagnostic, mapping, naming, node.get());
    }
}

// Tries a change of letter case first and stops there if that is enough. Otherwise it offers an
// import where one is possible, the fully qualified name, and for types a shortened name. True
// means that at least one action was handed to the bag.
bool CodeActionsResolver::SimpleNameActions(CodeActionsBag& bag, const NameInfo& name, AliasKind kind,
                                            const CommonError* diagnostic, const projection::ITextProjection* mapping,
                                            const php::syntax::NamingContext& naming,
                                            const php::nodes::INode* candidate) {
    const QualifiedName* found = NameOf(candidate);
    if (!found)
        return false;
    const QualifiedName q = found->WithFullyQualified(false);
    // Outside a namespace a global name is already reachable as written, so there is nothing to
    // import. Inside `namespace App` a plain `User` means `App\User`, and the global one does need
    // an action.
    if (q.IsSimpleName() && !naming.CurrentNamespace())
        return false;
    const std::u16string_view written = name.Name.View();
    const std::u16string_view base = q.Name().View();
    if (!CodeActionsHelper::IsTheSameName(base, written))
        return false;
    // The test above decides whether the candidate applies at all. This stricter comparison
    // decides whether the name in the text also has to be respelled.
    const bool exact = base == written;
    const projection::ITextProjection& text = mapping ? *mapping : bag.Mapping();
    const std::optional<protocol::Range> nameRange = CodeActionsBag::MapToDocument(name.Span, text);
    if (!nameRange)
        return false;
    const protocol::TextEdit rename(*nameRange, std::u16string(base));
    if (!exact) {
        const QualifiedName translated =
            QualifiedNameExtension::Translate(QualifiedName(q.Name()), &naming, kind != AliasKind::Type);
        // Shows that only the letter case is wrong. In `namespace App`, a written `user` for the
        // declared `App\User` is retried as `User`; that resolves to `App\User`, so respelling is
        // enough and an import would be superfluous.
        if (translated.WithFullyQualified(false) == q) {
            bag.Add(NameAction(bag, std::u16string(base), {rename}, 0, KnownAction::FixClassNameCasing, diagnostic),
                    diagnostic, mapping);
            return true;
        }
    }

    const php::nodes::GlobalCodeNode& file = bag.File();
    const php::syntax::AliasTable* aliases = naming.Aliases();
    // The alias table is keyed by name and kind together, so an imported function `run` does not
    // stand in the way of importing a class `Run`.
    const bool aliased = aliases && aliases->find(php::syntax::Alias(name.Name, kind)) != aliases->end();
    // An import of a name the file itself declares in this namespace makes
    // PHP refuse the file ("name is already in use"): qualify it instead.
    if (!aliased && !CodeActionsHelper::DeclaresName(&file, q, kind) &&
        !CodeActionsHelper::ClashesWithFileDeclaration(&file, naming.CurrentNamespace(), q, kind))
        if (auto use = CodeActionsHelper::UseStatementEdit(text, bag.Request().Tokens.get(), name.Span.Start(), q, kind,
                                                           bag.Request().SortUsesFlags)) {
            // The import and the respelling go into one action. Applied apart, the text would for
            // a moment hold an import that the written spelling does not match.
            std::vector<protocol::TextEdit> edits{std::move(*use)};
            if (!exact)
                edits.push_back(rename);
            std::u16string title = u"use ";
            if (kind != AliasKind::Type) {
                title += php::syntax::SyntaxFacts::GetAliasKindText(kind);
                title += u' ';
            }
            title += q.ToString();
            const KnownAction known = kind == AliasKind::Function   ? KnownAction::ImportFunction
                                      : kind == AliasKind::Constant ? KnownAction::ImportConstant
                                                                    : KnownAction::ImportClass;
            bag.Add(NameAction(bag, std::move(title), std::move(edits), -100, known, diagnostic), diagnostic, mapping);
        }

    // The qualified name needs no import, so it is offered even where an alias or a declaration in
    // the file ruled the import out.
    const std::u16string fqn = QualifiedNameExtension::ToFQNString(q);
    bag.Add(NameAction(bag, fqn, {protocol::TextEdit(*nameRange, fqn)}, -90,
                       kind == AliasKind::Function ? KnownAction::FQN_Function : KnownAction::FQN_Class, diagnostic),
            diagnostic, mapping);
    if (kind != AliasKind::Type)
        return true;
    const std::u16string shortened =
        php::nodes::NameHelpers::ShortenNames(fqn, &naming, false, false, false, nullptr, 0);
    // A result equal to `fqn` would repeat the action just added, and one equal to the written
    // text would change nothing. Both are dropped, as is an empty one.
    if (!shortened.empty() && shortened != fqn && shortened != written)
        bag.Add(NameAction(bag, shortened, {protocol::TextEdit(*nameRange, shortened)}, 0,
                           KnownAction::SimplifyClassName, diagnostic),
                diagnostic, mapping);
    return true;
}

void CodeActionsResolver::UnknownTypeActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                             const php::syntax::ast::TypeRef* typeRef,
                                             const projection::ITextProjection* mapping) {
    using namespace php::syntax::ast;
    // The order matters: the nullable wrapper is removed first, because the type inside `?User`
    // may itself be a translated one. A null `typeRef` passes through all the casts as null and
    // ends at the return below.
    if (const auto* nullable = dynamic_cast<const NullableTypeRef*>(typeRef))
        typeRef = nullable->TargetType();
    // The edit replaces source text, so the name has to be the written one and not what it was
    // translated to.
    if (const auto* translated = dynamic_cast<const TranslatedTypeRef*>(typeRef))
        typeRef = translated->AsWritten();
    const auto* written = dynamic_cast<const ClassTypeRef*>(typeRef);
    if (!written || !written->ClassName().IsSimpleName() || written->ClassName().IsFullyQualifiedName())
        return;
    SimpleNameActions(bag, NameInfo{written->Span(), written->ClassName().Name()}, AliasKind::Type, &diagnostic,
                      mapping, php::controlflow::NameUtils::GetNamingContext(written));
}

void CodeActionsResolver::SimpleFunctionActions(CodeActionsBag& bag, const CommonError* diagnostic,
                                                const projection::ITextProjection* mapping,
                                                const php::syntax::NamingContext& naming, const NameInfo& name) {
    // In PHP an unqualified call inside a namespace looks there first and then falls back to the
    // global function. Both meanings are tried: the bare name here and the translated name below.
    const QualifiedName q0(name.Name);
    const php::syntax::TranslatedQualifiedName translated =
        QualifiedNameExtension::TranslateFunctionName(q0, name.Span, &naming);
    const auto tables = bag.Request().Project ? bag.Request().Project->Tables() : nullptr;
    if (!tables)
        return;
    const auto c0 = tables->GetFunction(q0);
    SimpleNameActions(bag, name, AliasKind::Function, diagnostic, mapping, naming,
                      dynamic_cast<const php::nodes::INode*>(c0.get()));
    const QualifiedName& q1 = translated.Name().QualifiedName();
    if (q1.WithFullyQualified(false) == q0)
        return;
    const auto c1 = tables->GetFunction(q1);
    // Both lookups can end at the same declaration, whose actions would then appear twice in the
    // menu.
    if (c1 == c0)
        return;
    SimpleNameActions(bag, name, AliasKind::Function, diagnostic, mapping, naming,
                      dynamic_cast<const php::nodes::INode*>(c1.get()));
}

void CodeActionsResolver::UnknownFunctionActions(CodeActionsBag& bag, const CommonError& diagnostic,
                                                 const projection::ITextProjection* mapping) {
    if (diagnostic.Args().empty())
        return;
    const std::u16string_view called = diagnostic.Args().front();
    const QualifiedName calledName = QualifiedName::Parse(called, false);
    // This comes before the test for simple names, so a call written with a namespace can still
    // get the stub offer.
    if (const auto& books = bag.Request().FunctionBooks) {
        auto found = books->find(calledName.WithFullyQualified(false));
        if (found != books->end() && bag.SupportsCommand(u"vantorix.stubs.add")) {
            std::u16string extension = found->second;
            if (extension.empty() || extension == u"default" || extension == u"standard")
                extension = u"*";
            const std::u16string title = u"Add \"" + extension + u"\" to \"php.stubs\" setting.";
            bag.Add(CodeAction(protocol::Command(title, std::u16string(u"vantorix.stubs.add"),
                                                 std::vector<std::optional<std::u16string>>{extension})),
                    &diagnostic, mapping);
        }
    }
    // The raw text is tested for a leading backslash besides the parsed name. A name that already
    // states its namespace is not matched against declarations elsewhere.
    if (!calledName.IsSimpleName() || calledName.IsFullyQualifiedName() || called.starts_with(u'\\'))
        return;
    const projection::ITextProjection& text = mapping ? *mapping : bag.Mapping();
    const auto range = CodeActionsBag::MapToDocument(diagnostic.Span(), text);
    if (!range)
        return;
    const auto* element = ElementAt(bag.File(), diagnostic.Span());
    const std::optional<QualifiedName> currentNamespace =
        element ? php::controlflow::NameUtils::GetNamingContext(element).CurrentNamespace() : std::nullopt;
    for (const auto& node : bag.Declarations(AliasKind::Function)) {
        const QualifiedName* declared = NameOf(node.get());
        // Global functions are passed over: PHP falls back to them for an unqualified call, so
        // importing one would not make this call resolve.
        if (!declared || declared->IsSimpleName() || !(declared->Name() == calledName.Name()))
            continue;
        const QualifiedName q = declared->WithFullyQualified(false);
        // A clash blocks only the import. The fully qualified name below is still offered for the
        // same declaration.
        if (!CodeActionsHelper::ClashesWithFileDeclaration(&bag.File(), currentNamespace, q, AliasKind::Function))
            if (auto use =
                    CodeActionsHelper::UseStatementEdit(text, bag.Request().Tokens.get(), diagnostic.Span().Start(), q,
                                                        AliasKind::Function, bag.Request().SortUsesFlags)) {
                std::vector<protocol::TextEdit> edits{std::move(*use)};
                if (q.Name().View() != calledName.Name().View())
                    edits.emplace_back(*range, std::u16string(q.Name().View()));
                bag.Add(NameAction(bag, u"use function " + q.ToString(), std::move(edits), 0,
                                   KnownAction::ImportFunction, &diagnostic),
                        &diagnostic, mapping);
            }
        const std::u16string fqn = QualifiedNameExtension::ToFQNString(q);
        bag.Add(NameAction(bag, fqn, {protocol::TextEdit(*range, fqn)}, 0, KnownAction::FQN_Function, &diagnostic),
                &diagnostic, mapping);
    }
}

} // namespace quorvale::languageserver::codeactions
