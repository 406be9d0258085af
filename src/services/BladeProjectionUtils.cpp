/*
 * Turns a Blade template into a PHP projection with a map back to the template, and tokenizes the
 * markup left between the mapped pieces. Creation reads the source text, transforms it, then
 * recovers the mapping by walking both texts together. Tokenizing takes the source text and
 * mapping from such a projection and hands out tokens lazily: Next drives the scanner inside one
 * gap and calls NextGap when that gap is used up. Positions in the scan are therefore template
 * offsets, not offsets in the generated PHP.
 */
#include "services/BladeProjectionUtils.h"

#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"

#include "blade/BladeBlockParser.h"
#include "blade/BladeBlockProjectionHelper.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvale::languageserver::utils {

using php::blade::BladeBlock;
using php::blade::BladeBlockParser;
using php::blade::BladeBlockProjectionHelper;
using php::blade::BladeBlockType;
using php::syntax::Span;
using projection::ProjectionArtifact;
using projection::ProjectionMappingList;
using text::snapshot::ITextSnap;
using text::snapshot::TextSnap;

namespace {

// Snapshots of another type than TextSnap yield version 0.
int32_t VersionOf(const ITextSnap& snapshot) {
    const auto* plain = dynamic_cast<const TextSnap*>(&snapshot);
    return plain ? plain->Version() : 0;
}

// The bounds test must come first because substr throws when `at` is past the end; `at` equal to
// the size is allowed and matches only an empty part.
bool StartsWithAt(std::u16string_view text, size_t at, std::u16string_view part) {
    return at <= text.size() && text.substr(at, part.size()) == part;
}

// The artifacts are read off the projected text itself, walking it in step
// with the blocks it was made of, so the projection's own rules (prefixes,
// terminators, which "@use" blocks are written) stay in one place.
ProjectionMappingList ReadArtifacts(std::u16string_view source, std::u16string_view content) {
    ProjectionMappingList artifacts;
    BladeBlockParser parser(source);
    size_t at = 0;
    for (const BladeBlock& block : parser.ResolveBlocks()) {
        if (block.Type == BladeBlockType::PHP) {
            constexpr std::u16string_view open = u"<?php\n";
            // A mismatch means the walk has lost step with the projected text, so it stops and
            // keeps only the artifacts read so far.
            if (!StartsWithAt(content, at, open))
                break;
            // `at` now stands on the first character of the copied code. With an empty prefix and
            // suffix and four characters of code at offset 0, the artifact starts at 6, the code
            // ends at 10 and the next block begins at 14, or 15 with a semicolon.
            at += open.size() + block.Prefix.size();
            Span piece = block.ContentSpan;
            artifacts.emplace_back(BladeProjectionUtils::BladeArtifactKind, static_cast<int32_t>(at), piece,
                                   block.Span);
            at += (piece.IsValid() ? static_cast<size_t>(piece.Length()) : 0) + block.Suffix.size();
            at += StartsWithAt(content, at, u";") ? 5 : 4; // ";\n?>\n" or "\n?>\n"
        } else if (block.Type == BladeBlockType::Use && StartsWithAt(content, at, u"<?php use ")) {
            // A synthesised import: its name is normalised, not copied.
            size_t end = content.find(u"; ?>\n", at);
            if (end == std::u16string_view::npos)
                break;
            // No artifact is recorded for an import, but its text must still be stepped over or
            // later offsets would be wrong. A Use block that was not written fails the test above
            // and leaves `at` unchanged.
            at = end + 5;
        }
    }
    return artifacts;
}

} // namespace

std::shared_ptr<projection::TextProjection>
BladeProjectionUtils::CreateBladeProjection(std::shared_ptr<ITextSnap> snapshot) {
    if (!snapshot)
        throw ArgumentNullException("snapshot");
    std::u16string source = TextSnapExtensions::GetText(*snapshot);
    std::u16string content = BladeBlockProjectionHelper::TransformBladeTemplate(source);
    // The mapping has to be read before `content` is moved into its snapshot below.
    auto mapping = std::make_shared<const ProjectionMappingList>(ReadArtifacts(source, content));
    auto contentSnapshot = std::make_shared<TextSnap>(nullptr, std::move(content), VersionOf(*snapshot));
    return std::make_shared<projection::TextProjection>(std::move(mapping), std::move(snapshot),
                                                        std::move(contentSnapshot));
}

BladeProjectionUtils::HtmlTokens
BladeProjectionUtils::TokenizeHtmlInProjection(const projection::ITextProjection* projection) {
    if (!projection)
        throw ArgumentNullException("projection");
    HtmlTokens tokens;
    std::shared_ptr<const ITextSnap> source;
    // Without a source snapshot the sequence is returned already finished, so the first Next gives
    // false.
    if (!projection::TextProjectionExtensions::HasSourceSnapshot(*projection, source)) {
        tokens.done_ = true;
        return tokens;
    }
    tokens.text_ = TextSnapExtensions::GetText(*source);
    tokens.artifacts_ = projection->ProjectionMapping();
    return tokens;
}

// Moves the scanner to the next non-empty stretch between artifacts. With length 30 and artifact
// spans 5-12 and 12-20, the gaps are 0-5 and 20-30; the empty one at 12 is skipped. A missing
// mapping makes the whole text one gap.
bool BladeProjectionUtils::HtmlTokens::NextGap() {
    const int32_t length = static_cast<int32_t>(text_.size());
    const std::size_t count = artifacts_ ? artifacts_->size() : 0;
    while (next_ <= count) {
        // The gap before artifact `next_`, or the tail after the last one.
        const int32_t end = next_ < count ? std::min((*artifacts_)[next_].Span.Start(), length) : length;
        const int32_t start = gapStart_;
        // Taking the maximum keeps the start from moving backwards when spans overlap, and
        // clamping to the length keeps it inside the text.
        gapStart_ = next_ < count ? std::max(start, std::min((*artifacts_)[next_].Span.End(), length)) : length;
        ++next_;
        if (end > start) {
            scanner_.Reset(text_, start, end, 0);
            return true;
        }
    }
    return false;
}

// `token` is meaningful only when the result is true, since it is also overwritten by empty tokens
// that are passed over. Once false is returned, `done_` keeps later calls false.
bool BladeProjectionUtils::HtmlTokens::Next(php::blade::HtmlToken& token) {
    while (!done_) {
        if (!inGap_) {
            if (!NextGap()) {
                done_ = true;
                return false;
            }
            inGap_ = true;
        }
        // An empty token is a pure change of state; at the range end the
        // gap is over.
        const int32_t before = scanner_.Position();
        token = scanner_.ParseHtml(true);
        if (token.Span.Length() > 0)
            return true;
        // Two state changes that read nothing would repeat forever.
        if (scanner_.Position() >= scanner_.RangeEnd() || scanner_.Position() == before)
            inGap_ = false;
    }
    return false;
}

} // namespace quorvale::languageserver::utils
