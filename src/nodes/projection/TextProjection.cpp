/*
 * Makes a lighter projection that shares the read-only artifact list and takes copies of both line
 * tables, so it holds no reference to the snapshots themselves.
 */
#include "nodes/projection/TextProjection.h"

#include "nodes/projection/TextSnapExtensions.h"

namespace quorvale::languageserver::projection {

std::shared_ptr<SimpleTextProjection> TextProjection::WithoutSnapshots() const {
    return std::make_shared<SimpleTextProjection>(ProjectionMapping(),
                                                  utils::TextSnapExtensions::CopyLineBreaks(*Source()),
                                                  utils::TextSnapExtensions::CopyLineBreaks(*Content()));
}

} // namespace quorvale::languageserver::projection
