/*
 * Merges ranges and writes them as text or JSON, leaving the form of each end to Position.
 * Positions are ordered by line first, then by character.
 */
#include "protocol/Range.h"

#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {
namespace {

bool Before(Position a, Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

} // namespace

Range Range::Combine(const Range& a, const Range& b) noexcept {
    // Without these two checks a default range would pull the start to 0:0. Otherwise the earlier
    // start and the later end win: 2:5-2:9 with 1:8-2:3 gives 1:8-2:9.
    if (a.IsDefault())
        return b;
    if (b.IsDefault())
        return a;
    return Range(Before(b.Start, a.Start) ? b.Start : a.Start, Before(a.End, b.End) ? b.End : a.End);
}

std::u16string Range::ToString() const {
    return u"[" + Start.ToString() + u", " + End.ToString() + u"]";
}

void Range::Serialize(jsonrpc::JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WritePropertyName("start");
    Start.Serialize(writer);
    writer.WritePropertyName("end");
    End.Serialize(writer);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
