// The server's own small requests: "quorvale/discoverTests" (on the pool,
// after indexing), "quorvale/discoverTodos", "quorvale/project/listDocuments"
// and "quorvale/validateExpression" (inline).
#pragma once

#include "protocol/TextDocumentIdentifier.h"
#include "protocol/custom/DiscoverTestsParams.h"
#include "protocol/custom/DiscoverTodosParams.h"
#include "protocol/custom/TodoLocation.h"
#include "protocol/custom/TestCaseResult.h"
#include "protocol/custom/ValidateExpressionParams.h"

#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::testadapter::phpunit {
class ITestFiles;
}

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class ServerRequestsHandlers {
public:
    ServerRequestsHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// The tests of the configuration, one record per test and suite (one
    /// without a suite for a test in none); empty without a path. Waits for
    /// the workspace's indexing, which a stop ends with
    /// `OperationCanceledException`.
    static std::vector<::quorvale::languageserver::protocol::custom::TestCaseResult>
    DiscoverTests(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::custom::DiscoverTestsParams& params,
                  std::stop_token cancel, const testadapter::phpunit::ITestFiles& files);
    /// The TODO markers of the open document, or without one of every file
    /// of the workspace project (open ones as edited, the others as on disk).
    static std::vector<::quorvale::languageserver::protocol::custom::TodoLocation>
    DiscoverTodos(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::custom::DiscoverTodosParams& params);
    /// A file URI per file of the workspace project.
    static std::vector<::quorvale::languageserver::protocol::TextDocumentIdentifier>
    ListDocuments(PhpLanguageServer& server);
    /// The expression itself when `<expression>;` parses as PHP code; else
    /// fails with `ErrorResponseException` holding the parser's first message.
    static std::u16string ValidateExpression(const ::quorvale::languageserver::protocol::custom::ValidateExpressionParams& params);
};

} // namespace quorvale::php::languageserver
