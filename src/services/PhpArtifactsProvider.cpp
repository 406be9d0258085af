/*
 * Lists the embedded code blocks of a document and tells for each where in the surrounding HTML it
 * stands. The blocks come from a projection's mapping if there is one, else from pairs of open and
 * close tags in the token buffer. Each pair goes through Add, which works out the outer and inner
 * spans. After that, one pass over the HTML between the blocks sets their location kinds, so it
 * needs the complete list in text order.
 */
#include "services/PhpArtifactsProvider.h"

#include "blade/SimpleHtmlScaner.h"
#include "text/Unicode.h"

#include <algorithm>
#include <optional>

namespace quorvale::languageserver::utils {

using php::blade::HtmlScanState;
using php::blade::HtmlTokenCategory;
using php::languageserver::protocol::custom::PhpArtifactLanguage;
using php::languageserver::protocol::custom::PhpArtifactLocationKind;
using php::syntax::Span;
using php::syntax::Tokens;

namespace {

// Reads `text` unchecked, so the span must lie inside it; Add tests the span ends before it calls
// this.
int32_t LengthWithoutTrailingWhitespace(std::u16string_view text, Span span) {
    int32_t length = span.Length();
    while (length > 0) {
        char16_t c = text[static_cast<std::size_t>(span.Start() + length - 1)];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\f' && c != u'\v')
            break;
        --length;
    }
    return length;
}

} // namespace

bool PhpArtifactsProvider::Add(std::vector<PhpArtifact>& artifacts, PhpArtifactLanguage language, Span opening,
                               Span closing, std::u16string_view text, const php::syntax::ILineBreaks& lines) {
    auto size = static_cast<int32_t>(text.size());
    // A pair that does not fit the text is refused and nothing is appended. GetPhpArtifacts
    // ignores the result, so such a block is simply left out.
    if (opening.Length() < 0 || closing.Length() < 0 || opening.End() > size || closing.End() > size)
        return false;
    // Tag tokens may carry the whitespace after them. For "<?php\necho 1;\n?>\n" with tags at
    // [0,6) and [14,17), the trimmed lengths are 5 and 2, so inner is [5,14) and outer is [0,16).
    int32_t o = LengthWithoutTrailingWhitespace(text, opening);
    int32_t c = closing.Length() > 0 ? LengthWithoutTrailingWhitespace(text, closing) : 0;
    int32_t innerStart = opening.Start() + o;
    // The maximum keeps the span from turning negative when the closing tag starts before the
    // trimmed opening ends; inner is then empty.
    Span inner = Span::FromBounds(innerStart, std::max(innerStart, closing.Start()));
    Span outer = Span::FromBounds(std::min(opening.Start(), inner.Start()), std::max(inner.End(), closing.Start() + c));
    // The location is only a default here; ResolveLocation fills it in once the list is complete.
    artifacts.emplace_back(language, outer, inner, lines, PhpArtifactLocationKind{});
    return true;
}

void PhpArtifactsProvider::ResolveLocation(std::vector<PhpArtifact>& artifacts, std::u16string_view text) {
    if (artifacts.empty())
        return;
    // A lone block at the very start has no HTML before it, so no scan is needed.
    if (artifacts.size() == 1 && artifacts[0].outerSpan().Start() == 0) {
        artifacts[0].locationKind = PhpArtifactLocationKind::HTML;
        return;
    }
    php::blade::SimpleHtmlScaner html;
    // `kind`, `tag` and `opening` live outside the loop because a tag can begin in one gap and end
    // in a later one, with a block among its attributes.
    PhpArtifactLocationKind kind = PhpArtifactLocationKind::HTML;
    std::u16string_view tag;
    bool opening = false;
    int32_t previousEnd = 0;
    for (PhpArtifact& artifact : artifacts) {
        // `previousEnd` never moves back, so overlapping or adjacent blocks leave no gap and keep
        // the state reached so far.
        int32_t start = std::max(previousEnd, artifact.outerSpan().Start());
        if (start > previousEnd) {
            // The scanner's state goes on from the last gap: a tag that a PHP
            // block interrupts stays open.
            html.Reset(text, previousEnd, start, 0);
            // Guards against an endless loop: one step that changes neither position nor state is
            // tolerated, a second in a row ends the gap.
            int32_t idle = 0;
            while (html.Position() < html.RangeEnd()) {
                int32_t position = html.Position();
                HtmlScanState before = html.State();
                php::blade::HtmlToken token = html.ParseHtml(false);
                switch (token.Category) {
                case HtmlTokenCategory::TagName:
                    tag = text.substr(static_cast<std::size_t>(token.Span.Start()),
                                      static_cast<std::size_t>(token.Span.Length()));
                    // Holds from the tag name to the closing bracket, so a block in between is
                    // reported as standing among attributes.
                    kind = PhpArtifactLocationKind::HtmlAttribute;
                    break;
                case HtmlTokenCategory::TagOpen:
                    opening = true;
                    break;
                case HtmlTokenCategory::EndTagOpen:
                    opening = false;
                    break;
                case HtmlTokenCategory::TagClose:
                    // Only an opening tag leads into style or script content. After "<style>" the
                    // kind is Style, and the bracket of "</style>" sets it back to HTML because
                    // `opening` is false by then.
                    if (opening && ::quorvale::text::EqualsIgnoreAsciiCase(tag, u"style"))
                        kind = PhpArtifactLocationKind::Style;
                    else if (opening && ::quorvale::text::EqualsIgnoreAsciiCase(tag, u"script"))
                        kind = PhpArtifactLocationKind::Script;
                    else
                        kind = PhpArtifactLocationKind::HTML;
                    break;
                default:
                    break;
                }
                if (html.Position() == position && html.State() == before) {
                    if (++idle > 1)
                        break;
                } else {
                    idle = 0;
                }
            }
        }
        // A comment shows in the scanner's state and not in `kind`, so it is worked out per block
        // and `kind` stays HTML for the text after the comment.
        PhpArtifactLocationKind at = kind;
        if (at == PhpArtifactLocationKind::HTML && html.State() == HtmlScanState::Comment)
            at = PhpArtifactLocationKind::HTMLComment;
        artifact.locationKind = at;
        previousEnd = std::max(previousEnd, artifact.outerSpan().End());
    }
}

std::vector<PhpArtifactsProvider::PhpArtifact>
PhpArtifactsProvider::GetPhpArtifacts(std::u16string_view text, const php::syntax::ILineBreaks& lines,
                                      const projection::ITextProjection* projection,
                                      php::codesense::parser::TokensBuffer* tokens) {
    std::vector<PhpArtifact> artifacts;
    // An existing mapping wins even when it is empty; the tokens are then not looked at. With
    // neither source the list is empty.
    if (projection && projection->ProjectionMapping()) {
        // The piece's kind is cast directly, so the numeric values of both enumerations must
        // agree.
        for (const projection::ProjectionArtifact& piece : *projection->ProjectionMapping())
            Add(artifacts, static_cast<PhpArtifactLanguage>(piece.Kind), piece.OpeningSpan(), piece.ClosingSpan(), text,
                lines);
    } else if (tokens) {
        std::optional<Span> open;
        for (const auto& token : tokens->AllTokens()) {
            if (token.Token == Tokens::T_OPEN_TAG || token.Token == Tokens::T_OPEN_TAG_WITH_ECHO) {
                // A further open tag before the close is ignored, so the block keeps its first
                // start. A close tag with nothing open is skipped too.
                if (!open)
                    open = token.Span;
            } else if (token.Token == Tokens::T_CLOSE_TAG && open) {
                Add(artifacts, PhpArtifactLanguage::PHP, *open, token.Span, text, lines);
                open.reset();
            }
        }
        // A block left open runs to the end of the text through an empty closing span there:
        // "<?php echo 1;" with the tag at [0,6) gives inner [5,13) and outer [0,13).
        if (open)
            Add(artifacts, PhpArtifactLanguage::PHP, *open, Span(static_cast<int32_t>(text.size()), 0), text, lines);
    }
    ResolveLocation(artifacts, text);
    return artifacts;
}

} // namespace quorvale::languageserver::utils
