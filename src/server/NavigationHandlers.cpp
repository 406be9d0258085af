/*
 * Answers navigation requests: the symbols of a document or of the workspace, selection ranges,
 * hover, definition, type definition and the token at a position. Requests that need the tree of
 * an open document get it through ParsedUnit, which parses pending edits first. Hover and both
 * definition requests share ResolveAt, which collects the declarations at the caret, and then turn
 * them into contents or locations; hover and definition turn to the Blade feature when PHP yields
 * nothing. Workspace search starts from the root project and walks its references instead. A
 * document that is not open or has no tree leads to an empty or fallback answer, not an error.
 */
#include "server/NavigationHandlers.h"

#include "codesense/parser/INodeInfo.h"
#include "codesense/tables/FileNode.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "phpdoc/DocCommentExtensions.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "protocol/RpcContext.h"
#include "server/PhpCompletionContext.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/BladeFeature.h"
#include "services/NodeUtils.h"
#include "services/PathUtils2.h"
#include "services/PhpArtifactsProvider.h"
#include "services/ProtocolSpanUtils.h"
#include "services/SelectionRangeProvider.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/nodes/ProjectInterfaces.h"

#include <algorithm>
#include <unordered_set>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::DocumentSymbol;
using lsp::protocol::SymbolInformation;
using lsp::protocol::custom::ResolveTokenResult;
using lsp::utils::NodeUtils;
using lsp::utils::ProtocolSpanUtils;
using lsp::utils::SourceUnitView;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;
using Kind = lsp::protocol::NodeKind;

// Returns a view into the same characters, so the caller's text must outlive it. Text of white
// space alone comes back empty.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The digits are plain ASCII, so widening each char to a UTF-16 unit keeps its value.
std::u16string Number(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The tree of an open document, parsed up to its newest text.
std::shared_ptr<PhpSourceUnit> ParsedUnit(PhpLanguageServer& server, std::u16string_view uri,
                                          std::u16string_view reason, std::shared_ptr<PhpTextDocument>* opened) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(uri);
    if (!document)
        return nullptr;
    // Parsing has to come before the unit is fetched; a unit taken earlier could belong to the
    // text before the latest edits.
    document->ParseDirty(reason);
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    if (!unit || !unit->HasTree())
        return nullptr;
    // Handed over only on success: a caller that gets no unit also finds its document pointer
    // unchanged.
    if (opened)
        *opened = std::move(document);
    return unit;
}

// The view holds the unit's address, so the caller must keep the unit alive while the view is in
// use.
SourceUnitView ViewOf(const PhpSourceUnit& unit) {
    // The unit maps its own text to the document, through the template's
    // projection when it has one.
    return SourceUnitView{&unit, &unit};
}


// The declarations at a caret of an open document, with what the resolution
// learnt of it.
struct CaretResolution {
    std::shared_ptr<PhpTextDocument> Document;
    std::shared_ptr<PhpSourceUnit> Unit;
    // Owns the buffer that Request.Tokens points to without owning; both travel in this struct so
    // that the pointer stays valid after ResolveAt returns.
    std::shared_ptr<codesense::parser::TokensBuffer> Tokens;
    const nodes::project::IProject* Project = nullptr;
    std::shared_ptr<const codesense::parser::ICodeSenseNodeInfo> Caret;
    NodeUtils::DocumentContext Context;
    NodeUtils::ResolveRequest Request;
    // Empty when nothing was found and also when resolution stopped early, so callers need only
    // this one test.
    std::vector<codesense::completion::BoundNode> Nodes;
};

// Hover and definition ask with the caret allowed just after the name.
constexpr int32_t CaretFlags = 2;

// Gathers the document, tree, tokens and project, maps the editor's position into PHP text and
// lets NodeUtils find the candidates. The result may be partly filled: callers must test the
// members they use, since an early return leaves Caret null and Nodes empty.
CaretResolution ResolveAt(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params,
                          std::u16string_view reason, bool includeConstructors) {
    CaretResolution found;
    found.Unit = ParsedUnit(server, params.TextDocument.Uri.value_or(u""), reason, &found.Document);
    found.Tokens = found.Document ? found.Document->TokensBuffer() : nullptr;
    found.Project = found.Unit ? nodes::AstHelpers::GetProject(found.Unit.get()) : nullptr;
    // All three are needed for the request below. A project that cannot be found ends the
    // resolution just as a missing tree does.
    if (!found.Unit || !found.Tokens || !found.Project)
        return found;
    const lsp::projection::TextMapping mapping(*found.Unit);
    const text::LinePosition position = ProtocolSpanUtils::ToLinePosition(params.Position);
    NodeUtils::ResolveRequest& request = found.Request;
    request.File = nodes::GlobalCodeNode::TryGetNode(*found.Unit->Ast());
    request.Tokens = found.Tokens.get();
    request.Tables = found.Project->Tables();
    // The token buffer holds the newest text, the tree the text it parsed.
    request.Offset = mapping.MapFromSource(position, true, true);
    // The same editor position is mapped twice with a different first argument, because the offset
    // is used with the tokens and the position with the tree, and the two may stand for different
    // texts.
    request.Position = mapping.MapFromSource(position, false, true);
    request.Flags = CaretFlags;
    request.IncludeConstructors = includeConstructors;
    // Fills Caret and Context as well as returning the nodes; hover later reads the naming from
    // Context and its range from Caret.
    found.Nodes = NodeUtils::ResolveNode(request, found.Caret, found.Context);
    return found;
}

// The declaration a candidate stands for: an alias its target, a named
// argument (a parameter, which has no place of its own) its function.
std::shared_ptr<const nodes::INode> Declaration(const std::shared_ptr<const nodes::INode>& node) {
    // A parameter is replaced by its function before the alias test. The function may be null,
    // which is why callers check the result before using it.
    if (const auto* named = dynamic_cast<const codesense::tables::NamedArgNode*>(node.get()))
        return named->Function();
    // An alias is followed only when it has no span of its own. One that has a place, or whose
    // target is unknown, is returned as it is.
    if (node && !node->AsNodeWithSpan())
        if (const auto* alias = dynamic_cast<const nodes::IAliasedNode*>(node.get()))
            if (std::shared_ptr<const nodes::INode> target = alias->TargetNode())
                return target;
    return node;
}

// Keeps the order of first appearance and drops repeats, as several candidates can lead to one
// place. The locations it admits have a non-empty URI, and HandleGotoDefinition relies on that
// when it dereferences them.
void AddLocation(std::vector<lsp::protocol::Location>& locations, const lsp::protocol::Location& location) {
    if (!location.Uri || location.Uri->empty())
        return;
    if (std::find(locations.begin(), locations.end(), location) == locations.end())
        locations.push_back(location);
}

// Reads the word straight from the token buffer's text. With "@inheritDoc" starting at offset 5
// and the caret at 9, start moves back to 6 and end forward to 16; the character at 5 is "@" and
// the 10 letters match whatever their case. A caret just before the "@" does not count.
bool IsInheritDocWord(const CaretResolution& found) {
    std::u16string storage;
    const std::u16string_view text = found.Tokens->SnapshotText(storage);
    const int32_t offset = found.Request.Offset;
    // The word around the caret, with its "@".
    int32_t start = offset, end = offset;
    while (start > 0 && (text::IsLetter(text[static_cast<std::size_t>(start - 1)])))
        --start;
    while (static_cast<std::size_t>(end) < text.size() && text::IsLetter(text[static_cast<std::size_t>(end)]))
        ++end;
    if (start == 0 || text[static_cast<std::size_t>(start - 1)] != u'@')
        return false;
    const std::u16string_view word = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // The length must be tested first: std::equal takes its count from the word and would read
    // past the 10 letters of the literal for a longer one.
    return word.size() == 10 && std::equal(word.begin(), word.end(), u"inheritdoc",
                                           [](char16_t a, char16_t b) { return text::ToLowerSimple(a) == b; });
}

// "@inheritdoc" in a method's doc comment: the method whose documentation
// the method takes.
std::optional<lsp::protocol::Location> InheritedDocLocation(const CaretResolution& found) {
    using codesense::parser::NodeUsage;
    // The caret information is tested before the text is scanned. Caret is null when resolution
    // stopped early, and this test is also what keeps IsInheritDocWord from running without a
    // resolved request.
    if (!found.Caret || found.Caret->Usage() != NodeUsage::PhpDoc ||
        static_cast<int32_t>(found.Caret->NodeKind()) != 0x100 || !IsInheritDocWord(found))
        return std::nullopt;
    const auto* routine = found.Caret->Context().Routine;
    const auto* method =
        routine ? dynamic_cast<const syntax::ast::MethodDecl*>(routine->Element()) : nullptr;
    const auto* type = method ? method->ContainingType() : nullptr;
    // Only a method inside a type can inherit documentation here; a plain function or a doc
    // comment outside a routine ends with no location.
    if (!type)
        return std::nullopt;
    const controlflow::analysis::helpers::ExpectedRoutineDocType inherited =
        controlflow::analysis::helpers::ExpectedRoutineDocType::Resolve(nullptr, found.Request.Tables, method, 0);
    const std::shared_ptr<controlflow::ClassRefGraph> graph = controlflow::ClassRefGraph::Get(found.Request.Tables);
    const auto prototypes =
        controlflow::ClassRefNode::TryFindPrototypes(*graph, type->QualifiedName(), method->Name());
    if (!prototypes)
        return std::nullopt;
    // The prototype whose documentation was taken, else the nearest.
    std::shared_ptr<const nodes::INode> target;
    // The first usable prototype is held as a provisional target, and a later one replaces it only
    // if its documentation was the one taken, which also ends the loop. If the second of three was
    // taken, the second wins; if none was, the first stays.
    for (const auto& prototype : *prototypes) {
        const nodes::IFunctionNode* function = prototype ? prototype->AsFunctionNode() : nullptr;
        if (!function)
            continue;
        const auto* withElement = function->AsNodeWithElement();
        // A prototype counts as taken either because it is the very node the resolution fell back
        // to, or because its element carries the same doc block.
        const bool taken = prototype == inherited.Fallback() ||
                           (withElement && inherited.DocBlock() &&
                            doccomments::DocCommentExtensions::GetPHPDoc(withElement->Element()) == inherited.DocBlock());
        if (taken || !target)
            target = std::shared_ptr<const nodes::INode>(prototype, function);
        if (taken)
            break;
    }
    if (!target)
        return std::nullopt;
    lsp::protocol::Location location = NodeUtils::ToLocation(*target);
    // A prototype without a file to open gives no answer, so the definition request goes on to its
    // ordinary candidates.
    if (!location.Uri || location.Uri->empty())
        return std::nullopt;
    return location;
}

// One hover item and its summary for a declaration.
struct HoverPart {
    lsp::protocol::MarkedString Item;
    std::u16string Description;
    bool FromIdeHelper = false;
};

// Gives nothing when NodeUtils has no hover for the node, and the caller then skips that
// candidate. The helper flag stays false for a declaration without a span, since it is judged by
// the file name.
std::optional<HoverPart> HoverOf(const codesense::completion::BoundNode& bound,
                                 const lsp::utils::NodeUtils::HoverContext& context,
                                 const lsp::utils::NodeUtils::HoverOptions& options) {
    HoverPart part;
    if (!NodeUtils::GetNodeHover(&context, bound.Node().get(), bound.Context().get(), part.Item, part.Description,
                                 options))
        return std::nullopt;
    const nodes::INodeWithSpan* withSpan = bound.Node()->AsNodeWithSpan();
    if (std::shared_ptr<const nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr)
        part.FromIdeHelper = lsp::utils::PathUtils2::IsIdeHelper(span->FileName().View());
    return part;
}

// A client that cannot show "phpx" items gets one Markdown text.
std::u16string HoverText(const std::vector<lsp::protocol::Hover::Content>& contents) {
    // Items are joined by single line breaks. PHP items go into a fenced block behind an opening
    // PHP tag, so that a highlighter reads them as PHP and not as markup. A marked string in
    // another language adds its bare value, and a missing value counts as empty text.
    std::u16string text;
    for (const auto& content : contents) {
        if (!text.empty())
            text += u"\n";
        if (const auto* marked = std::get_if<lsp::protocol::MarkedString>(&content)) {
            const std::u16string value = marked->Value.value_or(u"");
            if (marked->Language == u"phpx")
                text += u"```php\n<?php \n" + value + u"\n```";
            else
                text += value;
        } else if (const auto* plain = std::get_if<std::u16string>(&content)) {
            text += *plain;
        }
    }
    return text;
}
// What the Blade feature finds at the caret of an open template's markup.
std::optional<lsp::utils::BladeFeature::Definition>
BladeDefinitionAt(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params) {
    // A missing service, a document that is not open and a document without a projection all end
    // in the one null test below: each step passes null on to the next.
    const auto* blade = server.Services().GetService<lsp::utils::BladeFeature>();
    std::shared_ptr<PhpTextDocument> document =
        blade ? server.GetOpenedDocument(params.TextDocument.Uri.value_or(u"")) : nullptr;
    std::shared_ptr<lsp::projection::TextProjection> projection = document ? document->Projection() : nullptr;
    if (!projection || !projection->ProjectionMapping())
        return std::nullopt;
    std::u16string path;
    // A document with no local path, such as an unsaved one, is known to the feature by its URI
    // text instead.
    if (!document->Uri().TryGetLocalPath(path))
        path = document->Uri().ToString();
    lsp::utils::BladeFeature::Definition definition;
    if (!blade->TryResolveDefinition({path, projection.get()}, blade->SourcesOf(document->Project()), params.Position,
                                     definition))
        return std::nullopt;
    return definition;
}


} // namespace

void NavigationHandlers::Register(PhpLanguageServer& server) {
    using lsp::protocol::DocumentSymbolParams;
    using lsp::protocol::WorkspaceSymbolParams;
    using lsp::protocol::custom::ResolveTokenParams;
    // The handlers capture this plain pointer and are stored in the server's own table, so they
    // must not be called once the server is gone.
    PhpLanguageServer* self = &server;
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, DocumentSymbolParams, std::vector<DocumentSymbol>>(
            server, u"textDocument/documentSymbol", [self](const DocumentSymbolParams& params, std::stop_token) {
                return ProcessDocumentSymbol(*self, params);
            }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, WorkspaceSymbolParams, std::vector<SymbolInformation>>(
            server, u"workspace/symbol", [self](const WorkspaceSymbolParams& params, std::stop_token) {
                return ProcessWorkspaceSymbol(*self, params);
            }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::SelectionRangeParams,
                                                            std::vector<protocol::SelectionRange>>(
        server, u"textDocument/selectionRange", [self](const protocol::SelectionRangeParams& params, std::stop_token) {
            return ProcessSelectionRange(*self, params);
        }));
    using lsp::protocol::Location;
    using lsp::protocol::TextDocumentPositionParams;
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, TextDocumentPositionParams,
                                                            std::optional<lsp::protocol::Hover>>(
        server, u"textDocument/hover",
        [self](const TextDocumentPositionParams& params, std::stop_token) { return HandleHover(*self, params); }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, TextDocumentPositionParams, std::vector<Location>>(
            server, u"textDocument/definition", [self](const TextDocumentPositionParams& params, std::stop_token) {
                return HandleGotoDefinition(*self, params);
            }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, lsp::protocol::TypeDefinitionParams,
                                                            std::vector<Location>>(
        server, u"textDocument/typeDefinition",
        [self](const lsp::protocol::TypeDefinitionParams& params, std::stop_token) {
            return HandleGotoTypeDefinition(*self, params);
        }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, ResolveTokenParams, std::optional<ResolveTokenResult>>(
            server, u"quorvale/resolveToken",
            [self](const ResolveTokenParams& params, std::stop_token) { return ProcessResolveToken(*self, params); }));
}

std::vector<DocumentSymbol>
NavigationHandlers::ProcessDocumentSymbol(PhpLanguageServer& server,
                                          const lsp::protocol::DocumentSymbolParams& params) {
    // No document is asked for, because the tree alone supplies the symbols.
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument.Uri.value_or(u""), u"textDocument/documentSymbol", nullptr);
    if (!unit)
        return {};
    return NodeUtils::GetDocumentSymbols(nodes::GlobalCodeNode::GetNode(*unit->Ast()));
}

std::vector<SymbolInformation>
NavigationHandlers::ProcessWorkspaceSymbol(PhpLanguageServer& server,
                                           const lsp::protocol::WorkspaceSymbolParams& params) {
    // Splits a query at its first "::". "Foo :: bar" gives memberOf "Foo" and query "bar"; "Foo::"
    // leaves the query empty and "::bar" leaves memberOf empty. A missing query counts as an empty
    // one.
    std::u16string_view query = Trim(params.Query ? std::u16string_view(*params.Query) : std::u16string_view());
    std::u16string_view memberOf;
    const bool member = query.find(u"::") != std::u16string_view::npos;
    if (member) {
        const std::size_t at = query.find(u"::");
        memberOf = Trim(query.substr(0, at));
        query = Trim(query.substr(at + 2));
    }
    // The mask depends on whether "::" was given and whether a name is left. Bit 16 is set only
    // without "::", and bits 2 and 512 only with a name: 570 is 512+32+16+8+2, and 554 is the same
    // without 16.
    int32_t mask = member ? (query.empty() ? 40 : 554) : (query.empty() ? 56 : 570);
    if (query.starts_with(u"$")) {
        query.remove_prefix(1);
        // Applied after the mask was chosen, when the query still had its "$" and so was not
        // empty. Both 570 and 554 come down to 514 (512+2), and a lone "$" searches with that mask
        // and an empty name.
        mask &= 0x207;
    }
    server.Log(3, u"workspace symbols: '" + std::u16string(query) + u"', memberOf: '" + std::u16string(memberOf) +
                      u"' ...");

    WorkspaceProject& project = server.RootProject();
    // The project, then its references, each table once.
    std::vector<const nodes::project::IReference*> tables{&project};
    // Owns the references that the raw pointers in tables stand for, so they remain valid until
    // the search is over.
    std::vector<std::shared_ptr<const nodes::project::IReference>> held;
    std::unordered_set<const void*> seen{tables.front()};
    // The vector grows while it is walked, so the loop uses an index: an iterator would be
    // invalidated by push_back. References of references are reached this way, nearest first, and
    // the seen set, which starts with the project itself, ends the walk when references form a
    // cycle.
    for (std::size_t i = 0; i < tables.size(); ++i)
        for (auto& reference : tables[i]->References())
            if (reference && seen.insert(reference.get()).second) {
                tables.push_back(reference.get());
                held.push_back(std::move(reference));
            }
    std::vector<std::shared_ptr<const nodes::INode>> found = server.SymbolIndex().Find(tables, mask, query, memberOf);
    server.Log(3, u"workspace symbols: " + Number(found.size()) + u".");

    std::shared_ptr<const nodes::environments::IPhpEnvironment> platform = project.Environment();
    std::vector<SymbolInformation> symbols;
    for (const auto& node : found) {
        const nodes::INodeWithSpan* withSpan = node->AsNodeWithSpan();
        std::shared_ptr<const nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr;
        // Declarations in pseudo code are left out before the work of building a symbol for them.
        if (span && span->IsPseudoCode())
            continue;
        SymbolInformation symbol = NodeUtils::ToSymbolInformation(*node, platform.get());
        // The conditional yields a string by value whose lifetime the reference extends, so uri is
        // a copy and does not depend on symbol, which is moved away below.
        const std::u16string& uri = symbol.Location.Uri ? *symbol.Location.Uri : std::u16string();
        // A symbol is dropped when it has no place to open, when the project ignores its file, or
        // when the editor's search settings exclude it. The project's test takes the file name of
        // the span, the server's the URI.
        if (uri.empty() || (span && project.IsIgnoredFileName(span->FileName().View())) || server.IsSearchExclude(uri))
            continue;
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

// Returns one answer per position in the order asked, or an empty list when no position has
// anything selectable. With three positions of which only the second resolves, the list has three
// entries, and the first and third are empty ranges.
std::vector<protocol::SelectionRange>
NavigationHandlers::ProcessSelectionRange(PhpLanguageServer& server, const protocol::SelectionRangeParams& params) {
    if (!params.Positions || params.Positions->empty())
        return {};
    std::shared_ptr<PhpTextDocument> document;
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument.Uri.value_or(u""), u"textDocument/selectionRange", &document);
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = document ? document->Snapshot() : nullptr;
    if (!unit || !snapshot)
        return {};
    const std::u16string text = lsp::utils::TextSnapExtensions::GetText(*snapshot);
    auto projection = document->Projection();
    // Computed once for the whole request, as the positions share one text and one projection.
    const std::vector<lsp::utils::PhpArtifactsProvider::PhpArtifact> artifacts =
        lsp::utils::PhpArtifactsProvider::GetPhpArtifacts(text, *snapshot, projection.get(),
                                                          document->TokensBuffer().get());
    std::vector<protocol::SelectionRange> answers;
    bool any = false;
    for (const lsp::protocol::Position& position : *params.Positions) {
        std::shared_ptr<protocol::SelectionRange> chain =
            lsp::utils::SelectionRangeProvider::Resolve(ViewOf(*unit), *snapshot, artifacts, position);
        any = any || chain;
        // Editors read the range of every answer: where nothing is selectable
        // the answer is the empty range at the position.
        answers.push_back(chain ? std::move(*chain)
                                : protocol::SelectionRange(lsp::protocol::Range(position, position)));
    }
    // The placeholder ranges matter only beside a real answer; alone they are withdrawn so that
    // the editor sees no result.
    if (!any)
        answers.clear();
    return answers;
}
// Where PHP names nothing, a template's markup may: its title and detail.
std::optional<lsp::protocol::Hover>
NavigationHandlers::BladeHover(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params) {
    std::optional<lsp::utils::BladeFeature::Definition> found = BladeDefinitionAt(server, params);
    if (!found)
        return std::nullopt;
    std::vector<lsp::protocol::Hover::Content> contents;
    if (found->Title && found->Title->Value && !found->Title->Value->empty()) {
        // A title with a language stays a marked item, which HoverText can fence as code; one
        // without a language is passed on as plain text. The detail follows the title in either
        // case.
        if (found->Title->Language)
            contents.emplace_back(std::move(*found->Title));
        else
            contents.emplace_back(std::move(*found->Title->Value));
    }
    if (!found->Detail.empty())
        contents.emplace_back(std::move(found->Detail));
    if (contents.empty())
        return std::nullopt;
    lsp::protocol::Hover hover;
    hover.Range = found->Range;
    // A client that announced "phpx" gets the separate items; for others they are merged into a
    // single text.
    if (server.HasClientFeature(u"phpx"))
        hover.Contents = std::move(contents);
    else
        hover.Contents = std::vector<lsp::protocol::Hover::Content>{HoverText(contents)};
    return hover;
}


std::optional<lsp::protocol::Hover>
NavigationHandlers::HandleHover(PhpLanguageServer& server, const lsp::protocol::TextDocumentPositionParams& params) {
    // Constructors are not asked for here, unlike in the definition request, so a class name after
    // "new" is described without that extra lookup.
    const CaretResolution found = ResolveAt(server, params, u"textDocument/hover", false);
    if (found.Nodes.empty())
        return BladeHover(server, params);
    std::shared_ptr<const nodes::environments::IPhpEnvironment> platform = server.Environment();
    const NodeUtils::HoverContext context{found.Project, found.Context.Naming, platform.get()};
    const NodeUtils::HoverOptions options = PhpCompletionContext::HoverOptions(server.Options());
    std::vector<HoverPart> parts;
    std::u16string description;
    for (const auto& bound : found.Nodes) {
        std::optional<HoverPart> part = HoverOf(bound, context, options);
        if (!part)
            continue;
        // The longest description wins. It is compared before the test for duplicates, so a
        // candidate whose item is already listed can still supply the better text, and it is
        // copied before the part is moved.
        if (part->Description.size() > description.size())
            description = part->Description;
        if (std::none_of(parts.begin(), parts.end(), [&](const HoverPart& seen) { return seen.Item == part->Item; }))
            parts.push_back(std::move(*part));
    }
    // A declaration of the project hides its stand-ins in IDE helper files.
    const auto helpers = std::count_if(parts.begin(), parts.end(), [](const HoverPart& p) { return p.FromIdeHelper; });
    // Helpers are removed only when something else remains. Of three parts with one helper, two
    // are shown; two parts that are both helpers are both kept, so the hover does not become
    // empty.
    if (parts.size() > 1 && helpers > 0 && static_cast<std::size_t>(helpers) < parts.size())
        std::erase_if(parts, [](const HoverPart& p) { return p.FromIdeHelper; });
    std::vector<lsp::protocol::Hover::Content> contents;
    for (HoverPart& part : parts)
        contents.emplace_back(std::move(part.Item));
    // The description comes last, below the items, and only once however many candidates were
    // found.
    if (!description.empty())
        contents.emplace_back(std::move(description));
    if (contents.empty())
        return std::nullopt;
    lsp::protocol::Hover hover;
    const syntax::Span span = found.Caret ? found.Caret->ElementSpan() : syntax::Span::Invalid();
    // The caret's span lies in the text the tree was parsed from and has to be mapped back to the
    // document, which matters for a template. Without a valid span the hover has no range.
    if (span.IsValid())
        hover.Range =
            ProtocolSpanUtils::ToProtocol(lsp::projection::TextMapping(*found.Unit).MapToSourceRange(span, true));
    if (server.HasClientFeature(u"phpx"))
        hover.Contents = std::move(contents);
    else
        hover.Contents = std::vector<lsp::protocol::Hover::Content>{HoverText(contents)};
    return hover;
}

std::vector<lsp::protocol::Location>
NavigationHandlers::HandleGotoDefinition(PhpLanguageServer& server,
                                         const lsp::protocol::TextDocumentPositionParams& params) {
    // Constructors are included, so the candidates can contain a class's constructor as well as
    // the class.
    const CaretResolution found = ResolveAt(server, params, u"textDocument/definition", true);
    // "@inheritdoc" resolves to its keyword too, whose manual page is not
    // what the jump is for: the inherited method comes first.
    if (found.Tokens)
        if (std::optional<lsp::protocol::Location> inherited = InheritedDocLocation(found))
            return {std::move(*inherited)};
    std::vector<lsp::protocol::Location> locations;
    for (const auto& bound : found.Nodes)
        if (std::shared_ptr<const nodes::INode> declaration = Declaration(bound.Node()))
            AddLocation(locations, NodeUtils::ToLocation(*declaration));
    // Where PHP names nothing, a template's markup may.
    if (locations.empty())
        if (std::optional<lsp::utils::BladeFeature::Definition> blade = BladeDefinitionAt(server, params))
            for (const auto& location : blade->Locations)
                AddLocation(locations, location);
    // Excluded files answer only when nothing else does.
    std::vector<lsp::protocol::Location> kept;
    // With three locations of which one is excluded, two are returned; if all three are excluded,
    // kept is empty and the full list is returned. The URI can be dereferenced because AddLocation
    // admits no location without one.
    for (const auto& location : locations)
        if (!server.IsSearchExclude(*location.Uri))
            kept.push_back(location);
    return kept.empty() ? locations : kept;
}

std::vector<lsp::protocol::Location>
NavigationHandlers::HandleGotoTypeDefinition(PhpLanguageServer& server,
                                             const lsp::protocol::TypeDefinitionParams& params) {
    // Only candidates whose declaration is itself a type give a location; others are passed over,
    // and the type of a value is not worked out here. There is no Blade fallback and no filter for
    // excluded files, so the list may be empty or contain such files.
    const CaretResolution found = ResolveAt(server, params, u"textDocument/typeDefinition", false);
    std::vector<lsp::protocol::Location> locations;
    for (const auto& bound : found.Nodes)
        if (std::shared_ptr<const nodes::INode> declaration = Declaration(bound.Node());
            declaration && declaration->AsType())
            AddLocation(locations, NodeUtils::ToLocation(*declaration));
    return locations;
}

std::optional<ResolveTokenResult>
NavigationHandlers::ProcessResolveToken(PhpLanguageServer& server,
                                        const lsp::protocol::custom::ResolveTokenParams& params) {
    // Source code sent with the request takes precedence: it is tokenized by itself, and a
    // document named beside it is not looked at.
    if (params.SourceCode)
        return NodeUtils::ResolveToken(*params.SourceCode, params.SourceCodeIsEval, params.Position);
    // A request with neither source code nor a document cannot be answered and fails, whereas a
    // document that is merely not open gets the fallback below.
    if (!params.TextDocument)
        throw ArgumentException("params");
    // The answer where no PHP token can be found: inline HTML on the requested line, with the span
    // 0 and -1. It is built first because the exits below share it.
    ResolveTokenResult fallback(syntax::Tokens::T_INLINE_HTML, syntax::TokenCategory::Html,
                                lsp::protocol::RangeSpan{0, -1}, params.Position.Line);
    std::shared_ptr<PhpTextDocument> document;
    std::shared_ptr<PhpSourceUnit> unit =
        ParsedUnit(server, params.TextDocument->Uri.value_or(u""), u"quorvale/resolveToken", &document);
    std::shared_ptr<codesense::parser::TokensBuffer> tokens = document ? document->TokensBuffer() : nullptr;
    if (!unit || !tokens)
        return fallback;
    const int32_t offset = lsp::projection::TextMapping(*unit).MapFromSource(
        ProtocolSpanUtils::ToLinePosition(params.Position), true, true);
    // A negative offset means the position has no counterpart in the PHP text, so the token buffer
    // must not be asked about it.
    if (offset < 0)
        return fallback;
    std::optional<ResolveTokenResult> token = NodeUtils::ResolveToken(*tokens, offset);
    return token ? token : fallback;
}

} // namespace quorvale::php::languageserver
