#include "library/manual/model/VersionPrefix.h"

#include <cstdint>
#include <limits>

namespace quorvale::php::manual::model {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads the digits at `pos`; -1 when there are none. Saturates instead of overflowing.
std::int32_t ReadNumber(std::u16string_view text, size_t& pos) {
    if (pos >= text.size() || !IsDigit(text[pos]))
        return -1;
    std::int64_t value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - u'0');
        if (value > std::numeric_limits<std::int32_t>::max())
            value = std::numeric_limits<std::int32_t>::max();
        ++pos;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

VersionPrefix VersionPrefix::Parse(std::u16string_view text) {
    VersionPrefix prefix;
    if (text.empty() || text[0] == u'*')
        return prefix;
    size_t pos = 0;
    prefix.Major = ReadNumber(text, pos);
    if (prefix.Major < 0)
        return prefix;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        prefix.Minor = ReadNumber(text, pos);
    }
    return prefix;
}

std::int32_t VersionPrefix::CompareTo(std::int32_t major, std::int32_t minor) const {
    if (Major < 0 || major < 0)
        return 0;
    if (Major != major)
        return Major - major;
    if (Minor < 0 || minor < 0)
        return 0;
    return Minor - minor;
}

} // namespace quorvale::php::manual::model
