// Feeds arbitrary bytes to the JSON reader, the table-driven codec with the
// lenient converters, raw values and document URIs: nothing may crash, hang
// or throw, and whatever is read must be writable again.
#include "protocol/CommonRpcContext.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"
#include "support/ClientUri.h"
#include "support/JsonReader.h"
#include "text/Utf.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quorvale::languageserver;
using namespace quorvale::languageserver::jsonrpc;

namespace {

// Brings the different member shapes together in one object: optional text, lists, protocol
// structures, a map with text keys, an untyped value and raw JSON. One input can so reach several
// converters.
struct Payload {
    std::optional<std::u16string> Text;
    std::optional<std::vector<protocol::TextEdit>> Edits;
    std::optional<protocol::Command> Command;
    std::optional<protocol::MarkupContent> Markup;
    std::optional<protocol::OptionalVersionedTextDocumentIdentifier> Document;
    std::optional<protocol::Location> Location;
    std::map<std::u16string, int32_t> Counts;
    AnyValue Any;
    RawJson Raw;
    static constexpr auto JsonMembers() {
        return std::tuple{Member("text", &Payload::Text),
                          Member("edits", &Payload::Edits),
                          Member("command", &Payload::Command),
                          Member("markup", &Payload::Markup),
                          Member("document", &Payload::Document),
                          Member("location", &Payload::Location),
                          Member("counts", &Payload::Counts),
                          Member("any", &Payload::Any),
                          Member("raw", &Payload::Raw, Omit::WhenDefault)};
    }
};

// Both number conversions are tried on every token, strings and brackets included, so they have to
// report failure for a wrong token and not throw. The values are dropped, as only the reader's
// behaviour counts here.
void Drain(std::string_view json, JsonReaderOptions options) {
    JsonReader reader(json, options);
    std::u16string text;
    int32_t i32;
    double d;
    while (reader.Read()) {
        if (reader.TokenType() == JsonTokenType::String || reader.TokenType() == JsonTokenType::PropertyName)
            reader.GetString(text);
        (void)reader.TryGetInt32(i32, true);
        (void)reader.TryGetDouble(d, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view json(reinterpret_cast<const char*>(data), size);
    // The same bytes are walked twice, under the default options and under a second set, since the
    // options can send the reader down different paths.
    Drain(json, {});
    Drain(json, {true, true, 64});

    using Reading = JsonSerializer<CommonRpcContext::ReadInstance>;
    using Writing = JsonSerializer<CommonRpcContext::WriteInstance>;
    if (auto payload = Reading::Deserialize<Payload>(json))
        (void)Writing::Serialize(*payload); // everything read can be written
    if (auto position = Reading::Deserialize<protocol::Position>(json))
        (void)Writing::Serialize(*position);
    // Here the writer gets the raw value directly, without the serializer around it.
    if (auto raw = RawJson::Parse(json)) {
        std::string out;
        JsonWriter writer(out);
        raw->WriteTo(writer);
    }

    // No UTF-8 check comes first, so the conversion must cope with arbitrary bytes. The URI is
    // then written out, parsed again and hashed, which sends the reader's own output back through
    // it.
    textdocument::ClientUri uri(quorvale::text::Utf8ToUtf16(json));
    std::u16string path;
    (void)uri.TryGetLocalPath(path);
    (void)textdocument::ClientUri(uri.ToUriString()).Hash();
    return 0;
}
