#include "protocol/Int32Text.h"

namespace quorvale::languageserver::protocol {
namespace {

bool IsSpace(char16_t c) noexcept {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0;
}

} // namespace

Int32TextResult ParseInt32Text(std::u16string_view text, int32_t& value) noexcept {
    std::size_t i = 0, end = text.size();
    while (i < end && IsSpace(text[i]))
        ++i;
    while (end > i && IsSpace(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i >= end)
        return Int32TextResult::NotANumber;
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < end; ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return Int32TextResult::NotANumber;
        if (!overflow) {
            magnitude = magnitude * 10 + (c - u'0');
            if (magnitude > 2147483648LL)
                overflow = true;
        }
    }
    if (overflow || (!negative && magnitude > 2147483647LL))
        return Int32TextResult::Overflow;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return Int32TextResult::Ok;
}

} // namespace quorvale::languageserver::protocol
