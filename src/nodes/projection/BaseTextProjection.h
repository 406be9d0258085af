// The projection of a source text to a content text through artifacts, over
// any kind of snapshot.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "text/Exceptions.h"

#include <memory>

namespace quorvale::languageserver::projection {

template <class TSnapshot>
class BaseTextProjection : public ITextProjection {
public:
    /// All three are required, checked in the order mapping, source, content.
    BaseTextProjection(std::shared_ptr<const ProjectionMappingList> mapping, std::shared_ptr<TSnapshot> source,
                       std::shared_ptr<TSnapshot> content)
        : mapping_(std::move(mapping)), source_(std::move(source)), content_(std::move(content)) {
        if (!mapping_)
            throw ArgumentNullException("mapping");
        if (!source_)
            throw ArgumentNullException("source");
        if (!content_)
            throw ArgumentNullException("content");
    }

    const std::shared_ptr<TSnapshot>& Source() const noexcept { return source_; }
    const std::shared_ptr<TSnapshot>& Content() const noexcept { return content_; }

    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return source_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return content_; }
    std::shared_ptr<const ProjectionMappingList> ProjectionMapping() const override { return mapping_; }

private:
    std::shared_ptr<const ProjectionMappingList> mapping_;
    std::shared_ptr<TSnapshot> source_;
    std::shared_ptr<TSnapshot> content_;
};

} // namespace quorvale::languageserver::projection
