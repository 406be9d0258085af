/*
 * Dispatches incoming messages to handlers, tracks the requests that can be cancelled and hands
 * client settings to the registered options. ProcessRequest finds the handler by folded name and
 * records a stop source under the request's id before calling it; CancelRequest signals that
 * source and OnRequestFinished removes it. OnInitialize registers the options before it applies
 * the first settings, and later configuration changes go through the same ProcessOptions.
 */
#include "protocol/CommonLanguageServer.h"

#include "protocol/CommonLanguageServerAssemblyInfo.h"
#include "protocol/LanguageServerExtensions.h"
#include "support/JsonReader.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvale::languageserver {
namespace {

using jsonrpc::JsonReader;
using jsonrpc::JsonTokenType;
using jsonrpc::MethodDescriptor;
using jsonrpc::RawJson;

// Method, option and feature names match ignoring letter case.
std::u16string Fold(std::u16string_view name) {
    // Folding is to upper case, so texts compared with a folded key must be written in upper case,
    // as in ParseTrace.
    std::u16string key(name);
    for (char16_t& c : key)
        c = text::ToUpperSimple(c);
    return key;
}

// Lets the constructor reject a null pointer inside its initialiser list, where the value is
// already needed as a reference.
template <class T>
T& Require(T* value, const char* name) {
    if (!value)
        throw ArgumentNullException(name);
    return *value;
}

// Accepts a name or its number, so " verbose " and "2" both give Verbose. Missing or unknown text
// turns tracing off instead of failing initialisation.
TraceOptions ParseTrace(const std::optional<std::u16string>& text) {
    if (!text)
        return TraceOptions::Off;
    std::u16string key = Fold(text::TrimWhiteSpace(*text));
    if (key == u"OFF" || key == u"0")
        return TraceOptions::Off;
    if (key == u"MESSAGES" || key == u"1")
        return TraceOptions::Messages;
    if (key == u"VERBOSE" || key == u"2")
        return TraceOptions::Verbose;
    return TraceOptions::Off;
}

// "Language Server Started (Build 01/29/2026)", the date in local time.
std::u16string StartupLine() {
    std::time_t build = CommonLanguageServerAssemblyInfo::BuildTime();
    std::tm local{};
    char date[32] = {};
    // If the conversion fails, the zeroed buffer leaves the date empty and the line is still
    // built.
    if (::localtime_r(&build, &local))
        std::strftime(date, sizeof date, "%m/%d/%Y", &local);
    return u"Language Server Started (Build " + text::AsciiToUtf16(date) + u")";
}

} // namespace

CommonLanguageServer::CommonLanguageServer(jsonrpc::MessageStreamReader* requestReader,
                                           jsonrpc::MessageStreamWriter* messageWriter)
    : reader_(Require(requestReader, "requestReader")), writer_(Require(messageWriter, "messageWriter")) {}

// Names that differ just in letter case share a key, so the second registration throws and the
// first handler stays. The check precedes the moves because the message still needs the
// descriptor's name.
void CommonLanguageServer::AddMethod(MethodDescriptor descriptor) {
    std::u16string key = Fold(descriptor.Method);
    if (methods_.contains(key))
        throw ArgumentException("key", "An item with the same key has already been added. Key: " +
                                           text::Utf16ToUtf8(descriptor.Method));
    methods_.emplace(std::move(key), std::move(descriptor));
}

void CommonLanguageServer::RegisterCommonLanguageServerMethods() {
    using jsonrpc::AnyValue;
    using jsonrpc::CancelParams;
    AddMethod(MethodDescriptor::CreateRequestHandler<ReadInstance, WriteInstance, InitializeParams, InitializeResult>(
        *this, u"initialize",
        [this](const InitializeParams& params, std::stop_token token) { return OnInitialize(params, token); }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, RawJson>(
        *this, u"initialized", [this](const RawJson&, std::stop_token token) { OnInitialized(token); }));
    // The reply carries an empty value once Dispose has returned. The exit notification calls
    // Dispose as well, so the usual shutdown and exit sequence reaches it twice.
    AddMethod(MethodDescriptor::CreateRequestHandler<ReadInstance, WriteInstance, RawJson, AnyValue>(
        *this, u"shutdown", [this](const RawJson&, std::stop_token) {
            Dispose();
            return AnyValue();
        }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, RawJson>(
        *this, u"exit", [this](const RawJson&, std::stop_token) { Dispose(); }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, CancelParams>(
        *this, u"$/cancelRequest", [this](const CancelParams& params, std::stop_token) { CancelRequest(params); }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<ReadInstance, DidChangeConfigurationParams>(
        *this, u"workspace/didChangeConfiguration",
        [this](const DidChangeConfigurationParams& params, std::stop_token token) {
            OnDidChangeConfiguration(params, token);
        }));
}

// True means the message needs no further attention: a response, a dispatched method or an unknown
// "$/" method. An unknown "foo/bar" gives false, and an error reply is written if it carries an
// id.
bool CommonLanguageServer::ProcessRequest(const jsonrpc::RpcRequest* request) {
    if (!request)
        throw ArgumentNullException("request");
    if (!request->Method) {
        // A response to one of the server's own requests: nothing waits for it.
        return true;
    }
    auto entry = methods_.find(Fold(*request->Method));
    if (entry == methods_.end()) {
        // A request must never wait for ever, an optional "$/" one included;
        // notifications stay unanswered.
        bool optional = request->Method->starts_with(u"$/");
        if (request->Id.IsDefined())
            writer_.WriteErrorResponse(request->Id, jsonrpc::RpcErrorCodes::MethodNotFound,
                                       u"Unhandled method " + *request->Method);
        return optional;
    }
    std::stop_source source;
    int64_t id = 0;
    // The source is recorded before the handler runs, so a cancellation arriving during the work
    // can find it. The lock ends with this block and is not held while the handler runs. A reused
    // id replaces the older entry.
    if (request->TryGetIdAsLong(id)) {
        std::lock_guard lock(pendingLock_);
        pending_.insert_or_assign(id, source);
    }
    entry->second.Handler(*request, source.get_token());
    return true;
}

// Ends the tracking begun in ProcessRequest. Requests whose id does not convert to a number were
// not recorded, so there is nothing to remove for them.
void CommonLanguageServer::OnRequestFinished(const jsonrpc::RpcRequest& request, const std::stop_token& token) {
    int64_t id = 0;
    if (!request.TryGetIdAsLong(id))
        return;
    std::lock_guard lock(pendingLock_);
    auto entry = pending_.find(id);
    // Only the request's own source: a later request may have reused the id.
    if (entry != pending_.end() && entry->second.get_token() == token)
        pending_.erase(entry);
}

void CommonLanguageServer::CancelRequest(const jsonrpc::CancelParams& params) {
    int64_t id = 0;
    if (!params.TryGetIdAsLong(id))
        return;
    // Starts without a stop state, since a found entry replaces it at once.
    std::stop_source source(std::nostopstate);
    {
        std::lock_guard lock(pendingLock_);
        auto entry = pending_.find(id);
        if (entry == pending_.end())
            return;
        // The copy shares its stop state with the entry, so the signal still arrives if the entry
        // is erased after the lock is released. Cancelling does not erase it; OnRequestFinished
        // does.
        source = entry->second;
    }
    // Callbacks registered on the token run here, outside the lock.
    source.request_stop();
}

std::size_t CommonLanguageServer::PendingRequestCount() const {
    std::lock_guard lock(pendingLock_);
    return pending_.size();
}

// A shared lock lets several readers ask at once while ProcessOptions adds features under the
// exclusive one.
bool CommonLanguageServer::HasClientFeature(std::u16string_view feature) const {
    std::shared_lock lock(featuresLock_);
    return clientFeatures_.contains(Fold(feature));
}

// An empty result means the state could not be determined, which callers must keep apart from
// false.
std::optional<bool> CommonLanguageServer::ClientProcessIsRunning() const {
    int32_t pid = ClientProcessId();
    // OnInitialize stores 0 when the client sent no process id. To kill, 0 means the caller's own
    // process group and -1 means every process it may signal, so neither can name a client.
    if (pid == 0 || pid == -1)
        return std::nullopt;
#ifdef SYS_pidfd_open
    // A process descriptor also sees a process that has exited but was not
    // yet reaped, which kill(pid, 0) still counts as alive.
    long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd >= 0) {
        // The descriptor becomes readable when the process exits. With a zero timeout poll returns
        // at once: 0 means still running, 1 means exited.
        pollfd entry{static_cast<int>(fd), POLLIN, 0};
        int ready = ::poll(&entry, 1, 0);
        ::close(static_cast<int>(fd));
        if (ready < 0)
            return std::nullopt;
        return ready == 0;
    }
    // Other errors, such as a kernel without this call, fall through to the kill probe below.
    if (errno == ESRCH)
        return false;
    if (errno == EINVAL && pid < 0)
        return false;
#endif
    // Signal 0 delivers nothing and just checks whether the process can be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    if (errno == ESRCH)
        return false;
    // Lacking permission still proves that the process exists.
    if (errno == EPERM)
        return true;
    return std::nullopt;
}

InitializeResult CommonLanguageServer::OnInitialize(const InitializeParams& params, std::stop_token) {
    helpers::LogInterpolatedStringHandler line(0);
    line.AppendLiteral(StartupLine());
    helpers::LanguageServerExtensions::Trace(*this, line, jsonrpc::MessageType::Info);
    clientCapabilities_ = params.Capabilities;
    traceLevel_.store(ParseTrace(params.Trace), std::memory_order_release);
    clientProcessId_.store(params.ProcessId.value_or(0), std::memory_order_release);
    // Options must be registered before ProcessOptions, which skips names it does not find.
    // Initialize comes last, after the capabilities, trace level and settings have been taken in.
    for (OptionDescriptor& option : EnumerateAllOptions())
        RegisterOption(std::move(option));
    ProcessOptions(params.InitializationOptions);
    return Initialize(params);
}

void CommonLanguageServer::OnDidChangeConfiguration(const DidChangeConfigurationParams& params, std::stop_token) {
    if (!params.settings.IsDefined() || params.settings.Kind() == jsonrpc::JsonValueKind::Null)
        return;
    ProcessOptions(params.settings);
}

void CommonLanguageServer::RegisterOption(OptionDescriptor option) {
    std::u16string key = Fold(option.Name);
    if (options_.contains(key))
        throw ArgumentException("key", "An item with the same key has already been added. Key: " +
                                           text::Utf16ToUtf8(option.Name));
    options_.emplace(std::move(key), std::move(option));
}

// Common options come first, so a later option reusing one of their names makes RegisterOption
// throw.
std::vector<OptionDescriptor> CommonLanguageServer::EnumerateAllOptions() {
    std::vector<OptionDescriptor> all = GetOptionsCommon();
    for (OptionDescriptor& option : GetOptions())
        all.push_back(std::move(option));
    return all;
}

// Applies a settings object in two passes over its members: client features first, then options.
// With {"x": 1, "clientFeatures": ["a"]}, the handler for "x" can already see feature "a",
// although it came later in the text.
void CommonLanguageServer::ProcessOptions(const RawJson& settings) {
    if (settings.Kind() != jsonrpc::JsonValueKind::Object)
        return;
    std::vector<std::pair<std::u16string, RawJson>> members;
    {
        JsonReader reader(settings.Text());
        reader.Read();
        std::u16string name;
        while (reader.Read() && reader.TokenType() == JsonTokenType::PropertyName) {
            reader.GetString(name);
            RawJson value;
            // A value that cannot be read ends the collection, but the members gathered so far are
            // still applied.
            if (!reader.Read() || !RawJson::Read(reader, value))
                break;
            members.emplace_back(name, std::move(value));
        }
    }
    for (const auto& [name, value] : members) {
        // This name must match exactly, unlike option names, and an entry that is not an array is
        // passed over.
        if (name != u"clientFeatures" || value.Kind() != jsonrpc::JsonValueKind::Array)
            continue;
        JsonReader reader(value.Text());
        reader.Read();
        std::u16string feature;
        while (reader.Read() && reader.TokenType() != JsonTokenType::EndArray) {
            // A null element is recorded as an empty feature name. Any other non-string throws:
            // features already inserted stay, and no option handler runs for these settings.
            if (reader.TokenType() == JsonTokenType::Null)
                feature.clear();
            else if (reader.TokenType() == JsonTokenType::String)
                reader.GetString(feature);
            else
                throw InvalidOperationException("A client feature must be a string.");
            std::unique_lock lock(featuresLock_);
            clientFeatures_.insert(Fold(feature));
        }
        // The first array found is the one that counts.
        break;
    }
    // Handlers run in the order of the members, so for a repeated name the last value is delivered
    // last. They receive the registered spelling of the name, and unknown names are ignored.
    for (const auto& [name, value] : members) {
        auto entry = options_.find(Fold(name));
        if (entry != options_.end())
            entry->second.Handler(entry->second.Name, value);
    }
}

} // namespace quorvale::languageserver
