// Any UTF-8 text given to the NEON reader either reads or fails with
// NeonParseException: never a crash, never another exception, and nesting
// deeper than the reader's limit fails instead of exhausting the stack. A
// text that reads gives a tree whose walk terminates.
#include "project/neon/NeonParser.h"
#include "text/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace quorvale;
using namespace quorvale::neon;

namespace {

// Visits every value once, iteratively: a deep tree must not need a deep stack here either.
std::size_t CountValues(const model::NeonValuePtr& root) {
    std::size_t count = 0;
    std::vector<const model::INeonValue*> pending{root.get()};
    while (!pending.empty()) {
        const model::INeonValue* value = pending.back();
        pending.pop_back();
        if (value == nullptr)
            continue;
        ++count;
        auto push = [&](const std::vector<model::NeonEntry>& entries) {
            for (const auto& [key, item] : entries) {
                pending.push_back(key.get());
                pending.push_back(item.get());
            }
        };
        if (const auto* array = dynamic_cast<const model::INeonArray*>(value)) {
            push(array->Entries());
        } else if (const auto* entity = dynamic_cast<const model::Entity*>(value)) {
            if (entity->Value() == nullptr)
                std::abort();
            pending.push_back(entity->Value().get());
            push(entity->Arguments());
            pending.push_back(entity->Next().get());
        } else if (const auto* literal = dynamic_cast<const model::INeonLiteral*>(value)) {
            literal->ToString();
        } else {
            std::abort(); // a value of no known kind
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!text::IsValidUtf8(bytes))
        return 0;
    std::u16string source = text::Utf8ToUtf16(bytes);
    try {
        model::NeonValuePtr value = parser::NeonParser::Parse(source);
        if (value == nullptr)
            std::abort();
        CountValues(value);
    } catch (const parser::NeonParseException&) {
    }
    return 0;
}
