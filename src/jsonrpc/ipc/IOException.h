// A failure of input or output on the engine's pipe. It may carry the failure
// that caused it (the one that faulted the pipe).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace quorvale::languageserver::ipc {

class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), inner_(std::move(inner)) {}

    /// The failure that caused this one, or null.
    const std::exception_ptr& InnerException() const noexcept { return inner_; }

private:
    std::exception_ptr inner_;
};

} // namespace quorvale::languageserver::ipc
