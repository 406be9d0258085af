// A value that crosses the pipe as JSON: none (null), a text or an integer,
// which covers every argument and result of the engine's operations.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorvale::languageserver::ipc {

using PipeValue = std::variant<std::monostate, std::u16string, int32_t>;

} // namespace quorvale::languageserver::ipc
