// A callback interface as the request handler sees it: its full name and its
// operations, and an object that runs them.
#pragma once

#include "jsonrpc/ipc/PipeValue.h"
#include "jsonrpc/ipc/SerializedPipeRequest.h"

#include <string>
#include <vector>

namespace quorvale::languageserver::ipc {

class IPipeSerializer;

/// One operation that the other end may call.
struct PipeOperationInfo {
    /// UTF-8, compared exactly.
    std::string Name;
    std::size_t ParameterCount = 0;
    std::size_t GenericParameterCount = 0;
    bool HasByRefParameter = false;
};

struct PipeInterfaceInfo {
    /// The interface's full name, as it appears in failure texts.
    std::string FullName;
    std::vector<PipeOperationInfo> Operations;
};

class IPipeCallback {
public:
    virtual ~IPipeCallback() = default;
    /// Reads the arguments of `request`, runs `operation` and gives its result.
    virtual PipeValue InvokeOperation(const PipeOperationInfo& operation, const SerializedPipeRequest& request,
                                      const IPipeSerializer& serializer) = 0;
};

} // namespace quorvale::languageserver::ipc
