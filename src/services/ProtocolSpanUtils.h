// The one place where line positions of the text take the protocol's form,
// and back: the model and the features speak `text::LinePosition` and
// `text::LineRange`; handlers answer `protocol::Position` and
// `protocol::Range`. Both count UTF-16 code units, so a conversion copies the
// numbers. The offset conversions clamp as `SpanUtils` does.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SpanUtils.h"
#include "protocol/Position.h"
#include "protocol/Range.h"
#include "text/ILineBreaks.h"
#include "text/LineRange.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::php::nodes {
class INode;
class SemanticSourceUnit;
} // namespace quorvale::php::nodes

namespace quorvale::php::syntax {
class QualifiedName;
namespace ast {
class LangElement;
}
} // namespace quorvale::php::syntax

namespace quorvale::php::codesense::parser {
struct TokenInfo;
}

namespace quorvale::languageserver::projection {
class TextMapping;
}

namespace quorvale::languageserver::utils {

/// The parsed unit of an open document as the editor services see it: the
/// unit and the projection that maps its text to the document (the unit
/// itself for a PHP file).
struct SourceUnitView {
    const php::nodes::SemanticSourceUnit* Unit = nullptr;
    const projection::ITextProjection* Projection = nullptr;
};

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

    /// The range of a declaration in its file; the empty range when it has
    /// no span or its start or end line is unknown.
    static protocol::Range ToRange(const php::nodes::INode& node);
    /// None for the empty range.
    static std::optional<protocol::Range> DefaultToNull(const protocol::Range& range) noexcept {
        if (range.IsDefault())
            return std::nullopt;
        return range;
    }
    /// An empty span is on one line wherever it is; an invalid one is not.
    static bool IsSingleLine(php::syntax::Span span, const php::syntax::ILineBreaks& lines);
    /// From the offset to the end of its line (break included), as a range of
    /// the source document. A unit without a mapping fails naming "projection".
    static protocol::Range GetLineRangeInSource(const SourceUnitView& unit, int32_t offset);
    /// The name of a function, method, property hook or named type; the whole
    /// span of any other element; the invalid span without one.
    static php::syntax::Span ElementNameSpan(const php::syntax::ast::LangElement* element);
    /// "<?" alone.
    static bool IsShortOpenTag(const php::codesense::parser::TokenInfo& token) noexcept;
    /// A call of the global function `define` (also through the fallback of
    /// an unqualified name in a namespace), not a member call.
    static bool IsDefineCall(const php::syntax::ast::LangElement* element);
    /// Names and namespace parts equal under `ignoreCase`; whether either is
    /// fully qualified does not count.
    static bool Equals(const php::syntax::QualifiedName& a, const php::syntax::QualifiedName& b, bool ignoreCase);
    /// The open document's unit behind a file's root node: the node must be
    /// a file root whose unit is a semantic unit with its own projection.
    static bool TryGetSourceUnit(const php::nodes::INode* fileNode, SourceUnitView& unit);
    /// The mapping of that unit's text to its document; none without one.
    static std::optional<projection::TextMapping> GetTextMapping(const php::nodes::INode* fileNode);
};

} // namespace quorvale::languageserver::utils
