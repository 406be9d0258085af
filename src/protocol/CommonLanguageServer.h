// The editor-neutral base of the language server: the method table and its
// dispatch with per-request cancellation, the protocol's common methods
// ("initialize", "initialized", "shutdown", "exit", "$/cancelRequest",
// "workspace/didChangeConfiguration"), the option table through which the
// editor's settings arrive, the client features, the trace level and the
// watch on the editor's process.
//
// Threads: ProcessRequest, CancelRequest and the synchronous handlers run on
// the worker loop, one message at a time; thread-pool requests run beside it
// and call OnRequestFinished from the pool, so the pending table is locked.
// Every request gets exactly one answer, written by its wrapper: the
// cancellation only stops the token, and the wrapper answers -32800 when the
// stop came before the handler's result. The destructor waits for nothing:
// the owner keeps the server alive while pool requests may still run.
#pragma once

#include "jsonrpc/CancelParams.h"
#include "jsonrpc/ILanguageServer.h"
#include "jsonrpc/MessageStreamReader.h"
#include "jsonrpc/MessageStreamWriter.h"
#include "jsonrpc/MethodDescriptor.h"
#include "protocol/CommonRpcContext.h"
#include "protocol/DidChangeConfigurationParams.h"
#include "protocol/InitializeParams.h"
#include "protocol/InitializeResult.h"
#include "protocol/OptionDescriptor.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::languageserver {

using protocol::ClientCapabilities;
using protocol::DidChangeConfigurationParams;
using protocol::InitializeParams;
using protocol::InitializeResult;

class CommonLanguageServer : public jsonrpc::ILanguageServer {
public:
    using ReadInstance = jsonrpc::CommonRpcContext::ReadInstance;
    using WriteInstance = jsonrpc::CommonRpcContext::WriteInstance;

    /// A missing reader fails with ArgumentNullException("requestReader"), a
    /// missing writer with one naming "messageWriter". The subclass calls its
    /// RegisterMethods at the end of its own constructor (a base constructor
    /// cannot reach the subclass's override).
    CommonLanguageServer(jsonrpc::MessageStreamReader* requestReader, jsonrpc::MessageStreamWriter* messageWriter);
    CommonLanguageServer(const CommonLanguageServer&) = delete;
    CommonLanguageServer& operator=(const CommonLanguageServer&) = delete;
    virtual ~CommonLanguageServer() = default;

    jsonrpc::CommonMessageWriter& MessageWriter() override { return writer_; }
    TraceOptions TraceLevel() const override { return traceLevel_.load(std::memory_order_acquire); }
    void OnRequestFinished(const jsonrpc::RpcRequest& request, const std::stop_token& token) override;

    /// Dispatches one message: true when it was dispatched or ignored by
    /// rule, false when its method is not registered (a request with an id
    /// is then answered with "method not found"). A missing message fails
    /// with ArgumentNullException("request").
    bool ProcessRequest(const jsonrpc::RpcRequest* request);
    virtual void CancelRequest(const jsonrpc::CancelParams& params);
    /// Ends the server's lifetime; must be safe to repeat.
    virtual void Dispose() = 0;

    /// True while the editor's process runs, false once it has gone, no value
    /// when there is no id (0 or -1) or the look-up fails.
    std::optional<bool> ClientProcessIsRunning() const;
    int32_t ClientProcessId() const noexcept { return clientProcessId_.load(std::memory_order_acquire); }
    /// Whether the editor declared the feature (letter case ignored).
    bool HasClientFeature(std::u16string_view feature) const;
    /// Requests in progress with a numeric id.
    std::size_t PendingRequestCount() const;

    InitializeResult OnInitialize(const InitializeParams& params, std::stop_token token);
    void OnDidChangeConfiguration(const DidChangeConfigurationParams& params, std::stop_token token);
    /// Applies the editor's flat settings object (anything else is ignored).
    void ProcessOptions(const jsonrpc::RawJson& settings);
    /// A name already present (in any letter case) fails with ArgumentException.
    void RegisterOption(OptionDescriptor option);
    std::vector<OptionDescriptor> EnumerateAllOptions();
    /// Adds an entry to the method table; registering code outside the class
    /// (the open-document table) adds its own entries. A name already present
    /// (in any letter case) fails with ArgumentException.
    void AddMethod(jsonrpc::MethodDescriptor descriptor);
    /// The method table's names as registered, in no particular order (the
    /// session fuzzer checks that it drives every one).
    std::vector<std::u16string> MethodNames() const {
        std::vector<std::u16string> names;
        names.reserve(methods_.size());
        for (const auto& entry : methods_)
            names.push_back(entry.second.Method);
        return names;
    }

protected:
    virtual void RegisterMethods() = 0;
    /// The subclass's settings table.
    virtual std::vector<OptionDescriptor> GetOptions() { return {}; }
    /// The reaction to "initialized".
    virtual void OnInitialized(std::stop_token token) = 0;
    /// The subclass's part of "initialize", after the settings have been applied.
    virtual InitializeResult Initialize(const InitializeParams& params) = 0;

    void RegisterCommonLanguageServerMethods();

    template <class ReadOptions, class WriteOptions, class TParams, class TResult>
    void RegisterAsyncRequest(std::u16string method, std::function<TResult(const TParams&, std::stop_token)> handler) {
        AddMethod(jsonrpc::MethodDescriptor::CreateThreadPoolRequestHandler<ReadOptions, WriteOptions>(
            *this, std::move(method), std::move(handler)));
    }

    jsonrpc::MessageStreamReader& RequestReader() noexcept { return reader_; }

private:
    static std::vector<OptionDescriptor> GetOptionsCommon() { return {}; }

    jsonrpc::MessageStreamReader& reader_;
    jsonrpc::MessageStreamWriter& writer_;
    std::optional<ClientCapabilities> clientCapabilities_;
    std::unordered_map<std::u16string, jsonrpc::MethodDescriptor> methods_;
    std::unordered_map<std::u16string, OptionDescriptor> options_;
    mutable std::mutex pendingLock_;
    std::unordered_map<int64_t, std::stop_source> pending_;
    // Written on the worker loop, read from any thread.
    mutable std::shared_mutex featuresLock_;
    std::set<std::u16string> clientFeatures_;
    std::atomic<TraceOptions> traceLevel_{TraceOptions::Off};
    std::atomic<int32_t> clientProcessId_{0};
};

} // namespace quorvale::languageserver
