// Document and workspace events, and publishing the diagnostics of the
// projects' error buckets.
#include "nodes/projection/TextProjectionExtensions.h"
#include "phpdoc/DocBlock.h"
#include "protocol/RpcContext.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "protocol/custom/QuorvaleNotifications.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceConventions.h"
#include "server/documents/DirtyDocumentsSet.h"
#include "server/documents/PhpTextDocument.h"
#include "server/folding/FoldingRangeProvider.h"
#include "services/ErrorUtils.h"
#include "services/PHPDocUtils.h"
#include "services/PathUtils2.h"
#include "text/TextSnap.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::protocol::Diagnostic;
using lsp::textdocument::ClientUri;
using quorvale::php::controlflow::analysis::errors::CommonError;
using Write = protocol::RpcContext::WriteInstance;

/// Punctuation (connector, dash, open, close, quotes and other), as far as
/// code and doc comments use it: ASCII, Latin-1 and the general block.
bool IsPunctuation(char16_t c) {
    if (c < 0x80)
        return std::u16string_view(u"!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::u16string_view::npos;
    return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x2043) || (c >= 0x2045 && c <= 0x2051) ||
           (c >= 0x2053 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011);
}

/// The document's tokens read up to the PHP position of an offset of the
/// editor's text; null when the offset maps into no PHP or there are none.
std::shared_ptr<codesense::parser::TokensBuffer> TokensUpTo(PhpTextDocument& document, int32_t offset,
                                                            int32_t& position) {
    if (!lsp::projection::TextProjectionExtensions::TryMapFromSource(document, offset, false, position))
        return nullptr;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document.TokensBuffer();
    if (tokens)
        tokens->GetTokens(syntax::Span(position, 0));
    return tokens;
}

bool StartsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] - u'A' + u'a') : text[i];
        if (a != prefix[i])
            return false;
    }
    return true;
}

// A template error whose span runs past a piece of PHP (the token after
// an echo's expression, say) is shown where it starts.
Diagnostic AtStartInTemplate(const CommonError& error, const lsp::projection::ITextProjection& projection,
                             editorconfig::IConventionContext* conventions) {
    std::span<const std::u16string> args = error.Args();
    CommonError start(error.Info(), syntax::Span(error.Span().Start(), 0),
                      std::vector<std::u16string>(args.begin(), args.end()));
    start.SetSeverity(error.Severity());
    return lsp::utils::ErrorUtils::ToDiagnostic(start, projection, conventions);
}

PhpTextDocument& AsPhpDocument(lsp::textdocument::TextDocument& document) {
    // Every document of the table is made by the server's factory.
    return dynamic_cast<PhpTextDocument&>(document);
}

} // namespace

bool PhpLanguageServer::SendErrors(WorkspaceProject& project, int maximum, bool priority) {
    std::vector<FileErrors> files = project.Errors().GetDirtyErrors(maximum, priority);
    if (files.empty())
        return false;
    SendErrors(project, files);
    return true;
}

void PhpLanguageServer::SendErrors(WorkspaceProject& project, const std::vector<FileErrors>& files) {
    if (files.empty())
        return;
    // The worker step and the periodic step both publish; the bucket keeps a
    // file's lists in the order they were taken.
    std::vector<PublishDiagnosticsParams> all = GetDiagnostics(project, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Lists made before the editor's last edit, whose parse is still to
        // come, would reach the client after that edit and show what its
        // text no longer says: the file waits for the parse, which
        // publishes it again. Asked at the send, as late as can be.
        const auto superseded = [&] {
            std::shared_ptr<PhpTextDocument> document = GetOpenedDocument(files[i].Path);
            return document && document->Project() == &project && document->HasUnsettledText();
        };
        project.Errors().SendInOrder(
            files[i], [&] { MessageWriter().WriteNotification<Write>(u"textDocument/publishDiagnostics", &all[i]); },
            superseded);
    }
}

std::vector<PhpLanguageServer::PublishDiagnosticsParams>
PhpLanguageServer::GetDiagnostics(WorkspaceProject& project, const std::vector<FileErrors>& files) const {
    std::vector<PublishDiagnosticsParams> result;
    result.reserve(files.size());
    for (const FileErrors& file : files) {
        PublishDiagnosticsParams params;
        // The stored path is the identity text; the editor gets the URI form.
        params.Uri = ClientUri(file.Path).ToUriString();
        params.Version = -1;
        std::vector<Diagnostic> diagnostics;
        bool metadata = quorvale::languageserver::utils::PathUtils2::IsMetadataUri(file.Path);
        // A file without diagnostics needs no conventions: its empty list
        // is published without looking them up.
        std::shared_ptr<editorconfig::IConventionContext> context =
            file.IsEmpty() ? EmptyConventionContext::Instance() : project.GetCodeConventions(file.Path);
        editorconfig::IConventionContext* conventions = context.get();
        for (const ErrorsSnapshot& snapshot : file.Snapshots) {
            if (metadata || !snapshot.HasErrors())
                continue;
            const auto* projection = dynamic_cast<const lsp::projection::ITextProjection*>(snapshot.Unit.get());
            const auto* lines =
                snapshot.Unit ? dynamic_cast<const syntax::ILineBreaks*>(snapshot.Unit.get()) : snapshot.Lines.get();
            for (const auto& error : *snapshot.Errors) {
                Diagnostic diagnostic;
                if (projection) {
                    diagnostic = lsp::utils::ErrorUtils::ToDiagnostic(error, *projection, conventions);
                    if (diagnostic.Range == lsp::protocol::Range() && projection->ProjectionMapping())
                        diagnostic = AtStartInTemplate(error, *projection, conventions);
                } else if (lines)
                    diagnostic = lsp::utils::ErrorUtils::ToDiagnostic(error, *lines, conventions);
                else
                    continue;
                if (diagnostic.Range == lsp::protocol::Range() ||
                    diagnostic.Severity == lsp::utils::ErrorUtils::SeverityOff)
                    continue;
                diagnostics.push_back(std::move(diagnostic));
            }
        }
        params.Diagnostics = std::move(diagnostics);
        result.push_back(std::move(params));
    }
    return result;
}

void PhpLanguageServer::OnSendDiagnostics() {
    workspace_->Errors().AllDirty();
    WorkspaceProject* temp = TempProjectIfCreated();
    if (temp)
        temp->Errors().AllDirty();
    SendErrors(*workspace_, INT32_MAX, false);
    if (temp)
        SendErrors(*temp, INT32_MAX, false);
}

std::shared_ptr<lsp::textdocument::TextDocument>
PhpLanguageServer::Create(const lsp::protocol::TextDocumentItem& item) {
    ClientUri uri(item.Uri.value_or(u""));
    WorkspaceProject& project = EnsureProject(uri.ToString());
    std::u16string_view text = item.Text ? std::u16string_view(*item.Text) : std::u16string_view();
    return std::make_shared<PhpTextDocument>(&project, uri, std::u16string(text), project.GuessLanguageFeatures(text),
                                             VersionStamp::Now(item.Version));
}

std::shared_ptr<PhpTextDocument> PhpLanguageServer::GetOpenedDocument(std::u16string_view uri) const {
    return std::dynamic_pointer_cast<PhpTextDocument>(documents_[ClientUri(uri)]);
}

void PhpLanguageServer::ProcessDocumentOpen(const std::shared_ptr<TextDocument>& document) {
    ProcessDocument(*document);
}

void PhpLanguageServer::ProcessDocument(TextDocument& document) {
    PhpTextDocument& php = AsPhpDocument(document);
    WorkspaceProject& project = EnsureProject(php.Uri().ToString());
    // The project's level, with the short-open-tag rule applied to the
    // document's own text again (the environment may have changed it).
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = php.Snapshot();
    auto* snap = dynamic_cast<const text::snapshot::TextSnap*>(snapshot.get());
    syntax::LanguageFeatures features = snap ? project.GuessLanguageFeatures(snap->Text()) : project.LanguageFeatures();
    if (features != php.LanguageFeatures())
        php.SetLanguageFeatures(features);
    // The project takes the document's parse (an empty tree for a text
    // that never parsed) as the file's node.
    project.UpdateNode(std::dynamic_pointer_cast<PhpTextDocument>(php.shared_from_this()), u"document opened");
}

void PhpLanguageServer::ProcessDocumentClose(const std::shared_ptr<TextDocument>& document) {
    PhpTextDocument& php = AsPhpDocument(*document);
    std::u16string path = php.Uri().ToString();
    WorkspaceProject& project = EnsureProject(path);
    if (path.starts_with(u"untitled:") || project.IsIgnoredFileName(path) ||
        quorvale::languageserver::utils::PathUtils2::IsSpecialUri(path) ||
        quorvale::languageserver::utils::PathUtils2::IsMetadataUri(path) || StartsWithIgnoreAsciiCase(path, u"phar:") ||
        !project.HasFolderForDocument(path)) {
        // The file leaves every project: a file outside the workspace folders
        // is only known while the editor has it open, so its diagnostics
        // are cleared with it.
        project.RemoveFile(path);
    } else {
        // Until the disk's text is read, the file's node is the document's
        // last parse: edits no request has parsed yet (an editor closing what
        // a rename has just changed) are parsed first, or searches would meet
        // an older text and place their edits by its spans.
        php.ParseDirty(u"textDocument/didClose");
        // The editor's text may differ from the disk's: the file is read
        // again, and its node and diagnostics follow the disk.
        ProcessDocumentChange(project, path, true);
    }
    project.Errors().RemoveHints(path);
    project.Errors().RemoveUnusedFunctions(path);
    if (project.ProblemsAnalysisScope() != 2)
        project.Errors().RemoveAnalysisErrors(path);
    dirtyDocuments_->TryRemove(document.get());
}

void PhpLanguageServer::ProcessDocumentChanges(const std::shared_ptr<TextDocument>& document,
                                               const std::shared_ptr<text::snapshot::ITextSnap>& oldSnapshot,
                                               const std::shared_ptr<text::snapshot::ITextSnap>& newSnapshot) {
    PhpTextDocument& php = AsPhpDocument(*document);
    WorkspaceProject& project = EnsureProject(php.Uri().ToString());
    // Parsed later (after a pause in typing, or when a request needs it):
    // the periodic worker takes its turn when the pause is over.
    dirtyDocuments_->Add(std::dynamic_pointer_cast<PhpTextDocument>(document));
    periodic_->WakeAt(dirtyDocuments_->DueTime());
    try {
        // The edits of one notification: the version that led to the new snapshot.
        auto version = std::dynamic_pointer_cast<text::snapshot::TextSnap>(oldSnapshot);
        if (version && version != newSnapshot && dynamic_cast<const text::snapshot::TextSnap*>(newSnapshot.get())) {
            std::vector<text::snapshot::TextSnapChange> last;
            version->WalkChanges(newSnapshot.get(), [&](const auto& changes, bool reachesNew) {
                if (reachesNew)
                    last = changes;
            });
            for (const text::snapshot::TextSnapChange& change : last)
                if (!change.NewText().empty() && change.NewText().size() <= 7)
                    OnTypeChange(project, php, *newSnapshot, change.NewText(), change.Span().Start());
        }
    } catch (const std::exception& failure) {
        // The edit itself stands; only the reaction to it failed.
        ReportException(failure, std::nullopt);
    }
}

void PhpLanguageServer::OnTypeChange(WorkspaceProject& project, PhpTextDocument& document,
                                     const text::snapshot::ITextSnap& snapshot, std::u16string_view text,
                                     int32_t offset) {
    using syntax::Tokens;
    if (text.find(u'*') != std::u16string_view::npos) {
        if ((options_.CompletionFlags & ServerOptions::CompletionDocBlocks) == 0 || (text != u"*" && text != u"* */") ||
            !HasClientFeature(u"workspace/applySnippet"))
            return;
        if (std::optional<lsp::protocol::TextEdit> edit = TryCreateDocBlockSnippet(project, document, snapshot, offset))
            protocol::MessageWriterExtensions::SendApplySnippet(MessageWriter(), document.Uri().ToString(), *edit);
        return;
    }
    if (text.size() == 1 && text != u"$") {
        SuggestInDocCommentType(document, snapshot, text[0], offset);
        return;
    }
    // Suggestions for a variable name, also inside a string.
    if (text != u"$")
        return;
    int32_t position = -1;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = TokensUpTo(document, offset, position);
    if (!tokens)
        return;
    // Start just before the token that holds the position: the tokens
    // before it only end before the position.
    const int32_t first = std::max(0, tokens->FindTokenIndex(position) - 1);
    codesense::parser::TokenInfo previous = first > 0 ? (*tokens)[first - 1] : codesense::parser::TokenInfo{};
    for (int32_t index = first;; ++index) {
        codesense::parser::TokenInfo token = (*tokens)[index];
        if (token.Token == Tokens::END)
            return;
        if (token.Span.Start() > position)
            return;
        if (position >= token.Span.End()) {
            previous = token;
            continue;
        }
        bool suggest = token.Token == Tokens::T_VARIABLE || token.Token == Tokens::T_ENCAPSED_AND_WHITESPACE ||
                       (token.Token == Tokens::T_DOLLAR && previous.Token == Tokens::T_CURLY_OPEN);
        if (token.Token == Tokens::T_CONSTANT_ENCAPSED_STRING && token.Span.Length() >= 2) {
            std::shared_ptr<text::snapshot::ITextSnap> content = document.ContentSnap();
            auto* snap = dynamic_cast<const text::snapshot::TextSnap*>(content.get());
            if (snap && token.Span.End() <= snap->TextLength()) {
                suggest = snap->At(token.Span.Start()) != u'\'' && snap->At(token.Span.End() - 1) != u'\'';
            }
        }
        if (suggest)
            protocol::custom::QuorvaleNotifications::SendTriggerSuggestion(*this);
        return;
    }
}

void PhpLanguageServer::SuggestInDocCommentType(PhpTextDocument& document, const text::snapshot::ITextSnap& snapshot,
                                                char16_t typed, int32_t offset) {
    if (!(quorvale::text::IsLetter(typed) || typed == u'\\') || offset <= 0 || offset > snapshot.TextLength())
        return;
    // Only the start of a word: after white space, punctuation or "|".
    const auto* snap = dynamic_cast<const text::snapshot::TextSnap*>(&snapshot);
    if (!snap)
        return;
    const char16_t before = snap->At(offset - 1);
    if (!quorvale::text::IsWhiteSpace(before) && before != u'|' && !IsPunctuation(before))
        return;
    int32_t position = -1;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = TokensUpTo(document, offset, position);
    if (!tokens)
        return;
    const codesense::parser::TokenInfo token = (*tokens)[tokens->FindTokenIndex(position)];
    if (token.Token != syntax::Tokens::T_DOC_COMMENT || !token.Span.IsValid() || position < token.Span.Start() ||
        position > token.Span.End())
        return;
    std::shared_ptr<text::snapshot::ITextSnap> content = document.ContentSnap();
    auto* contentSnap = dynamic_cast<const text::snapshot::TextSnap*>(content.get());
    if (!contentSnap || token.Span.End() > contentSnap->TextLength())
        return;
    const doccomments::DocBlock block(token.Span, contentSnap->GetText(token.Span));
    if (lsp::utils::PHPDocUtils::IsInTypeName(&block, position))
        protocol::custom::QuorvaleNotifications::SendTriggerSuggestion(*this);
}

void PhpLanguageServer::ProcessWorkspaceChangeFolders(const lsp::protocol::WorkspaceFoldersChangeEvent& event) {
    if (event.added)
        for (const auto& folder : *event.added)
            if (folder.uri)
                workspace_->AddFolder(ClientUri(*folder.uri));
    if (event.removed)
        for (const auto& folder : *event.removed)
            if (folder.uri)
                workspace_->RemoveFolder(ClientUri(*folder.uri));
}

std::vector<protocol::FoldingRange> PhpLanguageServer::ProcessFoldingRange(const protocol::FoldingRangeParams& params) {
    std::shared_ptr<PhpTextDocument> document = GetOpenedDocument(params.textDocument.Uri.value_or(u""));
    if (!document)
        return {};
    return FoldingRangeProvider::GetFoldingRanges(*document);
}

} // namespace quorvale::php::languageserver
