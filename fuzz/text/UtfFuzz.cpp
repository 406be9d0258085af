// Any bytes decode without failing, and whatever they decode to survives a
// round trip through UTF-8 unchanged.
#include "text/Utf.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string decoded = quorvale::text::Utf8ToUtf16(bytes);
    std::string encoded = quorvale::text::Utf16ToUtf8(decoded);
    if (!quorvale::text::IsValidUtf8(encoded))
        std::abort();
    if (quorvale::text::Utf8ToUtf16(encoded) != decoded)
        std::abort();
    if (quorvale::text::IsValidUtf8(bytes) && encoded != bytes)
        std::abort();
    return 0;
}
