// The live projection of a template: its snapshot, the projected PHP
// snapshot and the artifacts between them.
#pragma once

#include "nodes/projection/BaseTextProjection.h"
#include "nodes/projection/SimpleTextProjection.h"
#include "text/ITextSnap.h"

#include <memory>

namespace quorvale::languageserver::projection {

class TextProjection final : public BaseTextProjection<text::snapshot::ITextSnap> {
public:
    using BaseTextProjection::BaseTextProjection;

    /// The same mapping over copies of the two line tables.
    std::shared_ptr<SimpleTextProjection> WithoutSnapshots() const;
};

} // namespace quorvale::languageserver::projection
