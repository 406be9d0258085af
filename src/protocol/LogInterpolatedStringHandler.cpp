#include "protocol/LogInterpolatedStringHandler.h"

#include "text/Utf.h"

namespace quorvale::languageserver::helpers {

void LogInterpolatedStringHandler::AppendFormatted(int64_t value) {
    text_ += text::AsciiToUtf16(std::to_string(value));
}

} // namespace quorvale::languageserver::helpers
