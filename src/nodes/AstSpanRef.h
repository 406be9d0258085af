// Where a declaration of a parsed file is: the file, and the span's position
// in it (mapped back to the document the PHP was projected from).
#pragma once

#include "text/SharedString.h"
#include "text/Span.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::nodes {

/// Answers what it was asked when it is made, so it keeps no pointer into
/// the unit and may outlive it; a span of length -1 stands for no span.
class AstSpanRef final : public INodeSpan {
public:
    AstSpanRef(const syntax::SourceUnit& unit, syntax::Span span);

    syntax::Span Span() const noexcept { return span_; }
    text::SharedString FileName() const override { return fileName_; }
    /// The line and column of the span's start; (0, 0) when it has none.
    syntax::ShortPosition Position() const override { return position_; }
    /// The start in the physical file; `Position` when the unit maps nothing
    /// or the start does not map.
    syntax::ShortPosition PositionInFile() const override { return positionInFile_; }
    /// The all-zero range without a span or when a projected span does not map.
    PositionRange RangeInFile() const override { return rangeInFile_; }
    bool IsPseudoCode() const override { return false; }

private:
    text::SharedString fileName_;
    syntax::Span span_;
    syntax::ShortPosition position_;
    syntax::ShortPosition positionInFile_;
    PositionRange rangeInFile_;
};

} // namespace quorvale::php::nodes
