/*
 * Connects the client's settings and requests to the shared manual collection. AddOptions and
 * Register install callbacks that pass PhpManualCollection::Instance() to the handlers below, so
 * settings change the same selection that the requests read. A stubs value becomes a list of book
 * names and then a selection; a language change sets the provider's language first and afterwards
 * repeats the selection. SelectInitialStubs steps in when no setting has selected anything yet.
 */
#include "server/manual/ManualHandlers.h"

#include "jsonrpc/ErrorResponseException.h"
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "protocol/RpcContext.h"
#include "support/JsonValues.h"
#include "server/PhpLanguageServer.h"
#include "server/manual/PhpManualCollection.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::JsonValueKind;
using lsp::jsonrpc::JsonValues;
using lsp::jsonrpc::MethodDescriptor;
using lsp::jsonrpc::RawJson;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

// Names in insertion order, each once ignoring case.
class NameSet {
public:
    // The first spelling wins: adding "PCNTL" after "pcntl" changes nothing. The linear search
    // keeps insertion order, which matters because SetStubs compares name lists element by
    // element.
    void Add(std::u16string_view name) {
        for (const std::u16string& known : names_)
            if (text::EqualsIgnoreCase(known, name))
                return;
        names_.emplace_back(name);
    }
    // Moves the list out, so the set is finished with after this call.
    std::vector<std::u16string> Take() { return std::move(names_); }

private:
    std::vector<std::u16string> names_;
};

void AddDefaultBooks(NameSet& names) {
    for (std::u16string_view book : library::ManualNodes::DefaultBooks())
        names.Add(book);
}

// Works on its own copy and changes A to Z alone, leaving other characters as they are: "Redis"
// becomes "redis".
std::u16string LowerAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

} // namespace

void ManualHandlers::Register(PhpLanguageServer& server) {
    // The request's parameter is ignored, so it is taken as raw JSON and any shape is accepted.
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, RawJson, protocol::custom::GetStubsResponse>(
        server, u"quorvale/stubs",
        [](const RawJson&, std::stop_token) { return GetStubs(PhpManualCollection::Instance()); }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, lsp::protocol::TextDocumentIdentifier, std::u16string>(
            server, u"quorvale/phpManual", [](const lsp::protocol::TextDocumentIdentifier& id, std::stop_token) {
                return ProcessGetPhpManualContent(id, PhpManualCollection::Instance());
            }));
}

// The callbacks run later, whenever a setting arrives, and two of them keep a raw pointer to the
// server. The server therefore has to outlive the table.
void ManualHandlers::AddOptions(std::vector<lsp::OptionDescriptor>& table, PhpLanguageServer& server) {
    PhpLanguageServer* self = &server;
    table.push_back(lsp::OptionDescriptor::CreateBoolean(u"php.cache.enableOnlineCache", true, [](bool on) {
        nodes::project::ComposerReferencesSetup::SetOnlineCacheEnabled(on);
    }));
    table.push_back(
        lsp::OptionDescriptor::CreateText(u"php.cache.location", [self](std::optional<std::u16string> path) {
            ProcessCacheLocation(*self, path, PhpManualCollection::Instance());
        }));
    // Taken raw because the value may be an array or something else, and StubNamesOf treats the
    // two differently.
    table.push_back(lsp::OptionDescriptor::CreateRaw(
        u"php.stubs", [](const RawJson& value) { ProcessStubs(value, PhpManualCollection::Instance()); }));
    table.push_back(
        lsp::OptionDescriptor::CreateText(u"vantorix.language", [self](std::optional<std::u16string> language) {
            ProcessLanguageOption(*self, language, PhpManualCollection::Instance());
        }));
}

// For example, ["Redis", "redis"] gives "default", "redis", and an empty array gives "default"
// alone. A value that is not an array, such as null, gives "default" and the default books,
// without the "pcntl" that a "*" element would add.
std::vector<std::u16string> ManualHandlers::StubNamesOf(const RawJson& value) {
    NameSet names;
    names.Add(u"default");
    if (value.Kind() != JsonValueKind::Array) {
        AddDefaultBooks(names);
        return names.Take();
    }
    for (const RawJson& element : JsonValues::Elements(value)) {
        // A null element, or one that is no text, counts as empty.
        std::u16string name = JsonValues::AsString(element).value_or(std::u16string());
        if (name.empty() || name == u"*" || name == u".") {
            AddDefaultBooks(names);
            names.Add(u"pcntl");
        } else if (name == u"all") {
            // These names go in as the provider spells them, without lower-casing; NameSet still
            // drops those that differ from an earlier name by case alone.
            for (const std::u16string& book : library::LibraryNodesProvider::AllReferencedExtensionsNames())
                names.Add(book);
        } else {
            names.Add(LowerAscii(std::move(name)));
        }
    }
    return names.Take();
}

// Passes force as false, so sending an unchanged list again neither rebuilds the books nor raises
// a change event.
void ManualHandlers::ProcessStubs(const RawJson& value, PhpManualCollection& collection) {
    collection.SetStubs(StubNamesOf(value), false);
}

// The order matters: SetStubs reads the provider's current language while building, so the
// language has to be set before the selection is repeated. That repeat is forced, because the
// names are unchanged and SetStubs would otherwise return early.
void ManualHandlers::ProcessLanguageOption(PhpLanguageServer& server, const std::optional<std::u16string>& language,
                                           PhpManualCollection& collection) {
    std::u16string_view text = language ? std::u16string_view(*language) : std::u16string_view();
    // "de-AT" selects "de"; a missing value or a single character selects the empty id.
    library::LibraryNodesProvider::Instance().SetCurrentLanguageId(text.size() < 2 ? std::u16string_view()
                                                                                   : text.substr(0, 2));
    // The options receive the whole value, not the two-character cut.
    server.Options().SetLanguageId(language);
    // Before any selection there is nothing to rebuild; selecting the
    // current (empty) names would leave "initialize" with no books.
    if (collection.HasRoots())
        collection.SetStubs(collection.StubNames(), true);
}

// A missing path is passed on as empty text, which SetCacheLocation answers by going back to the
// default folder.
void ManualHandlers::ProcessCacheLocation(PhpLanguageServer& server, const std::optional<std::u16string>& path,
                                          PhpManualCollection& collection) {
    // Catching here turns a failed folder change into a message for the user instead of letting
    // the exception escape into the option callback.
    try {
        collection.SetCacheLocation(path.value_or(std::u16string()));
    } catch (const std::exception& failure) {
        server.MessageWriter().SendShowMessage(u"Unable to change cache location; " + text::Utf8ToUtf16(failure.what()),
                                               lsp::jsonrpc::MessageType::Error);
    }
}

// HasRoots tells whether any selection was made, so a "php.stubs" value processed earlier is kept.
void ManualHandlers::SelectInitialStubs(PhpManualCollection& collection) {
    if (!collection.HasRoots())
        collection.SetStubs(library::LibraryNodesProvider::AllReferencedExtensionsNames(), false);
}

protocol::custom::GetStubsResponse ManualHandlers::GetStubs(const PhpManualCollection& collection) {
    protocol::custom::GetStubsResponse response;
    // Empty until a first selection exists; afterwards it lists the names as selected, including
    // "default".
    response.Enabled = collection.StubNames();
    response.Extensions = library::LibraryNodesProvider::GetBookNames();
    std::vector<std::u16string> defaults;
    for (std::u16string_view book : library::ManualNodes::DefaultBooks())
        defaults.emplace_back(book);
    response.Defaults = std::move(defaults);
    return response;
}

std::u16string ManualHandlers::ProcessGetPhpManualContent(const lsp::protocol::TextDocumentIdentifier& id,
                                                          const PhpManualCollection& collection) {
    // An identifier without an address is looked up as empty text.
    std::u16string uri = id.Uri.value_or(std::u16string());
    std::u16string code;
    int32_t line = 0;
    // The line is required by the lookup but is not part of the answer, which is the code alone.
    if (collection.TryGetNode(uri, code, line))
        return code;
    throw lsp::helpers::ErrorResponseException(
        text::Utf16ToUtf8(u"PHP Manual URI '" + uri + u"' was in invalid format."));
}

} // namespace quorvale::php::languageserver
