// Arbitrary bytes inflate to some text or fail with a format error, and a span
// read alone agrees with the whole text: the same characters when the text
// holds the span, the data-length failure when it does not.
#include "text/CompressedString.h"
#include "text/Exceptions.h"

#include <cstdint>
#include <cstdlib>

using quorvale::FormatException;
using quorvale::InvalidOperationException;
using quorvale::php::syntax::Span;
using quorvale::text::compression::CompressedString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    // The first four bytes pick the span; the rest is the DEFLATE data.
    int32_t start = (data[0] << 8 | data[1]) * (data[0] & 1 ? 64 : 1);
    int32_t length = data[2] << 8 | data[3];
    std::span<const uint8_t> bytes(data + 4, size - 4);

    std::u16string whole;
    try {
        whole = CompressedString::Decompress(bytes);
    } catch (const FormatException&) {
        return 0;
    }
    bool fits = static_cast<std::size_t>(start) + static_cast<std::size_t>(length) <= whole.size();
    try {
        std::u16string part = CompressedString::Decompress(bytes, Span(start, length));
        if (!fits && length != 0)
            std::abort();
        if (part != whole.substr(fits ? start : 0, fits ? length : 0))
            std::abort();
    } catch (const InvalidOperationException&) {
        if (fits)
            std::abort();
    }
    return 0;
}
