// Any text parses without crashing or throwing, a successful parse measures an
// extent inside the text, and the recorded-call factory agrees with the
// extent factory on whether the text begins with a type.
#include "phpdoc/ConsumeTypeNameHelper.h"
#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/TypeNameParserMethods.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;

// Counts calls, so every operation of the interface is exercised.
class CountingFactory final : public DefaultTypeNameFactory<int, int> {
public:
    int Type(int, Span, std::u16string_view, TypeNameArray<int> args) const override {
        int n = 1;
        for (int a : args)
            n += a;
        return n;
    }
    int Union(int, int l, int r) const override { return l + r + 1; }
    int Intersection(int, int l, int r) const override { return l + r + 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes as UTF-16 code units (pairs), and also each byte as one unit, so that
    // ASCII-heavy inputs reach the grammar quickly.
    std::u16string wide;
    for (size_t i = 0; i < size; ++i)
        wide.push_back(static_cast<char16_t>(data[i]));
    std::u16string pairs;
    for (size_t i = 0; i + 1 < size; i += 2)
        pairs.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    for (const std::u16string* text : {&wide, &pairs}) {
        Span extent;
        const bool measured =
            TypeNameParserMethods<Span, int32_t>::Parse(*text, &ConsumeTypeNameHelper::Instance(), 0, extent);
        if (measured && (extent.Start() < 0 || extent.End() > static_cast<int32_t>(text->size())))
            std::abort();
        CountingFactory counting;
        int count = 0;
        const bool counted = TypeNameParserMethods<int, int>::Parse(*text, &counting, 0, count);
        if (counted != measured)
            std::abort();
    }
    return 0;
}
