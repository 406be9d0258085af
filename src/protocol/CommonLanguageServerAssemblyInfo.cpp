/*
 * Parses the build text once, on the first call, and returns the cached UTC time afterwards.
 */
#include "protocol/CommonLanguageServerAssemblyInfo.h"

#include <time.h>

namespace quorvale::languageserver {

std::time_t CommonLanguageServerAssemblyInfo::BuildTime() {
    static const std::time_t time = [] {
        std::tm parts{};
        if (!::strptime(BuildTimeText, "%a, %d %b %Y %H:%M:%S GMT", &parts))
            return std::time_t{0};
        // The text is in GMT, so timegm is needed; mktime would shift the result by the local
        // zone.
        return ::timegm(&parts);
    }();
    return time;
}

} // namespace quorvale::languageserver
