// A call of the engine that could not be made, or that the engine answered
// with a failure (the message is then the engine's error text).
#pragma once

#include "jsonrpc/ipc/IOException.h"

namespace quorvale::languageserver::ipc {

class PipeInvokeFailedException : public IOException {
public:
    explicit PipeInvokeFailedException(const std::string& message) : IOException(message) {}
};

} // namespace quorvale::languageserver::ipc
