// An entry of the method table: a method name and the handler that reads the
// message's params, runs the typed handler, writes the response or error and
// reports failures. The three wrapper kinds: notification, request on the
// calling thread, request on the thread pool. `ReadOptions` and
// `WriteOptions` are the catalogue instances of the params and the result.
#pragma once

#include "jsonrpc/ErrorResponseException.h"
#include "jsonrpc/ILanguageServer.h"
#include "jsonrpc/RpcErrorCodes.h"
#include "jsonrpc/RpcRequest.h"
#include "jsonrpc/TelemetryParams.h"
#include "support/JsonException.h"
#include "support/JsonSerializer.h"
#include "support/OperationCanceledException.h"
#include "support/ThreadPool.h"
#include "text/Utf.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

namespace quorvale::languageserver::jsonrpc {

using MethodHandler = std::function<void(const RpcRequest& request, std::stop_token token)>;

struct MethodDescriptor {
    std::u16string Method;
    MethodHandler Handler;

    template <class ReadOptions, class TParams>
    static MethodDescriptor CreateNotificationHandler(ILanguageServer& server, std::u16string method,
                                                      std::function<void(const TParams&, std::stop_token)> handler) {
        return MethodDescriptor{
            method, [&server, handler = std::move(handler)](const RpcRequest& request, std::stop_token token) {
                Finisher finish{server, request, token};
                auto report = [&](const std::exception& failure) {
                    server.MessageWriter().WriteTelemetry(
                        TelemetryParams::Exception(failure, TelemetryParams::TypeName(typeid(TParams))));
                };
                TParams params{};
                std::string error;
                if (!ReadParams<ReadOptions>(request, params, error)) {
                    report(JsonException(error));
                    return;
                }
                if (token.stop_requested())
                    return;
                try {
                    handler(params, token);
                } catch (const OperationCanceledException&) {
                } catch (const std::exception& failure) {
                    report(failure);
                }
            }};
    }

    /// A request answered on the calling thread (the worker loop's).
    template <class ReadOptions, class WriteOptions, class TParams, class TResult>
    static MethodDescriptor CreateRequestHandler(ILanguageServer& server, std::u16string method,
                                                 std::function<TResult(const TParams&, std::stop_token)> handler) {
        return MethodDescriptor{
            method, [&server, method, handler = std::move(handler)](const RpcRequest& request, std::stop_token token) {
                Finisher finish{server, request, token};
                Answer<ReadOptions, WriteOptions, TParams, TResult>(server, method, handler, request, token);
            }};
    }

    /// A request answered on the thread pool: the loop goes on dispatching
    /// (a "$/cancelRequest" among others) while the handler runs. With a
    /// `delay` the handler starts that much later, or at once when the request
    /// is cancelled; the wait holds no pool thread.
    template <class ReadOptions, class WriteOptions, class TParams, class TResult>
    static MethodDescriptor
    CreateThreadPoolRequestHandler(ILanguageServer& server, std::u16string method,
                                   std::function<TResult(const TParams&, std::stop_token)> handler,
                                   std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        auto shared =
            std::make_shared<const std::function<TResult(const TParams&, std::stop_token)>>(std::move(handler));
        return MethodDescriptor{
            method, [&server, method, shared, delay](const RpcRequest& request, std::stop_token token) {
                auto task = [&server, method, shared, request, token] {
                    Finisher finish{server, request, token};
                    try {
                        Answer<ReadOptions, WriteOptions, TParams, TResult>(server, method, *shared, request, token);
                    } catch (...) {
                        // A failure to write the error or telemetry has nowhere to go.
                    }
                };
                if (delay.count() > 0)
                    ThreadPool::Shared().QueueAfter(delay, token, std::move(task));
                else
                    ThreadPool::Shared().Queue(std::move(task));
            }};
    }

private:
    struct Finisher {
        ILanguageServer& Server;
        const RpcRequest& Request;
        const std::stop_token& Token;
        ~Finisher() { Server.OnRequestFinished(Request, Token); }
    };

    // Absent params, and JSON null, give the type's empty value.
    template <class ReadOptions, class TParams>
    static bool ReadParams(const RpcRequest& request, TParams& params, std::string& error) {
        if (!request.Params.IsDefined() || request.Params.Kind() == JsonValueKind::Null) {
            if constexpr (std::is_same_v<TParams, RawJson>)
                params = request.Params;
            return true;
        }
        return JsonSerializer<ReadOptions>::TryDeserialize(request.Params.Text(), params, &error);
    }

    template <class ReadOptions, class WriteOptions, class TParams, class TResult>
    static void Answer(ILanguageServer& server, const std::u16string& method,
                       const std::function<TResult(const TParams&, std::stop_token)>& handler,
                       const RpcRequest& request, const std::stop_token& token) {
        CommonMessageWriter& writer = server.MessageWriter();
        TParams params{};
        std::string error;
        if (!ReadParams<ReadOptions>(request, params, error)) {
            writer.WriteTelemetry(TelemetryParams::Exception(JsonException(error), std::nullopt));
            // The client would otherwise wait for an answer for ever.
            if (request.Id.IsDefined())
                writer.WriteErrorResponse(request.Id, RpcErrorCodes::InvalidParams,
                                          u"Error reading the parameters of '" + method + u"': " +
                                              text::Utf8ToUtf16(error));
            return;
        }
        // Every request gets exactly one answer, a cancelled one included:
        // a client keeps an unanswered request pending for ever.
        auto cancelled = [&] {
            if (request.Id.IsDefined())
                writer.WriteErrorResponse(request.Id, RpcErrorCodes::RequestCancelled,
                                          RpcErrorCodes::RequestCancelledMessage);
        };
        if (token.stop_requested()) {
            cancelled();
            return;
        }
        try {
            TResult result = handler(params, token);
            // A handler that saw the stop may have cut its work short: its
            // result is not the answer. One that finished before the stop
            // arrived keeps its result.
            if (token.stop_requested())
                cancelled();
            else
                writer.WriteResultResponse<WriteOptions>(request.Id, result);
        } catch (const OperationCanceledException&) {
            cancelled();
        } catch (const helpers::ErrorResponseException& failure) {
            writer.WriteErrorResponse(request.Id, failure.ErrorCode, text::Utf8ToUtf16(failure.what()));
        } catch (const std::exception& failure) {
            writer.WriteErrorResponse(request.Id, RpcErrorCodes::RequestFailed,
                                      u"Error processing the request '" + method + u"': " +
                                          text::Utf8ToUtf16(failure.what()));
            writer.WriteTelemetry(TelemetryParams::Exception(failure, std::nullopt));
        }
    }
};

} // namespace quorvale::languageserver::jsonrpc
