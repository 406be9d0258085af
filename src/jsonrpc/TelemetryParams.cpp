/*
 * Builds the telemetry payload for a failure, converting its type name and message from UTF-8 to
 * UTF-16.
 */
#include "jsonrpc/TelemetryParams.h"

#include "support/JsonSerializer.h"
#include "text/Utf.h"

#include <typeinfo>

namespace quorvale::languageserver::jsonrpc {
namespace {

// "a::b::Name<x::y>" -> "Name".
std::string ShortTypeName(const std::type_info& type) {
    std::string name = JsonTypeName(type);
    std::size_t end = name.find('<');
    if (end == std::string::npos)
        end = name.size();
    // Searching back from the '<' ignores any "::" inside template arguments: in
    // "a::b::Name<x::y>" end is 10, the match is at 4, and start becomes 6.
    std::size_t start = name.rfind("::", end);
    start = start == std::string::npos ? 0 : start + 2;
    return name.substr(start, end - start);
}

} // namespace

std::u16string TelemetryParams::TypeName(const std::type_info& type) {
    return text::Utf8ToUtf16(ShortTypeName(type));
}

TelemetryParams TelemetryParams::Exception(const std::exception& exception, std::optional<std::u16string> data) {
    TelemetryParams params;
    params.EventName = u"exception";
    // std::exception is polymorphic, so typeid gives the thrown object's own type even through
    // this base reference.
    params.ExceptionName = TypeName(typeid(exception));
    params.Message = text::Utf8ToUtf16(exception.what());
    params.Data = std::move(data);
    return params;
}

} // namespace quorvale::languageserver::jsonrpc
