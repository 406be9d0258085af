// Ids of messages and cancellations count as numeric only when they are JSON
// numbers written as plain integers within 64 bits.
#pragma once

#include "support/RawJson.h"

#include <cstdint>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

/// An optional minus sign and digits only, within the signed 64-bit range.
bool TryParseInt64Text(std::string_view text, int64_t& value) noexcept;

/// True with the value when `raw` is a JSON number of that form.
bool TryGetIntegralNumber(const RawJson& raw, int64_t& value) noexcept;

} // namespace quorvale::languageserver::jsonrpc
