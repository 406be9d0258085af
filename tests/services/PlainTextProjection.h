// Test helper: a plain PHP text as its own projection, so offsets of the
// parsed text are positions of the document.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "text/ILineBreaks.h"

#include <memory>

namespace quorvale::languageserver::testing {

class PlainTextProjection final : public projection::ITextProjection {
public:
    explicit PlainTextProjection(std::shared_ptr<const php::syntax::ILineBreaks> lines) : lines_(std::move(lines)) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return lines_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return lines_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return nullptr; }

private:
    std::shared_ptr<const php::syntax::ILineBreaks> lines_;
};

} // namespace quorvale::languageserver::testing
