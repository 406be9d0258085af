// Any text is a pattern to check: the checker answers, accepting or rejecting
// with an offset inside the pattern, and never fails any other way.
#include "pcre/RegexParseException.h"
#include "pcre/RegexParser.h"
#include "text/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rx = ferntide::library::regularexpressions;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string pattern;
    if (quorvale::text::IsValidUtf8(bytes))
        pattern = quorvale::text::Utf8ToUtf16(bytes);
    else
        for (unsigned char b : bytes)
            pattern.push_back(b);
    try {
        rx::RegexParser::Parse(pattern, rx::RegexOptions::CultureInvariant);
    } catch (const rx::RegexParseException& e) {
        if (e.Offset() && (*e.Offset() < 0 || *e.Offset() > static_cast<int>(pattern.size())))
            std::abort();
    }
    return 0;
}
