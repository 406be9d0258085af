/*
 * Formats a parsed unit and answers the result as edits on a target text. Control runs one way:
 * the arguments are checked, the formatter runs over the unit's tree, its result span is tracked
 * from the unit's snapshot to the target, edits are computed against the target's text, and the
 * rebuilt text is compared by tokens before a change is returned. Offsets belong to the unit's
 * snapshot up to the tracking step and to the target after it.
 */
#include "services/PhpFormatterService.h"

#include "formatter/PhpFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "services/EditSpanUtils.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

namespace quorvale::languageserver::utils {

using php::formatter::helpers::EditHelper;
using php::syntax::Span;

// The base is initialized before the members, so `detail` is converted for what() before it is
// moved from.
TokensDoNotMatchException::TokensDoNotMatchException(std::u16string userMessage, std::u16string detail)
    : std::runtime_error(text::Utf16ToUtf8(detail)), userMessage_(std::move(userMessage)), detail_(std::move(detail)) {}

std::vector<text::snapshot::TextSnapChange> PhpFormatterService::ProcessFormatting(
    std::shared_ptr<php::formatter::settings::IFormatSettings> settings, const FormattingUnit* unit, Span span,
    const std::shared_ptr<text::snapshot::ITextSnap>& target, std::stop_token cancel) {
    if (!settings)
        throw ArgumentNullException("settings");
    if (!unit || !unit->Root || !unit->Snapshot)
        throw ArgumentNullException("unit");
    if (!target)
        throw ArgumentNullException("target");
    if (unit->HasSyntaxErrors)
        throw InvalidOperationException("Cannot format code with syntax errors.");

    span = EditSpanUtils::SanitizeSpan(span, *unit->Snapshot);
    php::formatter::FormatResult result =
        php::formatter::PhpFormatter::FormatSelection(unit->Root, unit->Tokens, std::move(settings), span, cancel);

    std::u16string targetText = TextSnapExtensions::GetText(*target);
    Span region;
    // An invalid result span stands for the whole document: with text it replaces the entire
    // target, without text there is nothing to change.
    if (!result.Span.IsValid()) {
        if (result.Text.empty())
            return {};
        region = Span(0, static_cast<int32_t>(targetText.size()));
    } else {
        region = projection::TrackingExtensions::TrackSpan(result.Span, unit->Snapshot, target);
        if (region.Length() < 0)
            return {};
        region = EditSpanUtils::SanitizeSpan(region, *target);
    }

    std::u16string_view old =
        std::u16string_view(targetText)
            .substr(static_cast<std::size_t>(region.Start()), static_cast<std::size_t>(region.Length()));
    std::vector<php::formatter::helpers::TextEdit> edits =
        EditHelper::EnumerateEditsOrThrow(result.Text, old, EditHelper::PhpFlags);

    // The edit check compares characters; the result must also lex to the
    // same significant tokens, read as a whole document.
    std::u16string formatted;
    formatted.reserve(targetText.size() + result.Text.size() / 8);
    int32_t copied = 0;
    std::vector<text::snapshot::TextSnapChange> changes;
    changes.reserve(edits.size());
    for (const auto& edit : edits) {
        // Edits count from the start of `old`, so they are shifted to the whole text: with a
        // region starting at 100, an edit at 5 to 7 becomes 105 to 107.
        Span moved = EditSpanUtils::OffsetSpan(edit.Span, region.Start());
        if (moved.Length() < 0)
            continue;
        // Copies the untouched text since the previous edit. This needs edits in ascending order
        // without overlap, as `copied` must not pass the next start.
        formatted.append(targetText, static_cast<std::size_t>(copied),
                         static_cast<std::size_t>(moved.Start() - copied));
        formatted.append(edit.NewText);
        copied = moved.End();
        changes.emplace_back(moved, std::u16string(edit.NewText));
    }
    if (changes.empty())
        return changes;
    formatted.append(targetText, static_cast<std::size_t>(copied), std::u16string::npos);
    if (auto mismatch = EditHelper::VerifyTokens(targetText, formatted, unit->Features)) {
        // Built only to borrow its wording; it is not thrown itself.
        EditHelper::ContentsDoNotMatchException refusal(*mismatch);
        throw TokensDoNotMatchException(refusal.ToUserMessage(), refusal.Message());
    }
    return changes;
}

} // namespace quorvale::languageserver::utils
