// The writing options of the channel's own payloads (error objects,
// telemetry, log and show messages, registrations): nulls left out, no
// converters. These payloads hold only texts, numbers and raw values, so
// they read the same under the protocol catalogues' writing instances.
#pragma once

#include "support/JsonSerializer.h"

namespace quorvale::languageserver::jsonrpc {

struct EnvelopeOptions : GeneratedSerializerOptions {
    static constexpr Omit DefaultOmit = Omit::WhenNull;
};

} // namespace quorvale::languageserver::jsonrpc
