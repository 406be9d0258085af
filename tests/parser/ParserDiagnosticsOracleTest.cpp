// The diagnostics of the parser's actions and node factory against `php -l`
// (PHP 8.2) on twin fixtures: ID-CASE.invalid.php raises diagnostic ID, and
// PHP rejects it on the same line; ID-CASE.valid.php, the same code made
// right, is accepted by both without any diagnostic. Assigning `new` by
// reference (181) is a known difference: PHP 8 rejects it as a syntax error,
// the parser accepts it with a warning. Beside them, a table of snippets at
// the edges of the grammar (negative offsets in strings, the end of the
// input) with PHP's verdicts, its error texts and the keys it reads.
#include "OracleAvailability.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ErrorInfo.h"
#include "syntax/IErrorSink.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::syntax {
namespace {

namespace fs = std::filesystem;

struct Report {
    int32_t Id;
    ErrorSeverity Severity;
    int32_t Line;
    std::string Text; // the message with its arguments
};

class LineSink final : public IErrorSink<Span> {
public:
    explicit LineSink(std::u16string_view text) : text_(text) {}
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
        Reports.push_back({info.Id(), info.Severity(), LineOf(span.Start()), text::Utf16ToUtf8(info.Format(args))});
    }
    std::vector<Report> Reports;

private:
    int32_t LineOf(int32_t offset) const {
        int32_t line = 1;
        for (std::size_t i = 0; i < text_.size() && static_cast<int32_t>(i) < offset; ++i)
            if (text_[i] == u'\n' || (text_[i] == u'\r' && (i + 1 == text_.size() || text_[i + 1] != u'\n')))
                ++line;
        return line;
    }
    std::u16string_view text_;
};

struct Verdict {
    bool Accepted = false;
    int32_t Line = 0; // of the first error, when rejected
    std::vector<Report> Reports;
    std::string Message; // PHP's
};

Verdict Ours(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::u16string text =
        text::Utf8ToUtf16(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    LineSink sink(text);
    auto unit = CodeSourceUnit::ParseCode(text, text::Utf8ToUtf16(path.string()), nullptr, &sink,
                                          LanguageFeatures::PhpLevel82, LexicalStates::INITIAL, 0);
    Verdict v;
    v.Message = sink.Reports.empty() ? std::string() : sink.Reports[0].Text;
    v.Reports = sink.Reports;
    v.Accepted = unit->Ast() != nullptr;
    for (const Report& r : sink.Reports)
        if (r.Severity == ErrorSeverity::Error || r.Severity == ErrorSeverity::FatalError) {
            v.Accepted = false;
            v.Line = r.Line;
            break;
        }
    return v;
}

/// `php -l`: compile errors count, as they do for the parser's checks.
Verdict Php(const fs::path& path) {
    std::string command = "php -n -d display_errors=stderr -d log_errors=0 -l '" + path.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[1024];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    Verdict v;
    v.Accepted = output.find("No syntax errors detected") != std::string::npos;
    // The error's place is the last line number of the message ("Unclosed
    // '{' on line 2 in ... on line 9" names the opening brace first).
    static const std::regex line(" on line ([0-9]+)");
    if (!v.Accepted)
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            v.Line = std::stoi((*it)[1]);
    v.Message = output.substr(0, output.find('\n'));
    return v;
}

std::string Describe(const std::vector<Report>& reports) {
    std::string out;
    for (const Report& r : reports)
        out += " " + std::to_string(r.Id) + "@" + std::to_string(r.Line);
    return out.empty() ? " none" : out;
}

TEST(ParserDiagnosticsOracleTest, TwinFixturesAgreeWithPhpLint) {
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    fs::path folder = fs::path(QV_SOURCE_DIR) / "tests" / "parser" / "fixtures" / "diagnostics";
    std::map<std::string, int32_t> cases; // stem -> diagnostic id
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        static const std::regex pattern("(([0-9]+)-[a-z0-9-]+)\\.(valid|invalid)\\.php");
        std::smatch match;
        if (std::regex_match(name, match, pattern))
            cases[match[1]] = std::stoi(match[2]);
    }
    std::set<int32_t> ids;
    for (const auto& [stem, id] : cases) {
        SCOPED_TRACE(stem);
        fs::path valid = folder / (stem + ".valid.php"), invalid = folder / (stem + ".invalid.php");
        if (!fs::exists(valid) || !fs::exists(invalid)) {
            ADD_FAILURE() << "a fixture without its twin";
            continue;
        }
        ids.insert(id);

        Verdict ours = Ours(valid), php = Php(valid);
        EXPECT_TRUE(php.Accepted) << "PHP: " << php.Message;
        EXPECT_TRUE(ours.Accepted && ours.Reports.empty()) << "valid twin, our reports:" << Describe(ours.Reports);

        ours = Ours(invalid);
        php = Php(invalid);
        EXPECT_FALSE(php.Accepted) << "PHP accepts the invalid twin";
        if (id == 181) {
            // PHP 8 rejects the construct; the parser keeps it with a warning.
            if (ours.Reports.size() != 1u) {
                ADD_FAILURE() << "one warning expected, our reports:" << Describe(ours.Reports);
                continue;
            }
            EXPECT_TRUE(ours.Accepted);
            EXPECT_EQ(ours.Reports[0].Id, 181);
            EXPECT_EQ(ours.Reports[0].Severity, ErrorSeverity::Warning);
            EXPECT_EQ(ours.Reports[0].Line, php.Line) << "PHP: " << php.Message;
            continue;
        }
        EXPECT_FALSE(ours.Accepted) << "we accept; PHP: " << php.Message;
        if (ours.Reports.empty())
            continue;
        EXPECT_EQ(ours.Reports[0].Id, id) << "our reports:" << Describe(ours.Reports);
        EXPECT_EQ(ours.Reports.size(), 1u) << "our reports:" << Describe(ours.Reports);
        EXPECT_EQ(ours.Line, php.Line) << "PHP: " << php.Message;
    }
    EXPECT_EQ(ids, (std::set<int32_t>{181, 1022, 1043, 2008, 2015, 2016, 2040, 2060}));
}

fs::path SnippetFolder(const char* name) {
    fs::path folder = fs::path(QV_BINARY_DIR) / "parser-oracle" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Accepted or rejected as `php -l` does, on the same line; where PHP says the
// input ended unexpectedly, so does the parser (for a brace left open PHP
// names the brace instead, at the end of the input too).
TEST(ParserDiagnosticsOracleTest, SnippetsAgreeWithPhpLint) {
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const char* const snippets[] = {
        // A negative integer offset in a simple interpolation (PHP 7.1).
        "<?php\necho \"$a[-1]\";\n",
        "<?php\necho \"x $a[-0] $a[-01] $a[-0x1f] $a[-1_0]\", `$a[-9223372036854775808]`;\n",
        "<?php\n$s = <<<EOT\n  $a[-12]\n  EOT;\n",
        // The sign takes digits only.
        "<?php\necho \"$a[--1]\";\n",
        "<?php\necho \"$a[-$b]\";\n",
        "<?php\necho \"$a[-b]\";\n",
        "<?php\necho \"$a[- 1]\";\n",
        "<?php\necho \"$a[-]\";\n",
        // The end of the input.
        "<?php\n$a = 1 +",
        "<?php\n$a = 1 +\n\n",
        "<?php\n$s = \"open",
        "<?php\n$s = <<<EOT\nbody\n",
        "<?php\nfunction f() {\n    return 1;\n",
        "<?php\nclass C {\n",
    };
    fs::path folder = SnippetFolder("snippets");
    for (std::size_t i = 0; i < std::size(snippets); ++i) {
        SCOPED_TRACE(snippets[i]);
        fs::path file = folder / ("s" + std::to_string(i) + ".php");
        std::ofstream(file, std::ios::binary) << snippets[i];
        Verdict ours = Ours(file), php = Php(file);
        EXPECT_EQ(ours.Accepted, php.Accepted) << "PHP: " << php.Message << "; ours: " << ours.Message;
        if (ours.Accepted) {
            EXPECT_TRUE(ours.Reports.empty()) << "our reports:" << Describe(ours.Reports);
            continue;
        }
        EXPECT_EQ(ours.Line, php.Line) << "PHP: " << php.Message << "; ours: " << ours.Message;
        bool atEnd = php.Message.find("unexpected end of file") != std::string::npos ||
                     php.Message.find("Unclosed '{'") != std::string::npos;
        EXPECT_EQ(ours.Message == "Syntax error: unexpected end of file", atEnd)
            << "PHP: " << php.Message << "; ours: " << ours.Message;
    }
}

/// The key of the first `$a[...]` inside a string, printed as var_export
/// prints it: an integer as digits, a text in single quotes.
std::string OurKey(const std::string& code) {
    std::u16string text = text::Utf8ToUtf16(code);
    auto unit = CodeSourceUnit::ParseCode(text, u"key.php", nullptr, nullptr, LanguageFeatures::PhpLevel82,
                                          LexicalStates::INITIAL, 0);
    if (!unit->Ast())
        return "no tree";
    helpers::TraverseChildrenVisitor visitor;
    std::vector<ast::LangElement*> stack{unit->Ast()}, children;
    while (!stack.empty()) {
        ast::LangElement* node = stack.back();
        stack.pop_back();
        if (auto* item = dynamic_cast<ast::ItemUse*>(node)) {
            if (auto* number = dynamic_cast<ast::LongIntLiteral*>(item->Index()))
                return std::to_string(number->Value());
            if (auto* string = dynamic_cast<ast::IStringLiteralValue*>(item->Index()))
                return "'" + text::Utf16ToUtf8(string->ToString()) + "'";
            return "another index";
        }
        children.clear();
        visitor.CollectChildren(node, &children);
        for (ast::LangElement* child : children)
            if (child)
                stack.push_back(child);
    }
    return "no index";
}

// A negative offset inside a string reads the key PHP reads: the integer
// when the digits are one, the text with its sign for -0, leading zeros,
// other bases, separators and numbers beyond 64 bits.
TEST(ParserDiagnosticsOracleTest, NegativeStringOffsetsReadPhpsKeys) {
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const char* const offsets[] = {"-1",
                                   "-0",
                                   "-01",
                                   "-10",
                                   "-0x1f",
                                   "-0b11",
                                   "-1_0",
                                   "-9223372036854775807",
                                   "-9223372036854775808",
                                   "-99999999999999999999"};
    // One PHP run prints every key its array access receives, one per line.
    std::string script = "<?php\n$a = new class implements ArrayAccess {\n"
                         "    function offsetGet($k): mixed { echo var_export($k, true), \"\\n\"; return ''; }\n"
                         "    function offsetExists($k): bool { return true; }\n"
                         "    function offsetSet($k, $v): void {}\n"
                         "    function offsetUnset($k): void {}\n"
                         "};\n";
    for (const char* offset : offsets)
        script += std::string("$s = \"$a[") + offset + "]\";\n";
    fs::path file = SnippetFolder("offsets") / "keys.php";
    std::ofstream(file, std::ios::binary) << script;
    std::string command = "php -n '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::vector<std::string> keys;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        keys.push_back(line);
    }
    ASSERT_EQ(keys.size(), std::size(offsets));
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(OurKey(std::string("<?php \"$a[") + offsets[i] + "]\";"), keys[i]) << offsets[i];
}

} // namespace
} // namespace quorvale::php::syntax
