// When this build of the server was made, for the start-up line.
#pragma once

#include <ctime>

namespace quorvale::languageserver {

struct CommonLanguageServerAssemblyInfo {
    static constexpr const char* BuildTimeText = "Thu, 29 Jan 2026 14:48:32 GMT";
    /// The build time (UTC), read once.
    static std::time_t BuildTime();
};

} // namespace quorvale::languageserver
