// Any text, cut into ranges anywhere: the tokens tile every range without a
// gap or an overlap, never read past it, and an empty token only ever appears
// at a range end (so a caller's loop always advances).
#include "blade/SimpleHtmlScaner.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using quorvale::php::blade::SimpleHtmlScaner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the range length; the rest is the text (one byte a character).
    size_t step = data[0] % 16 + 1;
    std::u16string text(data + 1, data + size);
    const auto length = static_cast<int32_t>(text.size());
    SimpleHtmlScaner scanner;
    for (int32_t start = 0; start < length; start += static_cast<int32_t>(step)) {
        int32_t end = std::min(length, start + static_cast<int32_t>(step));
        scanner.Reset(text, start, end, 7);
        int32_t expected = start;
        while (scanner.Peek() != -1) {
            auto token = scanner.ParseHtml(true);
            if (token.Span.Start() != expected + 7 || token.Span.Length() <= 0)
                std::abort();
            expected = token.Span.End() - 7;
            if (expected > end)
                std::abort();
        }
        if (expected != end)
            std::abort();
    }
    return 0;
}
