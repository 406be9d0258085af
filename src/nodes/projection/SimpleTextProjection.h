// A projection that keeps only the line tables of its texts, so that a kept
// source unit does not keep the texts alive.
#pragma once

#include "nodes/projection/BaseTextProjection.h"
#include "text/ILineBreaks.h"

namespace quorvale::languageserver::projection {

class SimpleTextProjection final : public BaseTextProjection<const php::syntax::ILineBreaks> {
public:
    using BaseTextProjection::BaseTextProjection;
};

} // namespace quorvale::languageserver::projection
