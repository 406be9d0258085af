/*
 * Runs PHP snippets through the parser and a validating visitor, and separately asks a PHP
 * interpreter for its verdict on compiling snippets. Validate keeps parser diagnostics and visitor
 * reports in two lists of one Validated, whose methods turn the reports and their UTF-16 spans
 * into short UTF-8 texts. ValidateFile sends a file's bytes down the same path. CompileVerdicts
 * writes snippets to disk, starts an interpreter command such as the one PhpWasm returns, and
 * matches output lines to snippets by index. LevelRows supplies snippets together with the report
 * expected of them.
 */
#include "LevelsTestSupport.h"

#include "PhpWasm.h"
#include "flow/validation/AnalysisDriverFactory.h"
#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/LanguageFeatures.h"
#include "text/Utf.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/errors/ErrorSink.h"
#include "types/nodes/TableInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvale::php::nodes::validation::testing {

std::string Validated::Marked(const CommonError& error) const {
    syntax::Span span = error.Span();
    // A span that is invalid or ends past Code gives a fixed text, since substr throws when its
    // start lies beyond the end.
    if (!span.IsValid() || span.End() > static_cast<int32_t>(Code.size()))
        return "<invalid>";
    // Spans count UTF-16 units, so the cut is made in Code and converted afterwards; cutting
    // converted text would shift after the first non-ASCII character.
    return text::Utf16ToUtf8(std::u16string_view(Code).substr(span.Start(), span.Length()));
}

std::vector<std::string> Validated::Texts() const {
    std::vector<std::string> texts;
    for (const CommonError& error : Errors) {
        std::string text = std::to_string(error.Info()->Code()) + "|";
        bool first = true;
        for (const std::u16string& arg : error.Args()) {
            if (!first)
                text += ",";
            text += text::Utf16ToUtf8(arg);
            first = false;
        }
        // A report without arguments leaves the two bars side by side: "code||marked".
        texts.push_back(text + "|" + Marked(error));
    }
    return texts;
}

// The pointers lead into this object's Errors, so they hold only while it lives and the vector is
// not changed. Do not call this on a temporary and keep the result.
std::vector<const CommonError*> Validated::OfCode(int32_t code) const {
    std::vector<const CommonError*> found;
    for (const CommonError& error : Errors)
        if (error.Info()->Code() == code)
            found.push_back(&error);
    return found;
}

std::string PhpWasm(const std::string& version) {
    // The shell's exit status is 0 only if node could be started and succeeded; its output is
    // discarded to keep test logs short.
    if (std::system("node --version >/dev/null 2>&1") != 0)
        return {};
    return quorvale::testing::PhpWasmCommand(version);
}

std::vector<CompileVerdict> CompileVerdicts(const std::vector<std::string>& snippets, const std::string& interpreter,
                                            const std::string& folder) {
    namespace fs = std::filesystem;
    fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / folder;
    // Starts from an empty folder, so no snippet of an earlier run is left. Calls that may overlap
    // need different `folder` names, or one deletes the files of the other.
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path list = work / "files.txt";
    {
        // The inner block closes the list, and so flushes it, before the interpreter opens it.
        std::ofstream out(list);
        for (std::size_t i = 0; i < snippets.size(); ++i) {
            fs::path file = work / ("s" + std::to_string(i) + ".php");
            std::ofstream(file, std::ios::binary) << snippets[i];
            out << file.string() << '\n';
        }
    }
    const std::string script = std::string(QV_SOURCE_DIR) + "/tools/validation/compile_verdicts.php";
    // Sized up front so that verdicts[i] belongs to snippets[i]. If popen fails, the remaining
    // entries keep an empty Kind, for which Compiles() is false.
    std::vector<CompileVerdict> verdicts(snippets.size());
    // Index of the first snippet still without a verdict; the script receives it as the position
    // to start from.
    std::size_t next = 0;
    while (next < snippets.size()) {
        // stderr is merged into stdout so that a fatal error is read from the pipe whichever
        // stream carries it, and stdin is empty so that nothing waits for input.
        std::string command =
            interpreter + " '" + script + "' '" + list.string() + "' " + std::to_string(next) + " </dev/null 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            break;
        std::string fatal;
        char buffer[8192];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::string text(buffer);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            // Remembers the text after the 13 characters of "Fatal error: "; it is used only if
            // the process ends before judging every snippet.
            if (text.find("Fatal error: ") != std::string::npos) {
                fatal = text.substr(text.find("Fatal error: ") + 13);
                continue;
            }
            std::istringstream line(text);
            std::size_t index;
            CompileVerdict v;
            if (!(line >> index >> v.Kind) || index >= snippets.size() || index < next)
                continue;
            if (v.Kind != "OK") {
                line >> v.Line;
                std::getline(line, v.Message);
                if (!v.Message.empty() && v.Message[0] == ' ')
                    v.Message.erase(0, 1);
            }
            verdicts[index] = v;
            next = index + 1;
        }
        pclose(pipe);
        // Moving past the snippet at `next` is what ends the outer loop: each process that starts
        // settles at least one snippet, even if it prints nothing.
        if (next < snippets.size()) {
            // The file at `next` ended the process: "... on line N" closes the message.
            CompileVerdict v{"FATAL", 0, fatal};
            if (std::size_t at = fatal.rfind(" on line "); at != std::string::npos) {
                v.Line = std::atoi(fatal.c_str() + at + 9);
                v.Message = fatal.substr(0, fatal.find(" in "));
            }
            verdicts[next] = v;
            ++next;
        }
    }
    return verdicts;
}

std::span<const LevelRow> LevelRows() {
    // One snippet per construct; each holds the construct once.
    static const LevelRow Rows[] = {
        {"<?php function g() { yield 1; }", "yield", "5.5", "5.4", "yield 1"},
        {"<?php try { f(); } finally { g(); }", "finally", "5.5", "5.4", "finally { g(); }"},
        {"<?php foreach ($a as list($x, $y)) {}", "list in foreach", "5.5", "5.4", "list($x, $y)"},
        {"<?php echo [1, 2][0];", "array dereferencing", "5.5", "5.4", "[1, 2]"},
        {"<?php echo 'ab'[0];", "string literal dereferencing", "5.5", "5.4", "'ab'"},
        {"<?php use function A\\f;", "function alias", "5.6", "5.5", "use function A\\f;"},
        {"<?php use const A\\C;", "constant alias", "5.6", "5.5", "use const A\\C;"},
        {"<?php function f(...$a) {}", "variadic paramter", "5.6", "5.5", "...$a"},
        {"<?php f(...$a);", "unpack paramter", "5.6", "5.5", "...$a"},
        {"<?php $x = 2 ** 3;", "operator **", "5.6", "5.5", " ** "},
        {"<?php $x **= 3;", "assign operator **=", "5.6", "5.5", " **= "},
        {"<?php const C = 1 + 2;", "constant expression", "5.6", "5.5", "1 + 2"},
        {"<?php use A\\{B, C};", "group use declaration", "7.0", "5.6", "use A\\{B, C};"},
        {"<?php $x = $a <=> $b;", "operator <=>", "7.0", "5.6", " <=> "},
        {"<?php $x = $a ?? $b;", "operator ??", "7.0", "5.6", " ?? "},
        {"<?php $x = new class {};", "anonymous type", "7.0", "5.6", "class"},
        {"<?php function f(): int { return 1; }", "return type", "7.0", "5.6", "int"},
        {"<?php function g() { yield from h(); }", "yield from", "7.0", "5.6", "yield from h()"},
        {"<?php function f(?int $a) {}", "nullable type", "7.1", "7.0", "?int"},
        {"<?php try {} catch (A | B $e) {}", "multi-type catch", "7.1", "7.0", "A | B"},
        {"<?php class C { private const X = 1; }", "class constant visibility", "7.1", "7.0", "private const "},
        {"<?php var_dump(1 instanceof A);", "'instanceof' with literals", "7.3", "7.2", "1"},
        {"<?php f($a, $b, );", "trailing comma", "7.3", "7.2", ", "},
        {"<?php [$a, &$b] = $c;", "list() reference assignment", "7.3", "7.2", "&$b"},
        {"<?php $f = fn($x) => $x;", "arrow function", "7.4", "7.3", "fn($x)"},
        {"<?php $x = [...$a];", "spread array", "7.4", "7.3", "$a"},
        {"<?php $x ?\?= 3;", "assign operator ?\?=", "7.4", "7.3", " ?\?= "},
        {"<?php class C { public int $a; }", "typed properties", "7.4", "7.3", "int"},
        {"<?php $x = 1_000;", "underscores in numeric values", "7.4", "7.3", "1_000"},
        {"<?php $x = $a?->b;", "null-safe object operator ?->", "8.0", "7.4", "?->"},
        {"<?php $x = match ($a) { 1 => 2, default => 3 };", "match expression", "8.0", "7.4", "match"},
        {"<?php try {} catch (E) {}", "non-capturing catch", "8.0", "7.4", "E"},
        {"<?php #[A] function f() {}", "attribute", "8.0", "7.4", "#[A]"},
        {"<?php f(a: 1);", "named argument", "8.0", "7.4", "a"},
        {"<?php function f(int|string $a) {}", "union types", "8.0", "7.4", "int|string"},
        {"<?php echo $a::class;", "::class on objects", "8.0", "7.4", "$a::class"},
        {"<?php class C { function f(): static { return $this; } }", "'static'", "8.0", "7.4", "static"},
        {"<?php function f($a, ) {}", "trailing comma in parameter lists", "8.0", "7.4", ", "},
        {"<?php class C { function __construct(public $a) {} }", "constructor property promotion", "8.0", "7.4",
         "public $a"},
        {"<?php $x = $a ?: throw new E();", "throw expression", "8.0", "7.4", "throw new E()"},
        {"<?php $x = 0o17;", "explicit octal notation", "8.1", "8.0", "0o17"},
        {"<?php class C { public readonly int $a; }", "read-only properties", "8.1", "8.0", "public readonly int "},
        {"<?php class C { final const X = 1; }", "final const", "8.1", "8.0", "final const X = 1;"},
        {"<?php function f($a = new A) {}", "new in initializers", "8.1", "8.0", "new A"},
        {"<?php $f = strlen(...);", "first-class callable syntax", "8.1", "8.0", "..."},
        {"<?php function f(A&B $a) {}", "intersection types", "8.1", "8.0", "A&B"},
        {"<?php readonly class C {}", "read-only classes", "8.2", "8.1", "readonly class C"},
        {"<?php trait T { const X = 1; }", "constants in traits", "8.2", "8.1", "trait T"},
        {"<?php class C { const int X = 1; }", "typed constants", "8.3", "8.2", "int"},
        {"<?php new A()->f();", "'new' without parentheses", "8.4", "8.3", "new A()"},
        {"<?php class C { public $a { get => __PROPERTY__; } }", "property hooks", "8.4", "8.3", "__PROPERTY__"},
        {"<?php class C { public private(set) int $a; }", "asymmetric visibility", "8.4", "8.3",
         "public private(set) int $a;"},
        {"<?php $x = $a |> f(...);", "operator |>", "8.5", "8.4", " |> "},
        {"<?php $y = clone($x, ['a' => 1]);", "'clone with'", "8.5", "8.4", "($x, ['a' => 1])"},
    };
    return Rows;
}

// Two levels are at work: `parseLevel` decides what the parser accepts, `level` which visitor
// judges the tree. Parsing "yield 1" at 8.5 and validating at 5.4 lets the visitor see the
// construct and report it.
Validated Validate(std::u16string code, std::string_view level, std::string_view parseLevel) {
    auto features = syntax::LanguageLevelOf(parseLevel);
    // An unknown parse level throws instead of falling back to a default, so a mistyped level
    // cannot pass as a result.
    if (!features)
        throw std::invalid_argument("parse level");
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, u"/test/levels.php", &sink, unit, factory, *features);
    unit->Parse(*factory, sink);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    // The initializers follow the field order Unit, Code, Syntax, Errors. Parser diagnostics go to
    // Syntax, so Errors starts empty and receives the visitor's reports alone.
    Validated result{std::shared_ptr<nodes::AstSourceUnit>(std::move(unit)), std::move(code), sink.TakeErrors(), {}};
    // Without a tree there is nothing to visit; the caller gets empty Errors and finds the
    // parser's diagnostics in Syntax.
    if (!result.Unit->Ast())
        return result;
    auto graph = controlflow::ClassRefGraph::Get(std::make_shared<nodes::tables::EmptyTables>());
    std::unique_ptr<BasePhpAnalysis> visitor;
    // "base" is handled first because it is no number: std::stoi below would throw on it.
    if (level == "base") {
        visitor = std::make_unique<BasePhpAnalysis>(graph, true);
    } else {
        // Expects "major.minor": "7.4" has its dot at 1 and gives Major 7 and Minor 4.
        std::size_t dot = level.find('.');
        text::Version version;
        version.Major = std::stoi(std::string(level.substr(0, dot)));
        version.Minor = std::stoi(std::string(level.substr(dot + 1)));
        visitor = AnalysisDriverFactory::CreatePhpAnalysisVisitor(version, graph, true);
    }
    // The visitor writes through this pointer, so it must be set before the visit, and `result`
    // must stay in place until the visit is over.
    visitor->SetErrors(&result.Errors);
    visitor->VisitGlobalCode(*result.Unit->Ast());
    return result;
}

} // namespace quorvale::php::nodes::validation::testing

namespace quorvale::php::nodes::validation::testing {

// `level` is also the parse level here, so it must be one that LanguageLevelOf knows, unlike in
// Validate, where the two can differ.
std::optional<Validated> ValidateFile(const std::string& path, std::string_view level) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked before the conversion, so bytes in another encoding yield no result instead of
    // reports on garbled text.
    if (!text::IsValidUtf8(bytes))
        return std::nullopt;
    return Validate(text::Utf8ToUtf16(bytes), level, level);
}

} // namespace quorvale::php::nodes::validation::testing
