// The one place where line positions of the text take the protocol's form,
// and back: the model and the features speak `text::LinePosition` and
// `text::LineRange`; handlers answer `protocol::Position` and
// `protocol::Range`. Both count UTF-16 code units, so a conversion copies the
// numbers. The offset conversions clamp as `SpanUtils` does.
#pragma once

#include "nodes/projection/SpanUtils.h"
#include "protocol/Position.h"
#include "protocol/Range.h"
#include "text/ILineBreaks.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::languageserver::utils {

class ProtocolSpanUtils {
public:
    ProtocolSpanUtils() = delete;

    static constexpr protocol::Position ToProtocol(text::LinePosition position) noexcept {
        return protocol::Position(position.Line, position.Character);
    }
    static constexpr protocol::Range ToProtocol(const text::LineRange& range) noexcept {
        return protocol::Range(ToProtocol(range.Start), ToProtocol(range.End));
    }
    static constexpr text::LinePosition ToLinePosition(protocol::Position position) noexcept {
        return text::LinePosition(position.Line, position.Character);
    }
    static constexpr text::LineRange ToLineRange(const protocol::Range& range) noexcept {
        return text::LineRange(ToLinePosition(range.Start), ToLinePosition(range.End));
    }

    static int32_t GetPos(protocol::Position position, const php::syntax::ILineBreaks& lines) {
        return SpanUtils::GetPos(position.Line, position.Character, lines);
    }
    static protocol::Position ToPosition(int32_t offset, const php::syntax::ILineBreaks& lines) {
        return ToProtocol(SpanUtils::ToLinePosition(offset, lines));
    }
    static protocol::Range ToRange(php::syntax::Span span, const php::syntax::ILineBreaks& lines) {
        return ToProtocol(SpanUtils::ToLineRange(span, lines));
    }
    static php::syntax::Span ToSpan(const protocol::Range& range, const php::syntax::ILineBreaks& lines) {
        return SpanUtils::ToSpan(ToLineRange(range), lines);
    }
};

} // namespace quorvale::languageserver::utils
