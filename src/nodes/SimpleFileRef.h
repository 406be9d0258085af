// A bare position in a file, for declarations that point at a line of a
// file without a parsed unit behind them.
#pragma once

#include "text/SharedString.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::nodes {

class SimpleFileRef final : public INodeSpan {
public:
    SimpleFileRef(text::SharedString fileName, syntax::ShortPosition position)
        : fileName_(std::move(fileName)), position_(position) {}

    text::SharedString FileName() const override { return fileName_; }
    syntax::ShortPosition Position() const override { return position_; }
    syntax::ShortPosition PositionInFile() const override { return position_; }
    /// An empty range at the position; the invalid range for line -1.
    PositionRange RangeInFile() const override {
        return position_.Line == -1 ? PositionRange::Invalid()
                                    : PositionRange(position_.Line, position_.Column, position_.Line, position_.Column);
    }
    bool IsPseudoCode() const override { return false; }

private:
    text::SharedString fileName_;
    syntax::ShortPosition position_;
};

} // namespace quorvale::php::nodes
