// The server's side of the manual selection: the settings "php.stubs",
// "php.cache.location", "php.cache.enableOnlineCache" and "vantorix.language",
// the selection made at "initialize", and the requests "quorvale/stubs" and
// "quorvale/phpManual".
#pragma once

#include "protocol/OptionDescriptor.h"
#include "protocol/TextDocumentIdentifier.h"
#include "protocol/custom/GetStubsResponse.h"
#include "support/RawJson.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;
class PhpManualCollection;

class ManualHandlers {
public:
    ManualHandlers() = delete;

    /// Adds "quorvale/stubs" and "quorvale/phpManual" to the server's table.
    static void Register(PhpLanguageServer& server);
    /// "php.stubs", "php.cache.location", "php.cache.enableOnlineCache" and
    /// "vantorix.language".
    static void AddOptions(std::vector<quorvale::languageserver::OptionDescriptor>& table, PhpLanguageServer& server);

    /// The books a "php.stubs" value names: "default" first, then for an
    /// array each element in order ("", "*" and "." the default list and
    /// "pcntl", "all" every extension book, any other name in lower case),
    /// for any other value the default list; each name once, ignoring case.
    static std::vector<std::u16string> StubNamesOf(const quorvale::languageserver::jsonrpc::RawJson& value);
    /// "php.stubs": selects the books the value names.
    static void ProcessStubs(const quorvale::languageserver::jsonrpc::RawJson& value, PhpManualCollection& collection);
    /// "vantorix.language": the documentation language (its first two
    /// letters) and culture, then the selection again in that language.
    static void ProcessLanguageOption(PhpLanguageServer& server, const std::optional<std::u16string>& language,
                                      PhpManualCollection& collection);
    /// "php.cache.location"; a failure is shown as an error message.
    static void ProcessCacheLocation(PhpLanguageServer& server, const std::optional<std::u16string>& path,
                                     PhpManualCollection& collection);
    /// At "initialize": every extension book unless books were selected.
    static void SelectInitialStubs(PhpManualCollection& collection);

    /// "quorvale/stubs".
    static protocol::custom::GetStubsResponse GetStubs(const PhpManualCollection& collection);
    /// "quorvale/phpManual": the page's code; an address of no page fails
    /// with "PHP Manual URI '<uri>' was in invalid format.".
    static std::u16string
    ProcessGetPhpManualContent(const quorvale::languageserver::protocol::TextDocumentIdentifier& id,
                               const PhpManualCollection& collection);
};

} // namespace quorvale::php::languageserver
