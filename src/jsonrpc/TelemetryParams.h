// The payload of "telemetry/event": the server reports its own failures with it.
// It is written only, never read.
#pragma once

#include "support/JsonMember.h"

#include <exception>
#include <optional>
#include <string>
#include <typeinfo>

namespace quorvale::languageserver::jsonrpc {

struct TelemetryParams {
    std::optional<std::u16string> EventName;
    std::optional<std::u16string> ExceptionName;
    std::optional<std::u16string> Message;
    std::optional<std::u16string> StackTrace;
    std::optional<std::u16string> Data;

    /// The "exception" event of a failure: its type's short name and message.
    /// C++ failures carry no stack trace, so "stack" is left out.
    static TelemetryParams Exception(const std::exception& exception, std::optional<std::u16string> data);
    /// The short name of a type, without namespaces or template arguments.
    static std::u16string TypeName(const std::type_info& type);

    static constexpr auto JsonMembers() {
        return std::tuple{Member("event", &TelemetryParams::EventName),
                          Member("exception", &TelemetryParams::ExceptionName),
                          Member("message", &TelemetryParams::Message), Member("stack", &TelemetryParams::StackTrace),
                          Member("data", &TelemetryParams::Data)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
