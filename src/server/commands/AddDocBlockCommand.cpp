/*
 * Answers an editor command by inserting generated doc comments above the undocumented
 * declarations that a text range touches. The range travels as text: Create writes it into the
 * command's arguments and ArgumentToSpan reads it back when InvokeObj runs. InvokeObj filters the
 * syntax tree's elements against that range, turns each remaining one into the line it starts on,
 * and has PHPDocSnippet build a block for that line. The insertions are gathered first and sent to
 * the client as one workspace edit.
 */
#include "server/commands/AddDocBlockCommand.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/commands/RememberedOffer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/PHPDocSnippet.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expression.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <charconv>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
namespace ast = syntax::ast;

namespace {

// The whole text has to be consumed: "40" gives 40, while "40:7", "4x" or a leading blank stops
// the parse early and gives none. The text is converted to UTF-8 first because from_chars reads
// char.
std::optional<int32_t> Decimal(std::u16string_view text) {
    const std::string digits = text::Utf16ToUtf8(text);
    int32_t value = 0;
    if (digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), value).ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

/// The element already carries a doc comment (a property through its list).
bool HasDocComment(const ast::LangElement* element) {
    if (syntax::PHPDocBlockHelper::GetPHPDoc(element))
        return true;
    // In `public $a, $b;` the comment stands before the whole list, so it can hang on the
    // containing element and not on the single property or constant. Without this second look a
    // documented list would get another block.
    if (ast::NodeCast<ast::FieldDecl>(element) || ast::NodeCast<ast::ClassConstantDecl>(element))
        return syntax::PHPDocBlockHelper::GetPHPDoc(element->ContainingElement()) != nullptr;
    return false;
}

} // namespace

lsp::protocol::Command AddDocBlockCommand::Create(std::u16string_view uri, syntax::Span span) {
    // The end is exclusive and is summed in 64 bits, so a start near the int32_t limit cannot
    // overflow. A span that starts at 12 with length 28 is written as "12:40".
    const std::u16string range = text::Utf8ToUtf16(std::to_string(span.Start()) + ":" +
                                                   std::to_string(static_cast<int64_t>(span.Start()) + span.Length()));
    return lsp::protocol::Command(u"Add missing /** ...", std::u16string(Name),
                                  std::vector<std::optional<std::u16string>>{std::u16string(uri), range});
}

syntax::Span AddDocBlockCommand::ArgumentToSpan(std::u16string_view text) {
    const std::size_t colon = text.find(u':');
    // Only a missing colon throws. A bad number gives the invalid span, for which InvokeObj skips
    // its search and sends an edit without insertions.
    if (colon == std::u16string_view::npos)
        throw ArgumentException("arguments", "The range of 'quorvale:adddocblock' is start:end.");
    const std::optional<int32_t> start = Decimal(text.substr(0, colon));
    const std::optional<int32_t> end = Decimal(text.substr(colon + 1));
    // "40:12" is refused here, as it would mean a negative length; "12:12" passes as an empty
    // span.
    if (!start || !end || *end < *start)
        return syntax::Span::Invalid();
    return syntax::Span::FromBounds(*start, *end);
}

CommandHandler::AnyValue AddDocBlockCommand::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    if (!arguments || arguments->size() != 2 || !(*arguments)[0] || !(*arguments)[1])
        throw InvalidOperationException(text::Utf16ToUtf8(Name) + " expects 2 arguments.");
    const std::u16string& uri = *(*arguments)[0];
    const syntax::Span span = ArgumentToSpan(*(*arguments)[1]);
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    if (!document)
        throw InvalidOperationException("File " + text::Utf16ToUtf8(uri) + " is unexpected.");
    document->ParseDirty(u"AddDocBlockCommand");
    // The tree and the source text come from the same unit, fetched after ParseDirty, because
    // element offsets from the tree are used below as indexes into the text.
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    std::u16string source;
    if (!unit || !unit->HasTree() || !unit->TryGetSnapshot(source))
        throw InvalidOperationException("Document '" + text::Utf16ToUtf8(uri) + "' couldn't be parsed.");
    const bool snippet = server.HasClientFeature(u"workspace/applySnippet");
    auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    // Used inside the block and again after it, so one insertion does not mix line endings. CRLF
    // applies when the format settings give no line break.
    const std::u16string newLine(
        formatter::settings::FormatSettingExtensions2::NewLineString(formatSettings.get()).value_or(u"\r\n"));
    // Held until the method returns, because options keeps only a raw pointer to these settings.
    std::shared_ptr<const lsp::utils::PHPDocSnippetSettings> settings = server.Options().DocBlockSnippets;
    lsp::utils::PHPDocSnippet::BlockOptions options;
    options.Settings = settings.get();
    options.FullyQualified = server.Options().AutoImportDocBlock == 2;

    std::vector<lsp::protocol::TextEdit> edits;
    std::vector<int32_t> documentedLines;
    if (span.IsValid()) {
        for (ast::LangElement* element : syntax::query::QueryExtensions::ElementsIntersectingSpan(unit->Ast(), span)) {
            // Global statements and expressions are passed over even where IsHandledElement
            // accepts them.
            if (!lsp::utils::PHPDocSnippet::IsHandledElement(element) || ast::NodeCast<ast::GlobalStmt>(element) ||
                dynamic_cast<const ast::Expression*>(element) || HasDocComment(element))
                continue;
            const syntax::Span own = element->Span();
            // Both tests are half-open. For the range 12:40, a declaration at 40 to 60 is skipped,
            // since 40 is not below the end. An empty range such as 20:20 can never satisfy the
            // first test, so the second is what finds a declaration at 10 to 50 around it.
            const bool startsInside = span.Start() <= own.Start() && own.Start() < span.End();
            const bool containsStart = own.Start() <= span.Start() && span.Start() < own.End();
            if (!startsInside && !containsStart)
                continue;
            if (const auto* type = ast::NodeCast<ast::TypeDecl>(element)) {
                // A range deep inside a class body should document the member there, not the
                // class. This test counts touching ends as a hit: a heading at 10 to 25 still
                // matches the range 25:25.
                const syntax::Span heading = type->HeadingSpan();
                if (heading.End() < span.Start() || span.End() < heading.Start())
                    continue;
            }
            if (own.Start() < 0)
                throw ArgumentException("start", "A declaration without a place.");
            // The offset is capped at the text's length, then moved back to just after the
            // previous line break, which may be CR or LF. The block is inserted there, not at the
            // declaration itself, which may be indented.
            std::size_t lineStart = static_cast<std::size_t>(std::min<int32_t>(own.Start(), source.size()));
            while (lineStart > 0 && source[lineStart - 1] != u'\n' && source[lineStart - 1] != u'\r')
                --lineStart;
            std::size_t lineEnd = lineStart;
            while (lineEnd < source.size() && source[lineEnd] != u'\n' && source[lineEnd] != u'\r')
                ++lineEnd;
            // The resolver is given the line and not the element, so it looks the declaration up
            // again from the top-level statements. An element whose line resolves to nothing is
            // skipped.
            lsp::utils::PHPDocDeclarationResolver resolver(static_cast<int32_t>(lineStart),
                                                           static_cast<int32_t>(lineEnd - lineStart));
            if (!resolver.Resolve(unit->Ast()->Statements()) || !resolver.Found())
                continue;
            // Two elements of one line (a property and its list) get one block.
            if (std::find(documentedLines.begin(), documentedLines.end(), static_cast<int32_t>(lineStart)) !=
                documentedLines.end())
                continue;
            // The line's leading blanks are passed on as the block's indentation. The insertion
            // goes in front of them, so the declaration keeps its own.
            std::size_t indentEnd = lineStart;
            while (indentEnd < lineEnd && text::IsBlank(source[indentEnd]))
                ++indentEnd;
            std::optional<std::u16string> block = lsp::utils::PHPDocSnippet::BuildBlock(
                resolver, options, snippet, newLine, source.substr(lineStart, indentEnd - lineStart));
            if (!block || block->empty())
                continue;
            documentedLines.push_back(static_cast<int32_t>(lineStart));
            // An empty range makes this a pure insertion. Each position refers to the unedited
            // text, so earlier insertions need no offset correction.
            const lsp::protocol::Position at = RememberedOffer::SourcePosition(*unit, static_cast<int32_t>(lineStart));
            edits.emplace_back(lsp::protocol::Range(at, at), *block + newLine);
        }
    }
    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = u"Add missing /** ...";
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(std::move(edits)));
    if (snippet)
        protocol::MessageWriterExtensions::SendApplySnippet(server.MessageWriter(), params);
    else
        protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    return {};
}

} // namespace quorvale::php::languageserver
