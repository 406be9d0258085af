// A text seen through a projection: the source document, the PHP text made
// from it, and the pieces copied from one to the other.
#pragma once

#include "nodes/projection/ProjectionArtifact.h"
#include "text/ILineBreaks.h"

#include <memory>
#include <vector>

namespace quorvale::languageserver::projection {

using ProjectionMappingList = std::vector<ProjectionArtifact>;

class ITextProjection {
public:
    virtual ~ITextProjection() = default;
    /// The source document's text (a snapshot, or only its line table).
    virtual std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const = 0;
    /// The projected PHP text.
    virtual std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const = 0;
    /// The artifacts in source order; null when source and content are the same text.
    virtual std::shared_ptr<const ProjectionMappingList> ProjectionMapping() const = 0;
};

} // namespace quorvale::languageserver::projection
