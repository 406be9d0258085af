/*
 * Checks an incoming request against the callback interface, runs the matching operation and sends
 * back a response with the same call id. HandleRequest only queues the work; on a pool thread,
 * Shared::Answer makes a typed response, which is then serialized and written to the stream. The
 * queued work uses the constant Shared object and never the RequestHandler itself. Answers may
 * leave in another order than their requests came, so the call id is what pairs them.
 */
#include "jsonrpc/ipc/RequestHandler.h"

#include "jsonrpc/ipc/IPipeSerializer.h"
#include "jsonrpc/ipc/PipeStreamWrapper.h"
#include "support/ThreadPool.h"
#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::languageserver::ipc {

// Held by every queued answer, so that a request still being answered keeps
// what it needs after the client is disposed.
struct RequestHandler::Shared {
    PipeInterfaceInfo Interface;
    HandlerFactory Factory;
    std::shared_ptr<PipeStreamWrapper> Stream;
    std::shared_ptr<const IPipeSerializer> Serializer;

    TypedPipeResponse Answer(const SerializedPipeRequest& request) const;
};

namespace {

// Rethrows the exception being handled to find its type, so it may be called only from within a
// catch block; elsewhere the bare throw would end the program.
std::string FailureMessage() {
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown failure.";
    }
}

} // namespace

TypedPipeResponse RequestHandler::Shared::Answer(const SerializedPipeRequest& request) const {
    const std::string& name = Interface.FullName;
    int32_t id = request.CallId;
    if (!Factory)
        return TypedPipeResponse::Failure(id,
                                          "No handler implementation registered for interface '" + name + "' found.");
    // The factory runs for each request and outside the try below, so what it throws leaves Answer
    // and is turned into a failure by HandleRequest.
    IPipeCallback* handler = Factory();
    if (!handler)
        return TypedPipeResponse::Failure(id, "Handler implementation returned null for interface '" + name + "'");
    auto operation = std::find_if(Interface.Operations.begin(), Interface.Operations.end(),
                                  [&](const PipeOperationInfo& info) { return info.Name == request.MethodName; });
    if (operation == Interface.Operations.end())
        return TypedPipeResponse::Failure(id,
                                          "Method '" + request.MethodName + "' not found in interface '" + name + "'.");
    // The counts must match exactly: one argument for an operation that takes two is answered with
    // a failure, and the operation does not run.
    if (operation->ParameterCount != request.Parameters.size())
        return TypedPipeResponse::Failure(id, "Parameter count mismatch for method '" + request.MethodName + "'.");
    if (operation->GenericParameterCount != request.GenericArguments.size())
        return TypedPipeResponse::Failure(id,
                                          "Generic argument count mismatch for method '" + request.MethodName + "'.");
    if (operation->HasByRefParameter)
        return TypedPipeResponse::Failure(id, "ref parameters are not supported. Method: '" + request.MethodName + "'");
    try {
        return TypedPipeResponse::Success(id, handler->InvokeOperation(*operation, request, *Serializer));
    } catch (...) {
        return TypedPipeResponse::Failure(id, FailureMessage());
    }
}

RequestHandler::RequestHandler(PipeInterfaceInfo callbackInterface, HandlerFactory handlerFactory,
                               std::shared_ptr<PipeStreamWrapper> stream,
                               std::shared_ptr<const IPipeSerializer> serializer) {
    if (!stream)
        throw ArgumentNullException("stream");
    if (!serializer)
        throw ArgumentNullException("serializer");
    // An empty factory is accepted here; Answer then reports it to the other end for each request.
    shared_ = std::make_shared<const Shared>(
        Shared{std::move(callbackInterface), std::move(handlerFactory), std::move(stream), std::move(serializer)});
}

TypedPipeResponse RequestHandler::GetTypedResponseForRequest(const SerializedPipeRequest& request) const {
    return shared_->Answer(request);
}

void RequestHandler::HandleRequest(SerializedPipeRequest request) {
    jsonrpc::ThreadPool::Shared().Queue([shared = shared_, request = std::move(request)] {
        SerializedPipeResponse response;
        try {
            // Serializing the result can throw as well. The fallback below is built directly in
            // serialized form, so it does not need the serializer again.
            response = shared->Answer(request).Serialize(*shared->Serializer);
        } catch (...) {
            response = SerializedPipeResponse::Failure(request.CallId, FailureMessage());
        }
        try {
            shared->Stream->SendMessage(MessageType::Response, response);
        } catch (...) {
            // The other end learns nothing more when its answer cannot be sent.
        }
    });
}

} // namespace quorvale::languageserver::ipc
