// Something that calls the other end once connected.
#pragma once

namespace quorvale::languageserver::ipc {

class IPipeInvoker;

class IPipeInvokerHost {
public:
    virtual ~IPipeInvokerHost() = default;
    /// Null until the connection has been made.
    virtual IPipeInvoker* Invoker() const noexcept = 0;
};

} // namespace quorvale::languageserver::ipc
