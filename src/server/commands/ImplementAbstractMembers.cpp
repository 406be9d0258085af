/*
 * Turns a diagnostic about unimplemented abstract methods into a command, and the command into
 * edits that add the stubs. CreateCommand stores the error together with the unit, uri and class
 * name as the one remembered offer and hands the editor just the name. InvokeObj loads that offer,
 * checks that the name and the parsed unit still match, collects the method names and lets
 * ImplementMethodOverrides build an edit for each stub. The offer is cleared just before the edits
 * are sent, so it serves one successful run.
 */
#include "server/commands/ImplementAbstractMembers.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsExtensions.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "refactoring/codeactions/ImplementMethodOverride.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "server/commands/RememberedOffer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/nodes/TableInterfaces.h"

#include <unordered_set>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
namespace errs = controlflow::analysis::errors;
using refactoring::codeactions::ImplementMethodOverrideAction;

namespace {

// Yields the key for comparing method names, which PHP treats without regard to case; the stub
// itself is built from the original spelling.
std::u16string LowerName(std::u16string_view name) {
    std::u16string lowered(name);
    for (char16_t& c : lowered)
        c = text::ToLowerSimple(c);
    return lowered;
}

} // namespace

std::u16string ImplementAbstractMembers::WithLineBreaks(std::u16string text, std::u16string_view newLine) {
    // Nothing to convert when the target is already "\r\n".
    if (newLine == u"\r\n")
        return text;
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the pair counts as a line break here; a lone "\r" or "\n" is copied as it is. With
        // "\n" as target, "a\r\nb\nc" becomes "a\nb\nc".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            result.append(newLine);
            // Steps over the "\n" of the pair, which would otherwise be copied as well.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::optional<lsp::protocol::Command> ImplementAbstractMembers::CreateCommand(std::shared_ptr<PhpSourceUnit> unit,
                                                                             std::u16string_view uri,
                                                                             const CommonError& error) {
    const auto* data = error.DataAs<errs::UnimplementedAbstractMethodsError>();
    if (!data || !data->Class)
        return std::nullopt;
    std::u16string typeName = data->Class->QualifiedName().ToString();
    // Replaces whatever offer was stored before, so only the command created last can pass the
    // checks in InvokeObj. The name is copied into the offer here and moved into the arguments
    // afterwards; the two steps cannot be swapped.
    offer_.Store(std::make_shared<const Offer>(Offer{error, std::move(unit), std::u16string(uri), typeName}));
    return lsp::protocol::Command(std::u16string(lsp::utils::Resources::GetString(u"ImplementAbstracts")),
                                  std::u16string(Name),
                                  std::vector<std::optional<std::u16string>>{std::move(typeName)});
}

std::vector<lsp::protocol::TextEdit> ImplementAbstractMembers::ImplementMethodOverrides(
    const std::shared_ptr<const nodes::tables::ITables>& tables, const nodes::ITypeNode& type,
    const std::vector<syntax::Name>& methods, bool withDocBlock, std::u16string_view indentation,
    std::u16string_view newLine, const lsp::projection::ITextProjection& mapping) {
    std::vector<lsp::protocol::TextEdit> edits;
    std::unordered_set<std::u16string> seen;
    for (const syntax::Name& method : methods) {
        // Two interfaces may both ask for "area" and "Area"; the first one wins. The name is
        // recorded before the stub is resolved, so a name that yields no stub is not tried a
        // second time.
        if (!seen.insert(LowerName(method.View())).second)
            continue;
        const std::shared_ptr<ImplementMethodOverrideAction> action =
            ImplementMethodOverrideAction::ResolveMethodOverrideAction(tables, type, method, withDocBlock,
                                                                       indentation);
        if (!action)
            continue;
        const refactoring::codeactions::TextReplacement replacement = action->Apply(nullptr, 0);
        // The replacement's span refers to the parsed text; the mapping turns it into a range of
        // the document the editor shows.
        const lsp::protocol::Range range = lsp::utils::ProtocolSpanUtils::ToProtocol(
            lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(mapping, replacement.Span, false));
        // Edits keep the order of `methods`. Inserts at one position are applied by the editor in
        // array order, so the stubs appear in that order too.
        edits.emplace_back(range, WithLineBreaks(replacement.Text.value_or(u""), newLine));
    }
    return edits;
}

CommandHandler::AnyValue ImplementAbstractMembers::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    // This one reference is used to the end: a newer offer stored from the pool meanwhile neither
    // changes nor frees the record in use.
    std::shared_ptr<const Offer> offer = offer_.Load();
    if (!offer)
        throw InvalidOperationException("Unexpected; no error to fix.");
    const std::optional<std::u16string>* typeName = ArgumentAt(arguments, 0);
    // Refuses both an absent argument and one that is present but null.
    if (!typeName || !*typeName)
        throw ArgumentException("arguments", text::Utf16ToUtf8(Name) + " expects the name of a type.");

    // Another type (an older offer's, or another document's), or a text
    // parsed anew since the offer: the remembered class is not the one the
    // editor means, and its offsets belong to another text.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(offer->Uri);
    // Parses pending changes first. If that produces a new unit, the identity test below fails and
    // the old offsets are not applied.
    if (document)
        document->ParseDirty(u"ImplementAbstractMembers");
    const auto* data = offer->Error.DataAs<errs::UnimplementedAbstractMethodsError>();
    const nodes::ITypeNode* typeNode = data && data->Class ? data->Class->AsTypeNode() : nullptr;
    const auto* declared = dynamic_cast<const nodes::TypeNode*>(typeNode);
    // The document is tested for null before its unit is read. A class that is no source
    // declaration passes this test and fails with the exception further down, so it is not
    // reported as a wrong order of calls.
    if (**typeName != offer->TypeName || !document || document->CurrentUnit() != offer->Unit ||
        (declared && declared->Declaration().ContainingSourceUnit() != offer->Unit.get())) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    WorkspaceProject* project = document->Project();
    if (!declared || !offer->Unit->HasTree() || !project)
        throw InvalidOperationException("Unexpected; node does not have AST.");

    auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    const std::u16string indentation =
        formatter::settings::FormatSettingsExtensions::GetIndentationString(formatSettings.get(), 1);
    // Without a configured line break the stubs keep their own "\r\n".
    const std::u16string newLine(
        formatter::settings::FormatSettingExtensions2::NewLineString(formatSettings.get()).value_or(u"\r\n"));
    std::shared_ptr<const lsp::utils::PHPDocSnippetSettings> snippets = server.Options().DocBlockSnippets;
    // Doc blocks are on by default; only a function snippet setting that exists and is disabled
    // turns them off.
    const bool withDocBlock = !snippets || !snippets->Function || snippets->Function->Enabled;

    std::vector<syntax::Name> methods;
    // Just the method's own name is kept, without the type that declares it, because the stub is
    // looked up from the class being completed. Null entries are skipped.
    for (const auto& method : data->Methods)
        if (method)
            methods.emplace_back(method->QualifiedName().Name().View());
    std::shared_ptr<const lsp::projection::ITextProjection> projection = offer->Unit->Projection();
    const lsp::projection::ITextProjection& mapping =
        projection ? *projection : static_cast<const lsp::projection::ITextProjection&>(*offer->Unit);
    std::vector<lsp::protocol::TextEdit> edits =
        ImplementMethodOverrides(project->Tables(), *declared, methods, withDocBlock, indentation, newLine, mapping);

    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = u"Implement methods";
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        offer->Uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(std::move(edits)));
    // Clears the slot only if it still holds the offer that was just used; an offer stored in the
    // meantime survives. Running the same command again then finds an empty slot and fails with
    // "no error to fix".
    offer_.Update([&](const std::shared_ptr<const Offer>& current) {
        return current == offer ? std::shared_ptr<const Offer>() : current;
    });
    protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    return {};
}

} // namespace quorvale::php::languageserver
