#include "protocol/custom/PhpArtifact.h"

#include "support/JsonSerializer.h"
#include "text/ILineBreaks.h"

#include <algorithm>

namespace quorvale::php::languageserver::protocol::custom {

namespace rpc = ::quorvale::languageserver::jsonrpc;
using ::quorvale::languageserver::protocol::Position;

namespace {

// The line and character of `offset`. An offset past the text lies on the
// last line, as if that line went on; a negative one is the start.
Position ToPosition(int32_t offset, const syntax::ILineBreaks& text) {
    if (offset <= 0)
        return {};
    int32_t line = 0;
    if (!text.TryGetLineAtPosition(offset, line))
        line = text.Count();
    int32_t lineStart = line == 0 ? 0 : text.EndOfLineBreak(line - 1);
    return {line, offset - lineStart};
}

// A span of negative length gives the all-zero range.
PhpArtifact::Range ToRange(syntax::Span span, const syntax::ILineBreaks& text) {
    if (span.Length() < 0)
        return {};
    return {ToPosition(span.Start(), text), ToPosition(span.Start() + span.Length(), text)};
}

} // namespace

PhpArtifact::PhpArtifact(PhpArtifactLanguage language, syntax::Span outerSpan, syntax::Span innerSpan,
                         const syntax::ILineBreaks& text, PhpArtifactLocationKind locationKind)
    : locationKind(locationKind), language_(language), outerSpan_(outerSpan), range_(ToRange(outerSpan, text)),
      innerRange_(ToRange(innerSpan, text)), leftSeparatorLength_(innerSpan.Start() - outerSpan.Start()),
      rightSeparatorLength_((outerSpan.Start() + outerSpan.Length()) - (innerSpan.Start() + innerSpan.Length())) {}

PhpArtifact PhpArtifact::CreateSafe(PhpArtifactLanguage language, int32_t outerStart, int32_t outerEnd,
                                    int32_t innerStart, int32_t innerEnd, const syntax::ILineBreaks& text,
                                    PhpArtifactLocationKind locationKind) {
    syntax::Span inner = syntax::Span::FromBounds(innerStart, std::max(innerEnd, innerStart));
    syntax::Span outer = syntax::Span::FromBounds(std::min(outerStart, inner.Start()), std::max(outerEnd, inner.End()));
    return PhpArtifact(language, outer, inner, text, locationKind);
}

bool PhpArtifactConverter::Read(rpc::JsonReader& reader, PhpArtifact& value) {
    if (reader.TokenType() != rpc::JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to PhpArtifact.");
    std::optional<PhpArtifactLocationKind> kind;
    while (true) {
        if (!reader.Read())
            return false;
        if (reader.TokenType() == rpc::JsonTokenType::EndObject)
            break;
        if (reader.ValueTextEquals("locationKind")) {
            PhpArtifactLocationKind read{};
            if (!reader.Read() || !rpc::JsonSerializer<rpc::GeneratedSerializerOptions>::Read(reader, read))
                return false;
            kind = read;
        } else if (!reader.Skip()) {
            return false;
        }
    }
    value = PhpArtifact();
    if (kind)
        value.locationKind = *kind;
    return true;
}

void PhpArtifactConverter::Write(rpc::JsonWriter& writer, const PhpArtifact& value) {
    auto name = [&writer](std::u16string_view text) { writer.WritePropertyName(text); };
    writer.WriteStartObject();
    name(u"language");
    writer.WriteNumberValue(static_cast<int32_t>(value.language()));
    // The span shows its computed members only, never its two fields.
    syntax::Span span = value.outerSpan();
    name(u"outerSpan");
    writer.WriteStartObject();
    name(u"Start");
    writer.WriteNumberValue(span.Start());
    name(u"End");
    writer.WriteNumberValue(span.End());
    name(u"Length");
    writer.WriteNumberValue(span.Length());
    name(u"IsEmpty");
    writer.WriteBooleanValue(span.IsEmpty());
    name(u"IsValid");
    writer.WriteBooleanValue(span.IsValid());
    writer.WriteEndObject();
    name(u"range");
    rpc::JsonSerializer<rpc::GeneratedSerializerOptions>::Write(writer, value.range());
    name(u"leftSeparatorLength");
    writer.WriteNumberValue(value.leftSeparatorLength());
    name(u"rightSeparatorLength");
    writer.WriteNumberValue(value.rightSeparatorLength());
    name(u"locationKind");
    writer.WriteNumberValue(static_cast<int32_t>(value.locationKind));
    writer.WriteEndObject();
}

} // namespace quorvale::php::languageserver::protocol::custom
