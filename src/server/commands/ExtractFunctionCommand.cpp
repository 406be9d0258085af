/*
 * Offers extract refactorings as code actions and later applies the one the user picks.
 * CreateAction remembers the action object under its id and gives the client a command that
 * carries only text: the URI, the selection start and that id. InvokeObj uses the id to find the
 * object again, so both calls must reach the same handler instance. Offers are kept for one source
 * unit at a time, and an action runs only while that unit is still the document's current one. Its
 * replacements are then turned into snippet edits and sent to the client.
 */
#include "server/commands/ExtractFunctionCommand.h"

#include "protocol/CodeActionKind.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "refactoring/codeactions/ICodeActionWithPlaceholder.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/EditSpanUtils.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/snippets/SnippetBuilder.h"
#include "text/Exceptions.h"
#include "text/TextSnapChange.h"
#include "text/Utf.h"

#include <charconv>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
using refactoring::codeactions::IExtractCodeAction;
using refactoring::codeactions::TextReplacement;

lsp::protocol::CodeAction ExtractFunctionCommand::CreateAction(std::shared_ptr<PhpSourceUnit> unit,
                                                               std::u16string_view uri, int32_t selectionStart,
                                                               std::shared_ptr<IExtractCodeAction> action) {
    const std::u16string id = action->Info().Id.value_or(u"");
    {
        // The lock guards unit_ and actions_ as a pair, so InvokeObj cannot see the actions of one
        // unit next to another unit's pointer.
        std::lock_guard guard(lock_);
        // The first offer for a different unit drops all the offers of the previous one. Further
        // offers for the same unit add to the map, and a repeated id replaces its earlier action.
        if (unit_ != unit) {
            unit_ = std::move(unit);
            actions_.clear();
        }
        actions_[id] = action;
    }
    std::vector<std::optional<std::u16string>> arguments{std::u16string(uri),
                                                         text::Utf8ToUtf16(std::to_string(selectionStart)), id};
    lsp::protocol::CodeAction codeAction(lsp::protocol::Command(action->Title(), std::u16string(Name), arguments));
    codeAction.kind = lsp::protocol::CodeActionKind::From(action->Info().Type);
    codeAction.Info = action->Info();
    return codeAction;
}

CommandHandler::AnyValue ExtractFunctionCommand::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    const std::string expects = text::Utf16ToUtf8(Name) + " expects 3 arguments.";
    // All three arguments are dereferenced below, so a null one is refused just like a wrong
    // count.
    if (!arguments || arguments->size() != 3 || !(*arguments)[0] || !(*arguments)[1] || !(*arguments)[2])
        throw InvalidOperationException(expects);
    const std::string start = text::Utf16ToUtf8(*(*arguments)[1]);
    int32_t selectionStart = 0;
    if (start.empty() ||
        std::from_chars(start.data(), start.data() + start.size(), selectionStart).ptr != start.data() + start.size())
        throw InvalidOperationException(expects);
    const std::u16string& uri = *(*arguments)[0];
    std::shared_ptr<IExtractCodeAction> action;
    std::shared_ptr<PhpSourceUnit> offeredFor;
    {
        // The action and its unit are copied under one lock, which is then released before parsing
        // and applying. The copied pointers keep both alive even if CreateAction clears the map
        // meanwhile.
        std::lock_guard guard(lock_);
        auto found = actions_.find(*(*arguments)[2]);
        if (found != actions_.end()) {
            action = found->second;
            offeredFor = unit_;
        }
    }
    // Reached for an id that was not offered, and also for one whose offers were dropped: after an
    // offer for unit A, an offer for unit B empties the map, and A's id is found only if B offered
    // the same one.
    if (!action)
        throw InvalidOperationException("Command is uninitialized.");
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    const std::string unexpected = "File " + text::Utf16ToUtf8(uri) + " is unexpected.";
    if (!document)
        throw InvalidOperationException(unexpected);
    // Has to come before CurrentUnit, so that the identity check below compares against the unit
    // that is current after parsing.
    document->ParseDirty(u"ExtractFunctionCommand");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = unit ? unit->TextSnapshot() : nullptr;
    if (!unit || !unit->HasTree() || !snapshot)
        throw InvalidOperationException(unexpected);
    // The action's spans belong to the text it was offered for; after an
    // edit they would land elsewhere.
    if (unit != offeredFor)
        throw InvalidOperationException("Command is uninitialized.");
    codesense::parser::TokensBuffer tokens(snapshot, document->LanguageFeatures());
    // This reference stays valid because the local action pointer keeps its object alive. The
    // default value is a local copy, since the callback passes its address to the snippet builder.
    const std::u16string& placeholder = action->Placeholder();
    const std::u16string defaultValue = action->DefaultValue();
    std::vector<text::snapshot::TextSnapChange> changes;
    // The callback only collects changes. They are read as soon as Apply returns, so it must have
    // made all its calls by then.
    action->Apply(&tokens, [&](TextReplacement replacement) {
        if (replacement.IsInvalid())
            return;
        // A replacement without text counts as empty text, so its span is still replaced.
        std::u16string text = replacement.Text.value_or(u"");
        std::u16string normalized;
        // CRLF and a lone CR both become LF before the snippet is built: "a\r\nb\rc" turns into
        // "a\nb\nc". Skipping the LF after a CR keeps a CRLF from becoming two line breaks.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r') {
                normalized += u'\n';
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                continue;
            }
            normalized += text[i];
        }
        ::quorvale::text::snippets::SnippetBuilder snippet;
        snippet.Add(normalized);
        snippet.ReplaceWithPlaceholder(placeholder, &defaultValue);
        changes.emplace_back(replacement.Span, snippet.Build());
    });
    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = u"Extract Function";
    // The changes hold offsets, so they are converted with the same snapshot that the tokens were
    // read from.
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(
                 lsp::utils::EditSpanUtils::ToTextEdits(changes, snapshot)));
    protocol::MessageWriterExtensions::SendApplyExtractMethod(server.MessageWriter(), params);
    // The edit goes out as a separate message, so the command's own result is empty.
    return {};
}

} // namespace quorvale::php::languageserver
