// A request as it travels: every argument already JSON (UTF-8 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::languageserver::ipc {

struct SerializedPipeRequest {
    int32_t CallId = 0;
    /// UTF-8.
    std::string MethodName;
    /// One UTF-8 JSON text per argument.
    std::vector<std::string> Parameters;
    /// Full type names of the type arguments; both engine operations have none.
    std::vector<std::string> GenericArguments;
};

} // namespace quorvale::languageserver::ipc
