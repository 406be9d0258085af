/*
 * Runs the formatter over one span of an open document and sends the resulting text edits to the
 * editor. InvokeObj unpacks the arguments, has the document parsed, and takes tree, snapshot and
 * projection from one unit, so that the offsets of all three agree. The changes then become
 * protocol edits, are filtered by the ranges the formatter must leave alone, and go out as one
 * workspace edit. CreateCommand builds the argument list that InvokeObj later unpacks.
 */
#include "server/commands/FormatCodeCommand.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "nodes/ProjectExtension.h"
#include "protocol/WellKnownCommands.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/EditSpanUtils.h"
#include "services/PhpFormatterService.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
namespace settings = formatter::settings;
using lsp::protocol::TextEdit;
using lsp::utils::EditSpanUtils;

// Serves the error log: a missing argument becomes an empty entry, so its position stays visible.
// Three arguments "a", none, "b" give "a,,b"; no argument list at all gives an empty text.
std::u16string JoinArguments(const CommandHandler::Arguments& arguments) {
    std::u16string joined;
    if (!arguments)
        return joined;
    for (std::size_t i = 0; i < arguments->size(); ++i) {
        if (i > 0)
            joined += u',';
        joined += (*arguments)[i].value_or(u"");
    }
    return joined;
}

} // namespace

CommandHandler::AnyValue FormatCodeCommand::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    std::optional<std::u16string> uri;
    // Stays invalid unless the unpacking below sets it.
    syntax::Span span = syntax::Span::Invalid();
    if (!lsp::protocol::WellKnownCommands::UnpackFormatCode(arguments, uri, span)) {
        nodes::ProjectExtension::LogError(&server.RootProject(), u"Invalid command '" + std::u16string(Name) +
                                                                     u"' arguments { " + JoinArguments(arguments) +
                                                                     u" }.");
        return {};
    }
    // The lookup stands outside the try block, so a document that is not open fails towards the
    // caller, while failures further down are only logged.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(*uri);
    if (!document)
        throw InvalidOperationException("Cannot resolve document '" + text::Utf16ToUtf8(*uri) + "', not opened.");
    // Must come before CurrentUnit, which would otherwise hand out the unit of an earlier parse.
    document->ParseDirty(u"FormatCodeCommand");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    try {
        std::shared_ptr<text::snapshot::ITextSnap> snapshot = unit ? unit->TextSnapshot() : nullptr;
        // Thrown inside the try, so a document without a tree ends as a log entry and a null
        // result.
        if (!unit || !unit->HasTree() || !snapshot)
            throw InvalidOperationException("The document '" + text::Utf16ToUtf8(*uri) + "' has no parsed code.");
        auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
        settings::FormatSettingExtensions2::SetSettingValue(*formatSettings,
                                                            settings::KnownSettings::IndentHtmlByPhpBlocks, false);
        // A private buffer over the parsed text: the document's own may
        // already hold a newer one.
        codesense::parser::TokensBuffer tokens(snapshot, document->LanguageFeatures());
        // Borrows the token buffer by address; `tokens` has to outlive the formatter call and the
        // ignored-range lookup.
        lsp::utils::FormattingUnit formatting;
        formatting.Root = unit->Ast();
        formatting.Tokens = &tokens;
        formatting.Snapshot = snapshot;
        formatting.Features = document->LanguageFeatures();
        std::vector<text::snapshot::TextSnapChange> changes = lsp::utils::PhpFormatterService::ProcessFormatting(
            std::move(formatSettings), &formatting, span, snapshot, document->CurrentSnapshotToken());
        // A unit without a projection of its own acts as the projection itself.
        std::shared_ptr<const lsp::projection::ITextProjection> projection = unit->Projection();
        // Both the edits and the ignored ranges are computed on the snapshot that was formatted,
        // so they can be compared.
        std::vector<TextEdit> edits = EditSpanUtils::IgnoreEditsRanges(
            EditSpanUtils::ToTextEdits(changes, snapshot),
            FormattingHandlers::FormatIgnoredRanges(
                tokens, *snapshot,
                projection ? projection.get() : static_cast<const lsp::projection::ITextProjection*>(unit.get())));
        lsp::protocol::ApplyWorkspaceEditParams params;
        params.label = u"Format Code";
        params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
            *uri, std::make_shared<const std::vector<TextEdit>>(std::move(edits)));
        protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    } catch (const std::exception& failure) {
        nodes::ProjectExtension::LogError(&server.RootProject(), text::Utf8ToUtf16(failure.what()));
    }
    return {};
}

lsp::protocol::Command FormatCodeCommand::CreateCommand(std::u16string_view uri, syntax::Span span) {
    // The third argument is the end, not the length: start 10 and length 5 give "10" and "15". The
    // sum is taken in 64 bits, so it cannot overflow.
    std::vector<std::optional<std::u16string>> arguments{
        std::u16string(uri), text::Utf8ToUtf16(std::to_string(span.Start())),
        text::Utf8ToUtf16(std::to_string(static_cast<int64_t>(span.Start()) + span.Length()))};
    return lsp::protocol::Command(u"Format Code", std::u16string(Name), std::move(arguments));
}

} // namespace quorvale::php::languageserver
