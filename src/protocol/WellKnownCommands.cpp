#include "protocol/WellKnownCommands.h"

#include "protocol/Int32Text.h"

namespace quorvale::languageserver::protocol {

using php::syntax::Span;

Span WellKnownCommands::ArgumentToSpan(const std::optional<std::u16string>& start,
                                       const std::optional<std::u16string>& end) {
    int32_t s = 0, e = 0;
    if (start && end && ParseInt32Text(*start, s) == Int32TextResult::Ok &&
        ParseInt32Text(*end, e) == Int32TextResult::Ok && e >= s)
        return Span(s, static_cast<int32_t>(static_cast<int64_t>(e) - s));
    return Span::Invalid();
}

bool WellKnownCommands::UnpackFormatCode(const std::optional<std::vector<std::optional<std::u16string>>>& arguments,
                                         std::optional<std::u16string>& code, Span& span) {
    if (!arguments || arguments->empty()) {
        code.reset();
        span = Span::Invalid();
        return false;
    }
    code = (*arguments)[0];
    span = arguments->size() >= 3 ? ArgumentToSpan((*arguments)[1], (*arguments)[2]) : Span::Invalid();
    return code.has_value();
}

} // namespace quorvale::languageserver::protocol
