// What the composers and the inline values produce is PHP that PHP accepts:
// class names from every corpus file name, namespaces from every corpus
// folder, and the expressions of a stop on every line of corpus files. Each
// list is checked by one `php -l` of a file that holds all of it.
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../nodes/SemanticParseSupport.h"
#include "codesense/compose/ComposeClassNameCompletion.h"
#include "codesense/compose/ComposeNamespaceCompletion.h"
#include "codesense/debuginlines/InlineValuesResolver.h"
#include "nodes/GlobalCodeNode.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvale::php::codesense::compose {
namespace {

using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

// File and folder names no corpus has, each a way to break a name.
const char* const kOddNames[] = {
    "2fa",
    "a+b",
    "list",
    "string",
    "String",
    "mixed",
    "never",
    "iterable",
    "self",
    "parent",
    "static",
    "null",
    "TRUE",
    "false",
    "void",
    "int",
    "float",
    "bool",
    "array",
    "callable",
    "object",
    "class",
    "fn",
    "match",
    "readonly",
    "enum",
    "function",
    "namespace",
    "__halt_compiler",
    "a b",
    "a-b",
    "a.b",
    "a~b",
    "a#b",
    "a__b",
    "a  b",
    "-a",
    "_",
    "__",
    "é",
    "Ünïcode",
    "日本",
    "a\xc2\xa0" "b",
    "a'b",
    "a\"b",
    "a$b",
    "a(b)",
    "a,b",
    "a;b",
    "a@b",
    "a%b",
    "a&b",
    "a=b",
    "a!b",
    "a[b]",
    "a{b}",
    "a\\b",
    "0",
    "007",
    "x1",
    "X_",
    "Default",
    "INDEX",
    "untitled",
    "yield",
    "print",
    "die",
    "exit",
    "echo",
    "new",
    "clone",
    "goto",
    "const",
    "use",
    "insteadof",
    "abstract",
    "final",
    "interface",
    "trait",
};

// Lints `code` with one PHP run; "" when PHP accepts it, else PHP's message.
std::string Lint(const std::string& code, bool& available) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file. Within one process the name is reused, which works because each lint removes its file
    // before returning.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv-compose-oracle-" + std::to_string(::getpid()) + ".php"))
            .string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before PHP reads it.
    std::ofstream(path, std::ios::binary) << code;
    // -n ignores php.ini, so local settings cannot change the verdict, and -l parses without
    // running the code. Standard error is merged in so that the shell's complaint about a missing
    // php reaches the check below.
    const std::string output = quorvale::testing::ReadCommandOutput("php -n -l '" + path + "' 2>&1");
    std::filesystem::remove(path);
    available = !output.empty() && output.find("not found") == std::string::npos;
    return output.find("No syntax errors detected") != std::string::npos ? "" : output;
}

// The text of a code line, for a failure message.
std::string LineOf(const std::string& code, const std::string& message) {
    const std::size_t at = message.rfind("on line ");
    // Without a line number there is nothing to look up, so the message is returned as it came.
    if (at == std::string::npos)
        return message;
    const int line = std::stoi(message.substr(at + 8));
    std::istringstream lines(code);
    std::string text;
    // The body is empty because getline does the work: after the loop, text holds the last line
    // read, counted from 1 as PHP counts.
    for (int i = 1; i <= line && std::getline(lines, text); ++i) {
    }
    return message + " at: " + text;
}

// One lint of the whole list; a failure names the first line PHP refused.
#define QV_EXPECT_PHP_ACCEPTS(code)                                                                                    \
    do {                                                                                                               \
        bool available = false;                                                                                        \
        const std::string failure = Lint(code, available);                                                             \
        if (!available)                                                                                                \
            QV_ORACLE_UNAVAILABLE("php is not installed");                                                             \
        EXPECT_EQ(failure, "") << LineOf(code, failure);                                                               \
    } while (false)

TEST(ComposeOracleTest, ComposedClassNamesArePhpClassNames) {
    // A set lints each name once, however many files lead to it, and its sorted order keeps the
    // generated code the same between runs.
    std::set<std::u16string> names;
    auto add = [&](std::u16string_view file) {
        // An empty result means the composer declined the file name. It is skipped, since only
        // names that would really be offered have to be valid.
        std::u16string name = ComposeClassNameCompletion::GuessClassName(file);
        if (!name.empty())
            names.insert(std::move(name));
    };
    for (const std::string& file : quorvale::testing::CorpusFiles())
        add(Utf8ToUtf16(file));
    for (const char* odd : kOddNames)
        add(u"/work/" + Utf8ToUtf16(odd) + u".php");
    // Guards against a hollow pass: PHP would also accept a file with almost no classes in it.
    ASSERT_GT(names.size(), 20u);
    std::string code = "<?php\n";
    std::size_t index = 0;
    for (const std::u16string& name : names)
        code += "namespace Qv\\N" + std::to_string(index++) + " { class " + Utf16ToUtf8(name) + " {} }\n";
    QV_EXPECT_PHP_ACCEPTS(code);
}

TEST(ComposeOracleTest, ComposedNamespacesArePhpNamespaces) {
    std::set<std::u16string> namespaces;
    auto add = [&](std::u16string_view relative) {
        std::u16string name = ComposeNamespaceCompletion::GuessNamespace(relative);
        if (!name.empty())
            namespaces.insert(std::move(name));
    };
    // GuessNamespace takes a path relative to the project, so the library root is cut off first.
    // No root is a prefix of another, so a file is added at most once; files outside the three
    // roots are left out.
    for (const std::string& file : quorvale::testing::CorpusFiles())
        for (const char* root : {"/usr/share/php/", "/usr/share/wordpress/", "/usr/share/mediawiki/"})
            if (file.starts_with(root))
                add(Utf8ToUtf16(file.substr(std::string(root).size())));
    // Each odd folder is tried as the first part and again below src, because the position
    // matters: PHP reads a leading "namespace\" as a relative name, while the same word is allowed
    // in a later part.
    for (const char* odd : kOddNames) {
        add(Utf8ToUtf16(odd) + u"/x.php");
        add(u"src/" + Utf8ToUtf16(odd) + u"/x.php");
    }
    ASSERT_GT(namespaces.size(), 20u);
    std::string code = "<?php\n";
    // The unbraced form lets one file hold the whole list, as each statement ends the namespace
    // before it. PHP does not allow it to be mixed with the braced form in one file.
    for (const std::u16string& name : namespaces)
        code += "namespace " + Utf16ToUtf8(name) + ";\n";
    QV_EXPECT_PHP_ACCEPTS(code);
}

TEST(ComposeOracleTest, InlineValueExpressionsArePhpExpressions) {
    using debuginlines::InlineValuesResolver;
    const std::vector<std::string> corpus = quorvale::testing::CorpusFiles();
    // There are no made-up inputs here as in the two tests above, so without a corpus nothing
    // would be checked.
    if (corpus.empty())
        QV_SKIP_OR_FAIL_UNDER_CI("corpus missing", "no corpus files");
    std::set<std::u16string> expressions;
    std::size_t stops = 0;
    // Spreads at most 200 files over the corpus. With 450 files the step is 2, which alone would
    // visit 225, so the loop's second condition ends it once i reaches 400.
    const std::size_t step = std::max<std::size_t>(1, corpus.size() / 200);
    for (std::size_t i = 0; i < corpus.size() && i / step < 200; i += step) {
        std::ifstream in(corpus[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::u16string code = Utf8ToUtf16(bytes);
        auto parse = nodes::testing::ParseSemantic(code);
        syntax::ast::GlobalCode* root = parse->Root();
        if (!root)
            continue;
        const nodes::GlobalCodeNode& file = nodes::GlobalCodeNode::GetNode(*root);
        text::snapshot::TextSnap lines(nullptr, code, 0);
        for (int32_t line = 0; line <= lines.Count(); ++line) {
            const syntax::Span stop = InlineValuesResolver::GetStopRange(lines, line);
            syntax::ast::LangElement* scope = InlineValuesResolver::ResolveFunctionScope(file, stop);
            // A stop outside any function has no scope element, so the resolver gets the root of
            // the file instead.
            InlineValuesResolver resolver(scope ? scope : root, stop);
            // The callback has to be added before Run, which delivers the values through it.
            // Values that IsShown rejects are left out of the lint.
            resolver.AddCallback([&](InlineValuesResolver::InlineValue value) {
                if (InlineValuesResolver::IsShown(value))
                    expressions.insert(value.EvalExpression);
            });
            resolver.Run();
            ++stops;
        }
    }
    // The number of stops tells an empty run, where no file was parsed, from a resolver that
    // yields too little.
    ASSERT_GT(expressions.size(), 100u) << stops << " stops";
    std::string code = "<?php\n";
    // Each expression becomes a statement on its own line, so a reported line leads to one
    // expression. Undefined variables do no harm, since the code is only parsed.
    for (const std::u16string& expression : expressions)
        code += Utf16ToUtf8(expression) + ";\n";
    QV_EXPECT_PHP_ACCEPTS(code);
}

} // namespace
} // namespace quorvale::php::codesense::compose
