// The PHP projection of a Blade template with the artifacts that tie each
// copied piece back to the template.
#pragma once

#include "nodes/projection/TextProjection.h"
#include "text/ITextSnap.h"

#include <memory>

namespace quorvale::languageserver::utils {

class BladeProjectionUtils {
public:
    BladeProjectionUtils() = delete;

    /// Kind code of every artifact of a Blade projection.
    static constexpr int32_t BladeArtifactKind = 4;

    /// The template as source, its PHP projection as content (a new snapshot
    /// of no document, with the template's version), and one artifact per
    /// piece of PHP copied from the template. A missing snapshot fails naming
    /// "snapshot".
    static std::shared_ptr<projection::TextProjection>
    CreateBladeProjection(std::shared_ptr<text::snapshot::ITextSnap> snapshot);
};

} // namespace quorvale::languageserver::utils
