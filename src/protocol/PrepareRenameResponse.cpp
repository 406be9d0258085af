/*
 * Reads and writes the rename answer around a class that cannot exist publicly without a
 * placeholder. Reading fills a plain Arguments struct through its member table, checks it, and
 * only then calls the public constructor. Writing bypasses the table and emits the members by
 * hand, the range through its own Serialize.
 */
#include "protocol/PrepareRenameResponse.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::protocol {

namespace {

// The constructor's parameters as read from JSON.
struct Arguments {
    protocol::Range range;
    std::optional<std::u16string> placeholder;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("range", &Arguments::range),
                          jsonrpc::Member("placeholder", &Arguments::placeholder)};
    }
};

} // namespace

PrepareRenameResponse::PrepareRenameResponse(const protocol::Range& range, std::optional<std::u16string> placeholder)
    : range_(range) {
    if (!placeholder)
        throw ArgumentNullException("placeholder");
    placeholder_ = std::move(*placeholder);
}

bool PrepareRenameResponse::Converter::Read(jsonrpc::JsonReader& reader, PrepareRenameResponse& value) {
    Arguments arguments;
    if (!jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::ReadInstance>::Read(reader, arguments))
        return false;
    // Checked before the constructor is called, which would throw ArgumentNullException; this way
    // bad input becomes a reader failure instead. An empty string counts as a placeholder and
    // passes.
    if (!arguments.placeholder)
        return reader.Fail("Value cannot be null. (Parameter 'placeholder')");
    // Assigned only after both checks, so a failed read leaves the caller's object unchanged.
    value = PrepareRenameResponse(arguments.range, std::move(arguments.placeholder));
    return true;
}

void PrepareRenameResponse::Converter::Write(jsonrpc::JsonWriter& writer, const PrepareRenameResponse& value) {
    writer.WriteStartObject();
    writer.WritePropertyName(jsonrpc::JsonEncodedTexts::Range);
    value.range_.Serialize(writer);
    writer.WriteString("placeholder", value.placeholder_);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
