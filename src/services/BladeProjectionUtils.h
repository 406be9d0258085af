// The PHP projection of a Blade template with the artifacts that tie each
// copied piece back to the template.
#pragma once

#include "blade/SimpleHtmlScaner.h"
#include "nodes/projection/TextProjection.h"
#include "text/ITextSnap.h"

#include <cstddef>
#include <memory>
#include <string>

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

    /// The HTML tokens of a template's markup, read one at a time: the source
    /// text is scanned in the gaps between the artifacts' outer spans by one
    /// scanner, so a tag that a PHP piece interrupts stays open. Spans are
    /// offsets of the source text. One thread at a time.
    class HtmlTokens {
    public:
        /// The next token; false after the last one.
        bool Next(php::blade::HtmlToken& token);
        /// The source text scanned (empty without a source snapshot).
        const std::u16string& Text() const noexcept { return text_; }

    private:
        friend class BladeProjectionUtils;
        HtmlTokens() = default;
        /// Positions the scanner on the next non-empty gap; false when none is left.
        bool NextGap();

        std::u16string text_;
        std::shared_ptr<const projection::ProjectionMappingList> artifacts_;
        php::blade::SimpleHtmlScaner scanner_;
        /// The artifact after the current gap (its index), the gap's end.
        std::size_t next_ = 0;
        int32_t gapStart_ = 0;
        bool inGap_ = false;
        bool done_ = false;
    };

    /// The markup tokens of the projection, lazily; none when it has no
    /// source snapshot. A missing projection fails naming "projection".
    static HtmlTokens TokenizeHtmlInProjection(const projection::ITextProjection* projection);
};

} // namespace quorvale::languageserver::utils
