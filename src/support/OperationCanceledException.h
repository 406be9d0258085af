// The failure of work that was cancelled, or of a read that found the end of
// its input inside a header line. Callers that expect cancellation end quietly.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvale::languageserver::jsonrpc {

class OperationCanceledException : public std::runtime_error {
public:
    explicit OperationCanceledException(const std::string& message = "The operation was canceled.")
        : std::runtime_error(message) {}
};

} // namespace quorvale::languageserver::jsonrpc
