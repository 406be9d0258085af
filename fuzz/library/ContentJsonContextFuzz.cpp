// Any text given to the book reader either reads or fails with JsonException: never a crash,
// never another exception. The first byte chooses strict or lenient options.
#include "library/manual/model/ContentJsonContext.h"
#include "library/manual/model/JsonException.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace quorvale::php::manual::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const ContentJsonContext lenient(JsonReadOptions{true, true});
    const ContentJsonContext& context = (data[0] & 1) ? lenient : ContentJsonContext::Default();
    try {
        context.Read(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const JsonException&) {
    }
    return 0;
}
