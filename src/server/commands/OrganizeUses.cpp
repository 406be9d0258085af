/*
 * Offers commands that sort use statements, remove unused ones or do both, and carries out the one
 * chosen. Create puts the action, the offset and the document's address into the command, and
 * remembers the unit and address in offer_. InvokeObj goes on only if the document, once its
 * pending edits are parsed, still has that very unit, because the offset is valid for no other
 * text. It then lets a SortUsesCodeAction compute a replacement, fits its indentation, maps its
 * span to the source document and sends a single edit.
 */
#include "server/commands/OrganizeUses.h"

#include "jsonrpc/MessageType.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/UseStatements.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/commands/RememberedOffer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/FormatSettingsExtension.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <charconv>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
using refactoring::codeactions::SortUsesCodeAction;
using refactoring::codeactions::TextReplacement;

namespace {

// These names travel to the client as the first argument and come back to InvokeObj, which
// compares against them to choose the flags.
constexpr std::u16string_view SortAndRemove = u"SortAndRemoveUnusedUses";
constexpr std::u16string_view RemoveUnused = u"RemoveUnusedUses";
constexpr std::u16string_view SortOnly = u"SortUses";

/// The blanks that open the line holding `position`.
std::u16string LeadingWhitespace(std::u16string_view text, int32_t position) {
    // The position is clamped to the text, so a negative one counts as 0 and one past the end as
    // the end. For the text "  use A;" and position 4 the result is the two blanks at the start.
    std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 0)), text.size());
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    std::size_t end = start;
    while (end < text.size() && text::IsBlank(text[end]))
        ++end;
    return std::u16string(text.substr(start, end - start));
}

std::u16string TrimStart(std::u16string text) {
    std::size_t first = 0;
    while (first < text.size() &&
           (text[first] == u' ' || text[first] == u'\t' || text[first] == u'\r' || text[first] == u'\n'))
        ++first;
    return text.substr(first);
}

} // namespace

std::vector<lsp::protocol::Command> OrganizeUses::Create(std::shared_ptr<PhpSourceUnit> unit, std::u16string_view uri,
                                                         bool removeAndSort, bool remove, bool sort, int32_t offset) {
    std::vector<lsp::protocol::Command> commands;
    // Command arguments are strings, so the offset is sent as decimal digits and parsed back in
    // InvokeObj.
    const std::u16string position = text::Utf8ToUtf16(std::to_string(offset));
    auto add = [&](std::u16string title, std::u16string_view action) {
        commands.emplace_back(
            std::move(title), std::u16string(Name),
            std::vector<std::optional<std::u16string>>{std::u16string(action), position, std::u16string(uri)});
    };
    if (removeAndSort)
        add(u"Remove Unused Uses and Sort", SortAndRemove);
    if (remove)
        add(u"Remove Unused Uses", RemoveUnused);
    if (sort)
        add(std::u16string(lsp::utils::Resources::GetString(u"SortUses")), SortOnly);
    // The offer holds no offset or action, as those come back with the command. It serves only to
    // check that the command still fits the document.
    if (!commands.empty())
        offer_.Store(std::make_shared<const Offer>(Offer{std::move(unit), std::u16string(uri)}));
    return commands;
}

CommandHandler::AnyValue OrganizeUses::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    std::shared_ptr<const Offer> offer = offer_.Load();
    if (!offer)
        return {};
    const std::optional<std::u16string>* action = ArgumentAt(arguments, 0);
    const std::optional<std::u16string>* offsetText = ArgumentAt(arguments, 1);
    const std::optional<std::u16string>* uri = ArgumentAt(arguments, 2);
    const std::string expects = text::Utf16ToUtf8(Name) + " expects an action name, an offset and a document.";
    if (!action || !*action || !offsetText || !*offsetText || !uri || !*uri)
        throw ArgumentException("arguments", expects);
    const std::string digits = text::Utf16ToUtf8(**offsetText);
    int32_t offset = 0;
    if (digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), offset).ptr != digits.data() + digits.size())
        throw ArgumentException("arguments", expects);

    // A command from an older list, or for another document, would edit a
    // text at an offset that was never computed for it.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(**uri);
    // Without this, edits not parsed yet would go unnoticed, and the comparison of units below
    // would accept an outdated offset.
    if (document)
        document->ParseDirty(u"OrganizeUses");
    std::shared_ptr<PhpSourceUnit> unit = document ? document->CurrentUnit() : nullptr;
    if (!unit || unit != offer->Unit || !text::EqualsIgnoreCase(**uri, offer->Uri)) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    // The offer is spent whatever happens from here.
    offer_.Update([&](const std::shared_ptr<const Offer>& current) {
        return current == offer ? std::shared_ptr<const Offer>() : current;
    });

    std::shared_ptr<text::snapshot::ITextSnap> snapshot = unit->TextSnapshot();
    std::u16string text;
    // The tree is needed for finding unused uses, the snapshot for the tokens and the plain text
    // for the indentation, so all must be there before work starts.
    if (!unit->HasTree() || !snapshot || document->HasParseErrors() || !unit->TryGetSnapshot(text)) {
        server.MessageWriter().SendShowMessage(u"Cannot apply the code action if source contains syntax errors.",
                                               lsp::jsonrpc::MessageType::Info);
        return {};
    }
    codesense::parser::TokensBuffer tokens(snapshot, document->LanguageFeatures());
    const std::u16string& name = **action;
    auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    // The last two arguments follow from the action: true and true for sorting with removal, false
    // and true for removal only, true and false for sorting only.
    int32_t flags = lsp::utils::FormatSettingsExtension::ResolveSortUsesFlags(
        server.Options().SortUsesCaseSensitive, formatSettings.get(), name != RemoveUnused, name != SortOnly);
    using Flags = refactoring::codeactions::UseSortFlags;
    // With none of these flags the action would have neither an order nor a removal to apply, so
    // alphabetical order is the fallback.
    if ((flags & (Flags::Alphabetic | Flags::ByLength | Flags::RemoveUnused)) == 0)
        flags |= Flags::Alphabetic;
    std::shared_ptr<SortUsesCodeAction> sorter;
    syntax::Span unusedSpan = syntax::Span::Invalid();
    // If no removal action can be had for these flags, a plain sorter with the same flags takes
    // its place, so sorter is set on both paths.
    if (!refactoring::RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(unit->Ast(), flags, sorter, unusedSpan))
        sorter = std::make_shared<SortUsesCodeAction>(flags);
    TextReplacement replacement = sorter->Apply(&tokens, offset);
    const bool noText = !replacement.Text || replacement.Text->empty();
    // Empty text alone is not a failure: over a span with some length it is a deletion, as when
    // every use goes. Only empty text over an empty span changes nothing.
    if (replacement.IsInvalid() || replacement.Span.Length() < 0 || (noText && replacement.Span.Length() == 0)) {
        server.MessageWriter().SendShowMessage(u"Nothing to sort.", lsp::jsonrpc::MessageType::Info);
        return {};
    }
    std::u16string newText;
    // The blanks before the span stay in the document, so leading whitespace in the new text would
    // indent its first line twice. The later lines keep the indentation they were given.
    if (!noText)
        newText = TrimStart(refactoring::codeactions::CodeActionsHelper::AdjustIndent(
            *replacement.Text, LeadingWhitespace(text, replacement.Span.Start())));

    std::shared_ptr<const lsp::projection::ITextProjection> projection = unit->Projection();
    // The unit itself serves as the mapping when it has no separate projection.
    const lsp::projection::ITextProjection& mapping =
        projection ? *projection : static_cast<const lsp::projection::ITextProjection&>(*unit);
    const text::LineRange range =
        lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(mapping, replacement.Span, true);
    // A default range means there is no place in the source document to edit, so nothing is sent,
    // though the offer is already spent.
    if (range == text::LineRange())
        return {};
    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = sorter->Title();
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        offer->Uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(std::vector<lsp::protocol::TextEdit>{
                        lsp::protocol::TextEdit(lsp::utils::ProtocolSpanUtils::ToProtocol(range), newText)}));
    protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    return {};
}

} // namespace quorvale::php::languageserver
