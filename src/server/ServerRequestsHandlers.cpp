/*
 * Answers four requests about the workspace: its PHPUnit tests, its to-do markers, its file list
 * and whether a text parses as an expression. Test discovery is registered on the thread pool, as
 * it blocks until indexing is done; the other three are plain handlers. The marker search prefers
 * the text of open documents and reads closed files from disk, and both ways end in AddToDos.
 * Paths are turned into URIs before they go to the editor. Cancellation of test discovery and
 * invalid expressions leave as exceptions.
 */
#include "server/ServerRequestsHandlers.h"

#include "jsonrpc/ErrorResponseException.h"
#include "jsonrpc/MethodDescriptor.h"
#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/IFileSystem.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/EncodingHelper.h"
#include "services/ProtocolSpanUtils.h"
#include "services/ToDoProvider.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "text/LineBreaks.h"
#include "services/testdiscovery/WorkspaceTestCaseDiscoverer.h"
#include "support/ClientUri.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <chrono>
#include <future>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::TextDocumentIdentifier;
using lsp::protocol::custom::DiscoverTestsParams;
using lsp::protocol::custom::DiscoverTodosParams;
using lsp::protocol::custom::TodoLocation;
using lsp::protocol::custom::TestCaseResult;
using lsp::protocol::custom::ValidateExpressionParams;
using lsp::textdocument::ClientUri;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

/// What the editor reads back as the same file: a file URI for a local path,
/// the URI again for what already is one.
std::u16string ToClientUri(std::u16string_view path) {
    if (path.find(u"://") != std::u16string_view::npos)
        return ClientUri(path).ToUriString();
    return ClientUri::FromLocalPath(path).ToUriString();
}

// Climbs to the root of the tree and asks its source unit. The result is empty when the root is
// not a GlobalCode or has no unit, and callers then fall back to another file name.
std::u16string FileOf(const syntax::ast::LangElement& element) {
    const syntax::ast::LangElement* at = &element;
    while (at->ContainingElement())
        at = at->ContainingElement();
    const auto* root = dynamic_cast<const syntax::ast::GlobalCode*>(at);
    return root && root->SourceUnit() ? std::u16string(root->SourceUnit()->FilePath()) : std::u16string();
}

// A shared_future cannot be woken by a stop token, so the wait is cut into 50 ms slices and a
// cancellation is noticed within about one slice. get is never called, so a failure stored in the
// future does not surface here. It blocks the calling thread, which suits a pool thread and not
// the message loop.
void WaitForIndexing(WorkspaceProject& project, const std::stop_token& cancel) {
    std::shared_future<void> indexing = project.IndexingCompletedTask();
    while (indexing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (cancel.stop_requested())
            throw lsp::jsonrpc::OperationCanceledException();
}

/// The markers of one text as protocol locations of `uri`; `projection`
/// maps the PHP text into its source document when there is one.
void AddToDos(std::u16string_view uri, std::u16string_view text, syntax::LanguageFeatures features,
              const syntax::ILineBreaks& lines, const lsp::projection::ITextProjection* projection,
              std::vector<TodoLocation>& into) {
    std::vector<lsp::services::ToDoEntry> entries;
    lsp::services::ToDoProvider::CollectToDoLocations(text, features, entries);
    // Spans count from the start of `text`. With a projection they are carried into the source
    // document and `lines` is not used; without one, `lines` must be the table of this same text
    // or the ranges come out wrong.
    auto range = [&](syntax::Span span) {
        if (projection)
            return lsp::utils::ProtocolSpanUtils::ToProtocol(
                lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(*projection, span, false));
        return lsp::utils::ProtocolSpanUtils::ToRange(span, lines);
    };
    for (const lsp::services::ToDoEntry& entry : entries) {
        TodoLocation location;
        location.location.Uri = std::u16string(uri);
        location.location.Range = range(entry.Location);
        location.tag = entry.Tag;
        location.tagRange = range(entry.TagSpan);
        location.content = entry.Content;
        into.push_back(std::move(location));
    }
}

/// The open document's markers; false when it is not open and parsed.
bool AddOpenDocumentToDos(const std::shared_ptr<PhpTextDocument>& document, std::vector<TodoLocation>& into) {
    // Text, line table and projection all come from this one unit, so offsets agree even if the
    // document gets a newer unit meanwhile.
    const std::shared_ptr<PhpSourceUnit> unit = document ? document->CurrentUnit() : nullptr;
    const std::shared_ptr<text::snapshot::ITextSnap> snapshot = unit ? unit->TextSnapshot() : nullptr;
    const std::shared_ptr<const syntax::ILineBreaks> lines = unit ? unit->LineMap() : nullptr;
    // False tells the caller that nothing was searched; a document searched without a find returns
    // true, so DiscoverTodos does not read it from disk as well.
    if (!snapshot || !lines)
        return false;
    const std::u16string text = lsp::utils::TextSnapExtensions::GetText(*snapshot);
    const auto projection = unit->Projection();
    AddToDos(document->Uri().ToUriString(), text, document->LanguageFeatures(), *lines, projection.get(), into);
    return true;
}

} // namespace

void ServerRequestsHandlers::Register(PhpLanguageServer& server) {
    // All but the last handler keep this raw pointer, so the server must outlive them;
    // ValidateExpression needs only its parameters.
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<Read, Write, DiscoverTestsParams,
                                                                      std::vector<TestCaseResult>>(
        server, u"quorvale/discoverTests", [self](const DiscoverTestsParams& params, std::stop_token cancel) {
            return DiscoverTests(*self, params, std::move(cancel), testadapter::phpunit::LocalTestFiles::Instance());
        }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, DiscoverTodosParams, std::vector<TodoLocation>>(
        server, u"quorvale/discoverTodos",
        [self](const DiscoverTodosParams& params, std::stop_token) { return DiscoverTodos(*self, params); }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, lsp::jsonrpc::RawJson, std::vector<TextDocumentIdentifier>>(
            server, u"quorvale/project/listDocuments",
            [self](const lsp::jsonrpc::RawJson&, std::stop_token) { return ListDocuments(*self); }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, ValidateExpressionParams, std::u16string>(
        server, u"quorvale/validateExpression",
        [](const ValidateExpressionParams& params, std::stop_token) { return ValidateExpression(params); }));
}

std::vector<TestCaseResult> ServerRequestsHandlers::DiscoverTests(PhpLanguageServer& server,
                                                                  const DiscoverTestsParams& params,
                                                                  std::stop_token cancel,
                                                                  const testadapter::phpunit::ITestFiles& files) {
    std::vector<TestCaseResult> results;
    if (!params.phpunitxml || params.phpunitxml->empty())
        return results;
    std::u16string path = *params.phpunitxml;
    if (std::u16string local; path.find(u"://") != std::u16string::npos && ClientUri(path).TryGetLocalPath(local))
        path = std::move(local);
    WorkspaceProject& workspace = server.RootProject();
    WaitForIndexing(workspace, cancel);
    std::shared_ptr<WorkspaceProject> root = server.RootProjectShared();
    tests::TestCaseDiscoverer::Projects projects{root};
    // The aliasing constructor: the pointer leads to the include-path project but shares ownership
    // of the root project, so it never deletes the former and only keeps the latter alive.
    projects.push_back(std::shared_ptr<const nodes::project::IProject>(root, &server.IncludePathProject()));
    tests::TestCaseDiscoverer discoverer(path, std::move(projects), tests::TestCaseDiscoverer::HasPest(workspace),
                                         files);
    for (const testadapter::phpunit::PhpUnitTestCase& test : discoverer.EnumerateTests()) {
        // Checked once per test; a cancelled request throws away the tests found so far.
        if (cancel.stop_requested())
            throw lsp::jsonrpc::OperationCanceledException();
        TestCaseResult record;
        const std::u16string methodFile = test.Method ? FileOf(*test.Method) : std::u16string();
        record.FileName = ToClientUri(methodFile.empty() ? test.FileName : methodFile);
        // A resolved class supplies its own name and file, which may not be the method's. Without
        // one, the name is taken if known and the record's file stands in for the class's.
        if (test.Container) {
            record.ClassName = test.Container->QualifiedName().ToString();
            const std::u16string classFile = FileOf(*test.Container);
            record.ClassFileName = classFile.empty() ? record.FileName : ToClientUri(classFile);
        } else {
            if (test.ClassName)
                record.ClassName = test.ClassName->ToString();
            record.ClassFileName = record.FileName;
        }
        record.MethodName = test.MethodName;
        record.LineNumber = test.Line;
        record.Groups = test.Groups;
        // One record goes out per suite: a test in two suites gives two that differ in SuiteName,
        // and one in no suite still gives a single record with that field left at its default.
        if (test.TestSuites.empty()) {
            results.push_back(std::move(record));
            continue;
        }
        for (const testadapter::phpunit::PhpUnitTestSuite* suite : test.TestSuites) {
            TestCaseResult copy = record;
            copy.SuiteName = suite->Name;
            results.push_back(std::move(copy));
        }
    }
    return results;
}

std::vector<TodoLocation> ServerRequestsHandlers::DiscoverTodos(PhpLanguageServer& server,
                                                                const DiscoverTodosParams& params) {
    std::vector<TodoLocation> found;
    if (params.textDocument.Uri) {
        // The result is ignored: a named document that is not open gives an empty list and is not
        // read from disk.
        AddOpenDocumentToDos(server.GetOpenedDocument(*params.textDocument.Uri), found);
        return found;
    }
    WorkspaceProject& workspace = server.RootProject();
    std::vector<char> buffer;
    for (const auto& file : workspace.Files()) {
        const std::u16string name = file->FilePath().ToU16String();
        const ClientUri uri(name);
        // Open documents are tried first, so unsaved edits count and not the older text on disk.
        if (AddOpenDocumentToDos(server.GetOpenedDocument(uri.ToString()), found))
            continue;
        // A closed file keeps only its line table: its text is read again,
        // as the workspace read it.
        std::u16string local;
        // A file without a local path, one that cannot be read and an empty one are passed over,
        // and the search goes on.
        if (!uri.TryGetLocalPath(local) || workspace.FileSystem().ReadFile(local, buffer) <= 0)
            continue;
        std::u16string text;
        // The whole buffer is decoded, so ReadFile must leave it at the size of the file just
        // read; the vector is reused from file to file.
        lsp::utils::EncodingHelper::DetectEncoding(
            local, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()), text);
        const auto lines = syntax::LineBreaks::Create(text);
        AddToDos(uri.ToUriString(), text, workspace.LanguageFeatures(), *lines, nullptr, found);
    }
    return found;
}

std::vector<TextDocumentIdentifier> ServerRequestsHandlers::ListDocuments(PhpLanguageServer& server) {
    std::vector<TextDocumentIdentifier> documents;
    for (const auto& file : server.RootProject().Files()) {
        TextDocumentIdentifier document;
        document.Uri = ToClientUri(file->FilePath().ToU16String());
        documents.push_back(std::move(document));
    }
    return documents;
}

std::u16string ServerRequestsHandlers::ValidateExpression(const ValidateExpressionParams& params) {
    const std::u16string expression = params.expression.value_or(u"");
    const std::string invalid = "Invalid expression '" + text::Utf16ToUtf8(expression) + "'";
    // Refused here because the semicolon added below would turn blank text into an empty
    // statement, which parses without error.
    if (expression.find_first_not_of(u" \t\r\n") == std::u16string::npos)
        throw lsp::helpers::ErrorResponseException(invalid);
    controlflow::analysis::errors::ErrorSink errors;
    // The semicolon ends the expression as a statement, and the in-scripting start state makes an
    // opening tag unnecessary: "$a + 1" is parsed as "$a + 1;" and passes, while "1 +" fails at
    // the semicolon. The level is fixed at PhpLevel84, whatever the workspace uses.
    syntax::CodeSourceUnit unit(expression + u";", u"eval", syntax::LanguageFeatures::PhpLevel84,
                                syntax::LexicalStates::ST_IN_SCRIPTING);
    syntax::BasicNodesFactory factory(&unit);
    unit.Parse(&factory, &errors);
    if (errors.Errors().empty())
        return expression;
    const std::u16string message = errors.Errors().front().ToString();
    // Only the first error is reported, with the general text in place of an empty message.
    throw lsp::helpers::ErrorResponseException(message.empty() ? invalid : text::Utf16ToUtf8(message));
}

} // namespace quorvale::php::languageserver
