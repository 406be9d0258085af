/*
 * Writes the label details as a JSON object, omitting empty texts. Names attached by With replace
 * the plain description and are joined in a fixed stack buffer, so no combined string is
 * allocated.
 */
#include "protocol/CompletionItemLabelDetails.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonWriter.h"

#include <array>

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedTexts;

CompletionItemLabelDetails CompletionItemLabelDetails::With(std::vector<php::syntax::Name> names) const {
    CompletionItemLabelDetails result;
    result.Detail = Detail;
    result.names_ = std::move(names);
    return result;
}

void CompletionItemLabelDetails::Serialize(jsonrpc::JsonWriter& writer) const {
    writer.WriteStartObject();
    if (Detail && !Detail->empty())
        writer.WriteString(JsonEncodedTexts::Detail, *Detail);
    // Names win over Description whenever they are set; even an empty list counts and is written
    // as "[]".
    if (names_)
        SerializeDescription(writer, *names_);
    else if (Description && !Description->empty())
        writer.WriteString(JsonEncodedTexts::Description, *Description);
    writer.WriteEndObject();
}

void CompletionItemLabelDetails::SerializeDescription(jsonrpc::JsonWriter& writer,
                                                      std::span<const php::syntax::Name> names) {
    constexpr std::size_t kCapacity = 128;
    std::array<char16_t, kCapacity> buffer;
    std::size_t n = 0;
    buffer[n++] = u'[';
    bool first = true;
    for (const php::syntax::Name& name : names) {
        std::u16string_view text = name.View();
        // The extra 1 reserves room for the separator, so the copy cannot run past the buffer.
        // After "[" a first name of 126 characters still fits (1 + 126 + 1 = 128), one of 127 does
        // not.
        if (n + text.size() + 1 > kCapacity)
            break;
        if (!first)
            buffer[n++] = u'\\';
        first = false;
        text.copy(buffer.data() + n, text.size());
        n += text.size();
    }
    // That 126-character name leaves n at 127, so no bracket follows; "Foo" and "Bar" give
    // "[Foo\Bar]".
    if (n + 1 < kCapacity)
        buffer[n++] = u']';
    writer.WriteString(JsonEncodedTexts::Description, std::u16string_view(buffer.data(), n));
}

} // namespace quorvale::languageserver::protocol
