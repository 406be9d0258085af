// The doc block sent when "/**" is typed on a line of its own: the text
// with that line emptied is parsed on the side (the open document is never
// changed) and the declaration below gets its block.
#include "nodes/projection/TextSnapExtensions.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/PHPDocSnippet.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
using lsp::protocol::Position;
using lsp::protocol::Range;
using lsp::protocol::TextEdit;

// Every early return means no block is sent: OnTypeChange then does nothing. Offsets from
// `snapshot` and from the emptied copy differ after the typed line, while line numbers agree, so
// only `line` is carried from one text to the other.
std::optional<TextEdit> PhpLanguageServer::TryCreateDocBlockSnippet(WorkspaceProject& project,
                                                                    PhpTextDocument& document,
                                                                    const text::snapshot::ITextSnap& snapshot,
                                                                    int32_t offset) {
    // Templates keep their PHP in a projection; blocks are written for PHP
    // documents.
    if (document.Projection())
        return std::nullopt;
    const int32_t line = syntax::TextUtils::GetLineFromPosition(snapshot, offset);
    const syntax::Span lineSpan = syntax::TextUtils::GetLineSpan(snapshot, line);
    const std::u16string text = lsp::utils::TextSnapExtensions::GetText(snapshot);
    // Checked before the substr calls below, which need a span that lies inside the text.
    if (lineSpan.End() > static_cast<int32_t>(text.size()))
        return std::nullopt;
    const std::u16string_view typed =
        quorvale::text::TrimWhiteSpace(std::u16string_view(text).substr(lineSpan.Start(), lineSpan.Length()));
    if (typed != u"/**" && typed != u"/** */")
        return std::nullopt;

    // The typed line becomes an empty one, so the lines below keep their numbers.
    std::u16string emptied = text.substr(0, static_cast<std::size_t>(lineSpan.Start())) + u"\n" +
                             text.substr(static_cast<std::size_t>(lineSpan.End()));
    auto temporary = std::make_shared<PhpTextDocument>(&project, document.Uri(), std::move(emptied),
                                                       document.LanguageFeatures(), VersionStamp::Now(-1));
    std::shared_ptr<text::snapshot::ITextSnap> content = temporary->ContentSnap();
    auto unit = std::make_shared<PhpSourceUnit>(*temporary, content);
    std::vector<php::controlflow::analysis::errors::CommonError> errors;
    // The collected errors are dropped here, so problems in the half-typed text are not published
    // from this parse.
    if (!unit->ParseUnit(true, errors) || !unit->Ast())
        return std::nullopt;
    // Count() is compared with zero-based line numbers, as the index of the last line.
    if (line + 1 > content->Count())
        return std::nullopt;
    const syntax::Span next = syntax::TextUtils::GetLineSpan(*content, line + 1);
    lsp::utils::PHPDocDeclarationResolver resolver(next.Start(), next.Length());
    if (!resolver.Resolve(unit->Ast()->Statements()))
        return std::nullopt;

    // Spans from the resolver belong to the emptied copy, so they must be cut from its text and
    // not from `text`.
    const std::u16string contentText = lsp::utils::TextSnapExtensions::GetText(*content);
    const int32_t anchor = lsp::utils::PHPDocSnippet::BlockAnchor(*resolver.Found());
    const syntax::Span anchorLine =
        syntax::TextUtils::GetLineSpan(*content, syntax::TextUtils::GetLineFromPosition(*content, anchor));
    std::size_t indentEnd = static_cast<std::size_t>(anchorLine.Start());
    // The block takes the leading blanks of the anchor's line: "    public function f()" gives
    // four spaces.
    while (indentEnd < contentText.size() && text::IsBlank(contentText[indentEnd]))
        ++indentEnd;
    const std::u16string indentation =
        contentText.substr(static_cast<std::size_t>(anchorLine.Start()), indentEnd - anchorLine.Start());

    // This local shared pointer keeps the settings alive while `options` holds only a raw pointer
    // to them.
    const std::shared_ptr<const lsp::utils::PHPDocSnippetSettings> settings = options_.DocBlockSnippets;
    lsp::utils::PHPDocSnippet::BlockOptions options;
    options.Project = &project;
    options.Settings = settings.get();
    options.FullyQualified = options_.AutoImportDocBlock == 2;
    const std::u16string uri = document.Uri().ToString();
    // Captures locals by reference, so it must not be called after this method returns. A span
    // outside the copy's text gives no summary.
    options.CodeSummary = [this, &uri, &contentText](syntax::Span declaration) -> std::optional<std::u16string> {
        if (!declaration.IsValid() || declaration.End() > static_cast<int32_t>(contentText.size()))
            return std::nullopt;
        std::optional<std::u16string> summary;
        if (!TryGetCodeSummary(uri, std::u16string_view(contentText).substr(declaration.Start(), declaration.Length()),
                               summary))
            return std::nullopt;
        return summary;
    };
    std::optional<std::u16string> block =
        lsp::utils::PHPDocSnippet::BuildBlock(resolver, options, true, u"\r\n", indentation);
    if (!block)
        return std::nullopt;
    // The edit replaces the typed line with its break; the last line has none.
    TextEdit edit;
    const bool last = line >= snapshot.Count();
    edit.Range = Range(Position(line, 0), last ? Position(line, lineSpan.Length()) : Position(line + 1, 0));
    edit.NewText = *block + u"\r\n";
    return edit;
}

} // namespace quorvale::php::languageserver
