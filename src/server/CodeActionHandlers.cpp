/*
 * Answers the editor's requests for code actions, class imports, method overrides and the list of
 * conventions. Register binds each method name to a static handler. Apart from Conventions, the
 * handlers go through OpenBag, which has RequestFor parse the open document and pack the parse,
 * its tokens, the settings and a set of callbacks into a request that the bag then owns. The
 * resolvers fill the bag, and its actions are the reply. The bag holds bare pointers into the
 * projection and the parse, so a handler must keep its projection variable alive for as long as
 * the bag.
 */
#include "server/CodeActionHandlers.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsProvider.h"
#include "formatter/settings/KnownSettings.h"
#include "jsonrpc/ErrorResponseException.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/RpcContext.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/ICodeActionWithPlaceholder.h"
#include "refactoring/codeactions/ImplementMethodOverride.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "server/ErrorBucket.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/ReferencesHandlers.h"
#include "server/RenameHandlers.h"
#include "server/WorkspaceProject.h"
#include "server/commands/AddDocBlockCommand.h"
#include "server/commands/ExtractFunctionCommand.h"
#include "server/commands/FormatCodeCommand.h"
#include "server/commands/ImplementAbstractMembers.h"
#include "server/commands/ImplementCtor.h"
#include "server/commands/ImplementGetterSetter.h"
#include "server/commands/OrganizeUses.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/manual/PhpManualCollection.h"
#include "services/ProtocolSpanUtils.h"
#include "services/RefactoringUtils.h"
#include "services/codeactions/CodeActionsBag.h"
#include "services/codeactions/CodeActionsResolver.h"
#include "support/ClientUri.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "types/NameUtils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::codeactions::CodeActionsBag;
using lsp::codeactions::CodeActionsRequest;
using lsp::codeactions::CodeActionsResolver;
using lsp::codeactions::DiagnosticGroup;
using lsp::jsonrpc::MethodDescriptor;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// Turns a requested stop into the exception that unwinds the handler. It looks at the token once,
// at the moment of the call; work that follows has to watch the token handed on in the request's
// Cancel.
void ThrowIfCancelled(const std::stop_token& cancel) {
    if (cancel.stop_requested())
        throw lsp::jsonrpc::OperationCanceledException();
}

/// The projection of a unit the bucket holds (the unit itself for PHP).
const lsp::projection::ITextProjection* MappingOf(const syntax::SourceUnit* unit,
                                                  std::shared_ptr<const lsp::projection::ITextProjection>& keep) {
    // A unit of another class may still implement the projection interface itself; when it does
    // not, the cast gives null and so does this function.
    const auto* parsed = dynamic_cast<const PhpSourceUnit*>(unit);
    if (!parsed)
        return dynamic_cast<const lsp::projection::ITextProjection*>(unit);
    // The result is a bare pointer, so `keep` holds the projection for the caller. Without a
    // projection `keep` stays empty and the pointer is to the unit, which the caller must hold by
    // other means.
    keep = parsed->Projection();
    return keep ? keep.get() : static_cast<const lsp::projection::ITextProjection*>(parsed);
}

// Gives null when the registered command is not a T. The callers below then leave the matching
// source unset, so that offer is missing while the others still work.
template <class T>
std::shared_ptr<T> CommandOf(PhpLanguageServer& server, std::u16string_view name) {
    return std::dynamic_pointer_cast<T>(server.Commands().Shared(name));
}

/// The commands the selection visitor and the extraction offer hand out:
/// each remembers the parse it is offered for, so that a run from an older
/// list, or for another document, is refused.
void AddSelectionCommands(PhpLanguageServer& server, CodeActionsRequest& request,
                          const std::shared_ptr<PhpSourceUnit>& unit) {
    using Commands = lsp::codeactions::CodeActionSources::Commands;
    // The closures below capture by value: they run after this function has returned and the
    // request has been moved into the bag, when a reference to a local or to request.Uri would
    // dangle.
    const std::u16string uri = request.Uri;
    lsp::codeactions::CodeActionSources& sources = request.Sources;
    if (auto handler = CommandOf<ImplementGetterSetter>(server, ImplementGetterSetter::Name)) {
        // The naming option is read now and travels in the closure, so one list of actions keeps
        // one convention even if the option changes later. The number is cast unchecked, so the
        // option's values must line up with NamingConvention.
        const auto naming = static_cast<ImplementGetterSetter::NamingConvention>(server.Options().Naming);
        sources.GetterSetterCommands = [handler, unit, uri,
                                        naming](const std::vector<const syntax::ast::LangElement*>& elements) {
            std::vector<ImplementGetterSetter::FieldDesc> fields;
            for (const syntax::ast::LangElement* element : elements) {
                // An element that is neither a property nor a parameter leaves this empty and is
                // dropped, so Create may get fewer fields than there were elements, or none.
                std::optional<ImplementGetterSetter::FieldDesc> field;
                if (const auto* property = dynamic_cast<const syntax::ast::FieldDecl*>(element))
                    field = ImplementGetterSetter::FieldDesc::From(property);
                else if (const auto* parameter = dynamic_cast<const syntax::ast::FormalParam*>(element))
                    field = ImplementGetterSetter::FieldDesc::From(parameter);
                if (field)
                    fields.push_back(std::move(*field));
            }
            return handler->Create(unit, uri, std::move(fields), naming);
        };
    }
    // The type is passed on by address beside the unit, so it must belong to the tree that the
    // captured unit keeps alive.
    if (auto handler = CommandOf<ImplementCtor>(server, ImplementCtor::Name))
        sources.ConstructorCommands = [handler, unit, uri](const syntax::ast::TypeDecl& type) {
            return handler->Create(unit, uri, &type);
        };
    if (auto handler = CommandOf<OrganizeUses>(server, OrganizeUses::Name))
        sources.OrganizeUsesCommands = [handler, unit, uri](bool removeAndSort, bool remove, bool sort,
                                                            int32_t offset) -> Commands {
            return handler->Create(unit, uri, removeAndSort, remove, sort, offset);
        };
    // AddDocBlockCommand::Create is static and needs neither a registered handler nor the parse,
    // so this source is set in every case, unlike the ones around it.
    sources.DocBlockCommand = [uri](syntax::Span span) {
        return std::optional<lsp::protocol::Command>(AddDocBlockCommand::Create(uri, span));
    };
    // The extraction's edits are spans of the parsed text, which only a PHP
    // file shares with its document.
    if (auto handler = CommandOf<ExtractFunctionCommand>(server, ExtractFunctionCommand::Name);
        handler && !unit->Projection())
        sources.ExtractionAction = [handler, unit,
                                    uri](int32_t start,
                                         std::shared_ptr<refactoring::codeactions::IExtractCodeAction> action) {
            return std::optional<lsp::protocol::CodeAction>(handler->CreateAction(unit, uri, start, std::move(action)));
        };
}

/// The bag's request over the open document's current parse; none without a
/// parse with a tree or without a project.
std::optional<CodeActionsRequest> RequestFor(PhpLanguageServer& server,
                                             const std::shared_ptr<PhpTextDocument>& document,
                                             const lsp::protocol::Range& range, std::stop_token cancel,
                                             std::shared_ptr<const lsp::projection::ITextProjection>& projection) {
    // This has to come before CurrentUnit, so that the unit read is the one this parse leaves
    // behind and not an earlier one whose spans no longer fit the text.
    document->ParseDirty(u"projection");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    WorkspaceProject* project = document->Project();
    if (!unit || !unit->HasTree() || !project)
        return std::nullopt;
    std::shared_ptr<const nodes::GlobalCodeNode> file = nodes::GlobalCodeNode::GetNode(unit);
    // The snapshot taken from the unit, not from the document, ties the rest together: the token
    // buffer is built over it and IsCurrent compares against it, so spans, tokens and the check
    // for changes all refer to one text.
    std::shared_ptr<text::snapshot::ITextSnap> text = unit->TextSnapshot();
    if (!file || !text)
        return std::nullopt;

    const std::u16string uri = document->Uri().ToString();
    CodeActionsRequest request;
    request.Uri = uri;
    request.File = file;
    // MappingOf stores the owner of the mapping in the caller's `projection`, because the request
    // itself keeps just the bare pointer. When the unit is its own mapping, `projection` stays
    // empty and the unit must live on instead.
    request.Mapping = MappingOf(unit.get(), projection);
    request.Project = project;
    // A buffer of its own: the document's serves the loop thread.
    request.Tokens = std::make_shared<codesense::parser::TokensBuffer>(text, document->LanguageFeatures());
    request.FormatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    request.Conventions = project->GetCodeConventions(uri);
    request.Range = range;
    request.Cancel = cancel;
    // The server is captured by reference here and in RenameClass, so the request and the bag made
    // from it must not outlive the server.
    request.SupportsCommand = [&server](std::u16string_view command) { return server.HasClientFeature(command); };
    request.SortUsesFlags = server.Options().SortUsesFlags();
    request.SortUsesCaseSensitive = server.Options().SortUsesCaseSensitive;
    // True for the option value 2 alone; with 0 or 1 the flag stays false.
    request.AutoImportFqn = server.Options().AutoImport == 2;
    request.FunctionBooks = PhpManualCollection::Instance().FunctionBooks();
    // This compares snapshot objects, not their characters: once the document holds another
    // snapshot the answer is false, even if the text reads the same. The captured document stays
    // alive for the check.
    request.IsCurrent = [document, text] { return document->ContentSnap() == text; };
    // Inserted text takes the document's style.
    request.Sources.FormatCommand = [](std::u16string_view uri, syntax::Span span) {
        return std::optional<lsp::protocol::Command>(FormatCodeCommand::CreateCommand(uri, span));
    };
    // The class fix renames the class everywhere, as a rename at its name
    // would (the alias a name is written through is renamed too).
    request.Sources.RenameClass = [&server, uri, file, mapping = request.Mapping, tokens = request.Tokens](
                                      const nodes::GlobalCodeNode&, const syntax::QualifiedName&, syntax::Span nameSpan,
                                      std::u16string_view newName) -> std::shared_ptr<lsp::protocol::WorkspaceEdit> {
        // The span counts in the parsed text, while a rename starts from a position in the
        // document. A name that has no place in the document, such as one in generated text, gives
        // no edit. `mapping` is a bare pointer, so this must run while the projection or unit
        // behind it is alive.
        const std::optional<lsp::protocol::Range> at = CodeActionsBag::MapToDocument(nameSpan, *mapping);
        if (!at)
            return nullptr;
        lsp::utils::RefactoringUtils::RenameRequest rename;
        rename.Element.File = file;
        rename.Element.Mapping = mapping;
        rename.Element.Position = at->Start;
        rename.Element.Flags = 0;
        // The search covers the server's root project, so the edit can reach files other than the
        // one the action was offered in.
        rename.Search = ReferencesHandlers::SearchOf(server, server.RootProject());
        rename.NewName = std::u16string(newName);
        // `own` keeps the file info alive until RenameSymbol returns, since rename.File is a bare
        // pointer. The address is put through ClientUri first, so that the lookup uses the form
        // that class writes.
        const std::shared_ptr<const nodes::project::IFileInfo> own =
            server.RootProject().GetFile(lsp::textdocument::ClientUri(uri).ToString());
        rename.File = own.get();
        rename.Tokens = tokens.get();
        rename.HasSyntaxErrors = &RenameHandlers::HasSyntaxErrors;
        // A rename that yields no edit becomes a null pointer, the same answer as for a name that
        // could not be mapped.
        std::optional<lsp::protocol::WorkspaceEdit> edit = lsp::utils::RefactoringUtils::RenameSymbol(rename);
        return edit ? std::make_shared<lsp::protocol::WorkspaceEdit>(std::move(*edit)) : nullptr;
    };
    // The command remembers the diagnostic with this parse, so that a run
    // after the text changed edits nothing.
    if (auto abstracts = std::dynamic_pointer_cast<ImplementAbstractMembers>(
            server.Commands().Shared(ImplementAbstractMembers::Name)))
        request.Sources.ImplementAbstracts = [abstracts, unit, uri](const lsp::codeactions::CommonError& error) {
            return abstracts->CreateCommand(unit, uri, error);
        };
    // Must follow the assignment of request.Uri, which AddSelectionCommands copies into its
    // closures.
    AddSelectionCommands(server, request, unit);
    request.Sources.FileExists = [](std::u16string_view path) {
        std::error_code error;
        // A lookup that fails counts as an existing file. A plain missing file gives false and no
        // error, hence false; a folder that may not be read gives false with an error, hence true.
        // `error` is read second because exists() sets it.
        return std::filesystem::exists(std::filesystem::path(path), error) || error;
    };
    return request;
}

/// The bag over the open document `uri`; null without one, or without a
/// parse with a tree or a project.
std::unique_ptr<CodeActionsBag> OpenBag(PhpLanguageServer& server, const std::optional<std::u16string>& uri,
                                        const lsp::protocol::Range& range, std::stop_token cancel,
                                        std::shared_ptr<const lsp::projection::ITextProjection>& projection,
                                        std::optional<std::vector<std::u16string>> only = std::nullopt,
                                        WorkspaceProject** project = nullptr) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri.value_or(u""));
    if (!document)
        return nullptr;
    std::optional<CodeActionsRequest> request = RequestFor(server, document, range, std::move(cancel), projection);
    if (!request)
        return nullptr;
    // Set here because RequestFor does not know the client's filter. Callers that pass none leave
    // it empty.
    request->Only = std::move(only);
    // Written only on success, when RequestFor has already turned away a document without a
    // project. A caller may therefore use the pointer once it has tested the bag, and must not
    // before.
    if (project)
        *project = document->Project();
    return std::make_unique<CodeActionsBag>(std::move(*request));
}

/// The class references among the elements touching `span`.
template <class Visit>
void ForEachClassReference(const nodes::GlobalCodeNode& file, syntax::Span span, Visit visit) {
    // The walk takes a mutable root, but `visit` receives const references, so the cast opens no
    // way to change the tree. Other kinds of type reference are passed over. A class written twice
    // is visited twice, and removing duplicates is left to the caller.
    refactoring::codeactions::CodeActionsResolver::ForEachIntersecting(
        const_cast<syntax::ast::GlobalCode*>(&file.Root()), span, [&](syntax::ast::LangElement* element) {
            if (const auto* reference = dynamic_cast<const syntax::ast::ClassTypeRef*>(element))
                visit(*reference);
        });
}

} // namespace

// The closures hold a bare pointer to the server, which must outlive each handler registered here.
// Three methods are registered for the thread pool and two with the plain request factory, so the
// code behind the first three must bear running beside the loop thread.
void CodeActionHandlers::Register(PhpLanguageServer& server) {
    PhpLanguageServer* self = &server;
    // The pause is copied from the options at registration, so a later change of the option does
    // not reach this handler.
    server.AddMethod(
        MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, lsp::protocol::CodeActionParams,
                                                         std::optional<std::vector<lsp::protocol::CodeAction>>>(
            server, u"textDocument/codeAction",
            [self](const lsp::protocol::CodeActionParams& params, std::stop_token cancel) {
                return ProcessCodeAction(*self, params, std::move(cancel));
            },
            std::chrono::milliseconds(server.Options().CodeActionPauseMilliseconds)));
    // The stop token is left unnamed: this check runs to its end once begun, and OpenBag gets an
    // empty token that never asks for a stop.
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, protocol::custom::ImportClassParams,
                                                                      std::optional<std::vector<std::u16string>>>(
        server, u"quorvale/importClassCheck",
        [self](const protocol::custom::ImportClassParams& params, std::stop_token) {
            return ImportClassCheck(*self, params);
        }));
    server.AddMethod(
        MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, protocol::custom::ImportClassParams,
                                                         std::optional<std::vector<lsp::protocol::CodeAction>>>(
            server, u"quorvale/importClassResolve",
            [self](const protocol::custom::ImportClassParams& params, std::stop_token cancel) {
                return ImportClassResolve(*self, params, std::move(cancel));
            }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::custom::ImplementOverridesParams,
                                                            std::optional<std::vector<lsp::protocol::CodeAction>>>(
        server, u"quorvale/implementOverridesResolve",
        [self](const protocol::custom::ImplementOverridesParams& params, std::stop_token) {
            return ImplementOverridesResolve(*self, params);
        }));
    // The parameters are taken as raw JSON and ignored, so the reply is the same whatever the
    // client sends.
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, lsp::jsonrpc::RawJson,
                                                            protocol::custom::QuorvaleConventions>(
        server, u"quorvale/conventions", [](const lsp::jsonrpc::RawJson&, std::stop_token) { return Conventions(); }));
}

// Collects fixes for the stored diagnostics and actions for the syntax tree at the range into one
// bag. No value is returned when code actions are switched off or no bag can be opened, which
// differs from a bag that ends up with nothing to offer.
std::optional<std::vector<lsp::protocol::CodeAction>>
CodeActionHandlers::ProcessCodeAction(PhpLanguageServer& server, const lsp::protocol::CodeActionParams& params,
                                      std::stop_token cancel) {
    if (!server.Options().CodeActionsEnabled)
        return std::nullopt;
    ThrowIfCancelled(cancel);
    // Declared before the bag on purpose: locals are destroyed in reverse order, so the mapping
    // that the bag points to goes last. The other handlers keep the same order.
    std::shared_ptr<const lsp::projection::ITextProjection> projection;
    WorkspaceProject* project = nullptr;
    std::unique_ptr<CodeActionsBag> opened = OpenBag(server, params.textDocument.Uri, params.range, cancel, projection,
                                                     params.context ? params.context->only : std::nullopt, &project);
    if (!opened)
        return std::nullopt;
    CodeActionsBag& bag = *opened;
    const std::u16string& uri = bag.Uri();

    // A copy, not a reference: the groups below hold bare pointers to its error lists and units,
    // and the copy's shared pointers keep those alive until the bag has been read, even if new
    // errors are stored meanwhile.
    const FileErrors errors = project->Errors().Get(uri);
    std::vector<DiagnosticGroup> groups;
    // One slot for each kind of error, to own the projection its group points to. The loop indexes
    // it by kind, so Snapshots must not have more than KindCount entries.
    std::vector<std::shared_ptr<const lsp::projection::ITextProjection>> kept(FileErrors::KindCount);
    for (std::size_t kind = 0; kind < errors.Snapshots.size(); ++kind) {
        // Each kind carries the unit its errors were found in, which need not be the current
        // parse, so its spans are mapped through that unit and not through the bag's mapping. A
        // kind without a unit has nothing to map with and adds no group.
        const ErrorsSnapshot& snapshot = errors.Snapshots[kind];
        if (snapshot.Unit)
            groups.push_back({snapshot.Errors.get(), MappingOf(snapshot.Unit.get(), kept[kind])});
    }
    // Both passes add to the same bag, so the actions are read only after the second one.
    CodeActionsResolver::ResolveDiagnostics(bag, groups);
    CodeActionsResolver::ResolveAstActions(bag);
    return bag.GetCodeActions();
}

// Lists the class names in the selection that are not fully qualified, each once and in the order
// the walk meets them. An empty list means there are none; no value means that no bag could be
// opened.
std::optional<std::vector<std::u16string>>
CodeActionHandlers::ImportClassCheck(PhpLanguageServer& server, const protocol::custom::ImportClassParams& params) {
    std::shared_ptr<const lsp::projection::ITextProjection> projection;
    std::unique_ptr<CodeActionsBag> opened = OpenBag(server, params.document.Uri, params.range, {}, projection);
    if (!opened)
        return std::nullopt;
    const CodeActionsBag& bag = *opened;
    std::vector<std::u16string> names;
    std::vector<syntax::QualifiedName> seen;
    ForEachClassReference(
        bag.File(), bag.GetSelectionSpanForContentSnapshot(nullptr), [&](const syntax::ast::ClassTypeRef& reference) {
            const syntax::QualifiedName& name = reference.ClassName();
            // For Foo, Foo and \Bar\Baz the result is just Foo: the second Foo is already in
            // `seen`, and the last name is fully qualified. A partly qualified Sub\Foo is listed
            // here, although ImportClassResolve passes over it.
            if (name.IsFullyQualifiedName() || std::find(seen.begin(), seen.end(), name) != seen.end())
                return;
            seen.push_back(name);
            names.push_back(name.ToString());
        });
    return names;
}

// Offers import actions for class names on the lines of the range, a wider span than the exact
// selection ImportClassCheck uses. It can therefore act on a name that the check did not list.
std::optional<std::vector<lsp::protocol::CodeAction>>
CodeActionHandlers::ImportClassResolve(PhpLanguageServer& server, const protocol::custom::ImportClassParams& params,
                                       std::stop_token cancel) {
    std::shared_ptr<const lsp::projection::ITextProjection> projection;
    std::unique_ptr<CodeActionsBag> opened = OpenBag(server, params.document.Uri, params.range, cancel, projection);
    if (!opened)
        return std::nullopt;
    CodeActionsBag& bag = *opened;
    ForEachClassReference(
        bag.File(), bag.GetLineSpanForContentSnapshot(nullptr), [&](const syntax::ast::ClassTypeRef& reference) {
            const syntax::QualifiedName& name = reference.ClassName();
            // Both tests are needed: Sub\Foo fails the first, and a leading backslash, as in \Foo,
            // fails the second. Only a bare Foo goes on.
            if (!name.IsSimpleName() || name.IsFullyQualifiedName())
                return;
            // The naming context is taken at the reference itself, because one file can hold
            // several namespaces with their own imports. Repeated names are not filtered here, so
            // each occurrence makes its own call.
            CodeActionsResolver::SimpleNameActions(bag, lsp::codeactions::NameInfo{reference.Span(), name.Name()},
                                                   syntax::AliasKind::Type, nullptr, nullptr,
                                                   controlflow::NameUtils::GetNamingContext(&reference));
        });
    return bag.GetCodeActions();
}

// Finds the one declaration of the requested type that touches the range and returns an action for
// each method override offered for it. A type that is absent or ambiguous is an error reply, while
// a document that cannot be opened gives no value.
std::optional<std::vector<lsp::protocol::CodeAction>>
CodeActionHandlers::ImplementOverridesResolve(PhpLanguageServer& server,
                                              const protocol::custom::ImplementOverridesParams& params) {
    std::shared_ptr<const lsp::projection::ITextProjection> projection;
    WorkspaceProject* project = nullptr;
    std::unique_ptr<CodeActionsBag> opened =
        OpenBag(server, params.document.Uri, params.range, {}, projection, std::nullopt, &project);
    // Fetched again because OpenBag hands back only the bag, while the stub style below is read
    // from the document.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.document.Uri.value_or(u""));
    if (!opened || !opened->Request().Tokens || !document)
        return std::nullopt;
    const CodeActionsBag& bag = *opened;
    const syntax::QualifiedName wanted = syntax::QualifiedName::Parse(params.FQN.value_or(u""), true);
    const syntax::Span range = bag.GetSelectionSpanForContentSnapshot(nullptr);
    const nodes::TypeNode* found = nullptr;
    std::size_t count = 0;
    for (const std::unique_ptr<nodes::TypeNode>& type : bag.File().Types()) {
        const syntax::Span span = type->Declaration().Span();
        // Touching ends count as overlap. With a range of 10 to 20, a type at 20 to 35 is kept,
        // since 35 is not below 10 and 20 is not below 20, but one at 21 to 35 is skipped. An
        // invalid range skips every type and so ends in the error below.
        if (!range.IsValid() || type->Declaration().QualifiedName() != wanted || span.End() < range.Start() ||
            range.End() < span.Start())
            continue;
        found = type.get();
        ++count;
    }
    // Rejects none as well as several. Two declarations of one name, as in the branches of an
    // `if`, give a count of 2 when the range touches both; a range that touches one of them
    // settles the choice. Past this test `found` is not null.
    if (count != 1)
        throw lsp::helpers::ErrorResponseException("Type '" + text::Utf16ToUtf8(params.FQN.value_or(u"")) +
                                                   "' is not declared exactly once in the range.");

    const ImplementAbstractMembers::StubStyle style = ImplementAbstractMembers::StyleOf(server, *document);
    std::vector<lsp::protocol::CodeAction> actions;
    for (const auto& action : refactoring::codeactions::ImplementMethodOverrideAction::ResolveMethodOverrideActions(
             project->Tables(), *found, style.WithDocBlock, style.Indentation)) {
        // Apply yields a span in the parsed text, so it is mapped to the document before it goes
        // into an edit.
        const refactoring::codeactions::TextReplacement replacement = action->Apply(nullptr, 0);
        const lsp::protocol::Range at = lsp::utils::ProtocolSpanUtils::ToProtocol(
            lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(bag.Mapping(), replacement.Span,
                                                                                false));
        lsp::protocol::CodeAction offered(
            action->Title(),
            bag.DocumentEdit({lsp::protocol::TextEdit(
                at, ImplementAbstractMembers::WithLineBreaks(replacement.Text.value_or(u""), style.NewLine))}));
        // The constructor takes only the title and the edit, so the action's Info is copied over
        // separately.
        offered.Info = action->Info();
        actions.push_back(std::move(offered));
    }
    return actions;
}

// Gathers the known code actions and the formatter settings for the client. Null entries and
// settings that are not browsable are left out, and each remaining setting is given under its
// EditorConfig rule name with its description.
protocol::custom::QuorvaleConventions CodeActionHandlers::Conventions() {
    namespace fs = formatter::settings;
    std::vector<protocol::custom::FormatterConvention> settings;
    for (const fs::IFormatSettingDefinition* setting : fs::KnownSettings::All)
        if (setting && setting->Browsable())
            settings.push_back({fs::FormatSettingExtensions2::EditorConfigRuleName(*setting),
                                std::u16string(fs::FormatSettingsProvider::GetMetadata(*setting).Description())});
    return protocol::custom::QuorvaleConventions::Collect(refactoring::codeactions::KnownCodeActions::All(), settings);
}

} // namespace quorvale::php::languageserver
