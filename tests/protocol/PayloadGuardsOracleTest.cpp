// Every payload the server writes, checked with the editor's own type guards
// (npm vscode-languageserver-types, `X.is`). Where the wire form knowingly
// differs from what a guard accepts, the case is listed with the reason and
// must keep failing that guard, so the list stays true.
#include "protocol/CodeActionComparer.h"
#include "protocol/RpcContext.h"

#include "OracleAvailability.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
namespace php = quorvale::php::languageserver::protocol;

namespace {

using Writing = JsonSerializer<php::RpcContext::WriteInstance>;

struct Case {
    std::string guard;
    std::string json;
    /// Empty: the guard must accept the JSON. Otherwise the reason it must not.
    std::string deviation;
};

const Range kRange(Position(1, 2), Position(3, 4));

Diagnostic FullDiagnostic() {
    Diagnostic d;
    d.Range = kRange;
    d.Code = u"PHP0404";
    d.Source = u"quorvale";
    d.Message = u"Undefined function";
    d.Severity = DiagnosticSeverity::Error;
    d.Tags = std::vector{DiagnosticTag::Deprecated};
    return d;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](std::string guard, const auto& value, std::string deviation = {}) {
        cases.push_back({std::move(guard), Writing::Serialize(value), std::move(deviation)});
    };

    // Diagnostics.
    add("Diagnostic", FullDiagnostic());
    Diagnostic ignored = FullDiagnostic();
    ignored.Severity = DiagnosticSeverity::Ignored;
    add("Diagnostic", ignored); // 127 is still a number
    add("Diagnostic", Diagnostic(), "missing code, source and message are written as null, never left out");
    Diagnostic noSource = FullDiagnostic();
    noSource.Source.reset();
    add("Diagnostic", noSource, "a missing source is written as null");

    // Document identifiers.
    VersionedTextDocumentIdentifier versioned;
    versioned.Uri = u"file:///a.php";
    versioned.Version = 4;
    add("VersionedTextDocumentIdentifier", versioned);
    OptionalVersionedTextDocumentIdentifier optionalVersion;
    optionalVersion.Uri = u"file:///a.php";
    add("OptionalVersionedTextDocumentIdentifier", optionalVersion);

    // Edits.
    TextEdit edit(kRange, u"x");
    add("TextEdit", edit);
    AnnotatedTextEdit annotated(kRange, u"y");
    annotated.AnnotationId = u"a1";
    add("AnnotatedTextEdit", annotated);
    add("TextEdit", AnnotatedTextEdit(kRange, u"z")); // without an id it is a plain text edit
    add("ChangeAnnotation", ChangeAnnotation{u"Rename", false, std::nullopt});
    RenameFile rename;
    rename.oldUri = u"file:///o.php";
    rename.newUri = u"file:///n.php";
    rename.options = RenameFileOptions{true, std::nullopt};
    rename.AnnotationId = u"a1";
    add("RenameFile", rename);
    TextDocumentEdit documentEdit;
    documentEdit.TextDocument = optionalVersion;
    documentEdit.Edits = std::vector{annotated};
    add("TextDocumentEdit", documentEdit);
    WorkspaceEdit workspaceEdit(u"file:///a.php", std::make_shared<const std::vector<TextEdit>>(std::vector{edit}));
    workspaceEdit.DocumentChanges = std::vector<WorkspaceEdit::DocumentChange>{documentEdit, rename};
    workspaceEdit.ChangeAnnotations = WorkspaceEdit::AnnotationsMap{{u"a1", ChangeAnnotation{u"Rename", true, u"d"}}};
    add("WorkspaceEdit", workspaceEdit);
    add("WorkspaceEdit", WorkspaceEdit(), "an edit that holds nothing is written as {}");

    // Code actions.
    auto sharedEdit = std::make_shared<WorkspaceEdit>(workspaceEdit);
    CodeAction fix(u"Import App\\Foo", sharedEdit);
    fix.diagnostics->push_back(FullDiagnostic());
    fix.Detail = u"use App\\Foo;";
    add("CodeAction", fix);
    CodeAction byCommand(Command(u"Implement", u"quorvale:implementabstracts", std::nullopt));
    add("CodeAction", byCommand);
    CodeAction cleared = fix;
    cleared.diagnostics.reset();
    add("CodeAction", cleared, "a cleared diagnostics list is written as null");
    add("Command", Command(u"t", u"quorvale:formatCode", std::vector<std::optional<std::u16string>>{u"1"}));

    // Completion and hover.
    CompletionItemLabelDetails details;
    details.Detail = u"(int $a)";
    add("CompletionItemLabelDetails", details.With({quorvale::php::syntax::Name(u"App")}));
    Hover hover;
    hover.Range = kRange;
    hover.Contents = std::vector<Hover::Content>{u"text", MarkedString{u"php", u"<?php", std::nullopt}};
    add("Hover", hover);
    add("MarkedString", MarkedString{u"php", u"$a", u"file:///x"});
    Hover noRange;
    noRange.Contents = std::vector<Hover::Content>{u"text"};
    add("Hover", noRange, "a hover without a range writes \"range\":null");
    Hover odd = hover;
    odd.Contents->push_back(std::monostate{});
    add("Hover", odd, "a content element of another kind is written as null");
    add("MarkupContent", MarkupContent{u"markdown", u"**x**"});

    // Symbols.
    DocumentSymbol symbol;
    symbol.name = u"Foo";
    symbol.kind = SymbolKind::Class;
    symbol.range = kRange;
    symbol.selectionRange = kRange;
    symbol.Tags.emplace();
    symbol.children = std::vector{symbol};
    add("DocumentSymbol", symbol);
    DocumentSymbol unnamed;
    add("DocumentSymbol", unnamed, "a missing name is left out");
    add("Location", Location{u"file:///a.php", kRange});
    add("Range", kRange);

    // Editor features.
    CodeLens lens;
    lens.range = kRange;
    lens.command = Command(u"2 references", u"quorvale:peekReferences", std::nullopt);
    lens.data =
        CodeLens::Data{u"file:///a.php", CodeLens::CodeLensCommand::References, NodeKind::Function, u"f", std::nullopt};
    add("CodeLens", lens);
    InlayHint hint;
    hint.position = Position(1, 2);
    hint.label = u"$a:";
    hint.kind = InlayHintKind::Parameter;
    hint.paddingRight = true;
    hint.tooltip = u"t";
    hint.textEdits = std::vector{edit};
    add("InlayHint", hint);
    InlayHint kindless = hint;
    kindless.kind.reset();
    // With text edits the guard answers by them alone (its operators group
    // so), which would hide the kind.
    kindless.textEdits.reset();
    add("InlayHint", kindless);
    add("FoldingRange", php::FoldingRange(kRange, u"comment"));
    add("FoldingRange", php::FoldingRange(kRange));
    php::SelectionRange selection(kRange, std::make_shared<php::SelectionRange>(Range(Position(0, 0), Position(9, 0))));
    add("SelectionRange", selection);
    php::SemanticTokens tokens;
    tokens.data = std::vector<uint32_t>{0, 1, 3, 2, 0};
    add("SemanticTokens", tokens);
    add("SemanticTokens", php::SemanticTokens(), "a result without a token list is written as {}");
    add("WorkspaceFolder", WorkspaceFolder{u"file:///w", u"w"});
    return cases;
}

std::string RunGuards(const std::string& script, const std::string& input) {
    auto file = std::filesystem::temp_directory_path() / ("qv-guards-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << input;
    std::string output;
    if (FILE* pipe = ::popen(("node " + script + " " + file.string()).c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(file);
    return output;
}

TEST(PayloadGuardsOracleTest, WrittenPayloadsPassTheEditorsGuards) {
    const std::string root = std::string(QV_SOURCE_DIR) + "/tools/node";
    if (!std::filesystem::exists(root + "/node_modules/vscode-languageserver-types") &&
        !std::filesystem::exists(root + "/node_modules/vscode-languageserver-protocol/node_modules/"
                                        "vscode-languageserver-types"))
        QV_ORACLE_UNAVAILABLE("vscode-languageserver-types is not installed under tools/node");
    const std::vector<Case> cases = Cases();
    std::string input;
    {
        JsonWriter writer(input);
        writer.WriteStartArray();
        for (const Case& c : cases) {
            writer.WriteStartArray();
            writer.WriteUtf8StringValue(c.guard);
            writer.WriteUtf8StringValue(c.json);
            writer.WriteEndArray();
        }
        writer.WriteEndArray();
    }
    std::string output = RunGuards(root + "/payload-guards.js", input);
    if (output.empty())
        QV_ORACLE_UNAVAILABLE("node did not run the guard script");
    auto results = JsonSerializer<GeneratedSerializerOptions>::Deserialize<std::vector<bool>>(output);
    ASSERT_TRUE(results) << "node gave: " << output;
    ASSERT_EQ(results->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (c.deviation.empty())
            EXPECT_TRUE((*results)[i]) << c.guard << " rejects " << c.json;
        else
            EXPECT_FALSE((*results)[i]) << c.guard << " now accepts a listed deviation (" << c.deviation
                                        << "): " << c.json;
    }
}

} // namespace
