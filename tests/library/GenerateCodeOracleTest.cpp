// The generated source of every type, global function and global constant of
// the default books, judged by PHP 8.2's own parser
// (PhpToken::tokenize(..., TOKEN_PARSE)), all sources in one PHP run; every
// source PHP accepts must also parse with our parser at PHP 8.4.
#include "LibraryNodesSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "library/nodes/ManualNodes.h"
#include "parser/CodeSourceUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::php::library {
namespace {

using testing::U8;

/// One generated file as the editor would get it.
struct Source {
    // Names the book, the kind and the declaration, for use in failure messages.
    std::string What;
    std::u16string Code;
    /// A row PHP is known to refuse: not judged, only counted.
    const char* Listed = nullptr;
};

// The vector starts with the opening tag and a blank line, because GenerateCode appends to what is
// there and PHP would read untagged text as plain output. The reported line is not used here.
std::u16string FileText(const BaseLibraryNode& node) {
    std::vector<std::u16string> lines{u"<?php // Generated code", u""};
    int32_t line = -1;
    node.GenerateCode(lines, &node, line);
    std::u16string code;
    for (const auto& text : lines) {
        code += text;
        code += u'\n';
    }
    return code;
}

/// Functions whose names PHP's grammar keeps as keywords: exit and die, which
/// PHP 8.4 declares as functions, and the constructs the core library
/// presents as functions.
const char* KeywordFunction(std::u16string_view name) {
    // The returned text goes into Source::Listed as the reason for not judging the row; null means
    // the source is judged normally. String literals live for the whole program, so keeping the
    // bare pointer is fine.
    if (testing::IsAnyOf(name, {u"exit", u"die", u"include", u"include_once", u"require", u"require_once", u"clone"}))
        return "function named like a keyword";
    return nullptr;
}

// Types, functions and constants are counted as their sources are added, so these three add up to
// the number of sources.
struct Counts {
    std::size_t Books = 0, Types = 0, Functions = 0, Constants = 0;
};

std::vector<Source> DefaultBookSources(Counts& counts) {
    std::vector<Source> sources;
    const auto libraries = ManualNodes::GetBookNodes(ManualNodes::DefaultBooks());
    // The test compares this with the number of default books, so a book that yields no library is
    // noticed.
    counts.Books = libraries.size();
    for (const auto& library : libraries) {
        const std::string book = U8(library->Name().View());
        // The increment sits inside the condition: it runs only after the cast succeeds, and its
        // result is nonzero, so it counts the node without changing the outcome. The loops for
        // functions and constants work the same way.
        for (const nodes::ITypeNode* type : library->Types())
            if (const auto* node = dynamic_cast<const BaseLibraryNode*>(type); node && ++counts.Types)
                sources.push_back({book + ": type " + U8(type->Name().View()), FileText(*node)});
        for (const nodes::IFunctionNode* function : library->Functions())
            if (const auto* node = dynamic_cast<const BaseLibraryNode*>(function); node && ++counts.Functions)
                sources.push_back({book + ": function " + U8(function->Name().View()), FileText(*node),
                                   KeywordFunction(function->Name().View())});
        for (const nodes::IConstantNode* constant : library->Constants())
            if (const auto* node = dynamic_cast<const BaseLibraryNode*>(constant); node && ++counts.Constants)
                sources.push_back({book + ": constant " + U8(constant->Name().View()), FileText(*node)});
    }
    return sources;
}

/// Line `number` (1-based) of the source, or its first lines when the
/// verdict names none.
std::string Excerpt(const std::u16string& code, const std::string& verdict) {
    // Zero stands for "no line named", which works because real lines count from 1.
    std::size_t number = 0;
    if (std::size_t at = verdict.find(" line "); at != std::string::npos)
        number = std::strtoul(verdict.c_str() + at + 6, nullptr, 10);
    std::istringstream in(U8(code));
    std::string result;
    std::size_t index = 0;
    for (std::string line; std::getline(in, line);) {
        ++index;
        // With a number, just that line is kept; with zero, the first 12 lines are.
        if (number == 0 ? index <= 12 : index == number)
            result += "\n    " + line;
    }
    return result;
}

TEST(GenerateCodeOracleTest, DefaultBooksGenerateSourcesPhpParses) {
    constexpr std::size_t MaxExamples = 20;
    // The command echoes the major version without a newline, so it can be compared exactly. A
    // missing php leaves no "8" to match, and its error message is discarded.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null") != "8")
        QV_ORACLE_UNAVAILABLE("php 8 is not installed");
    Counts counts;
    const std::vector<Source> sources = DefaultBookSources(counts);
    ASSERT_EQ(counts.Books, ManualNodes::DefaultBooks().size());

    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qv-gencode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto bundle = dir / "sources.bin";
    {
        // The stream lives in its own block so that it is closed, and its buffer written out,
        // before PHP opens the file.
        std::ofstream out(bundle, std::ios::binary);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            // The separator goes between sources and not after the last, so three sources get two
            // NUL bytes.
            if (i > 0)
                out << '\0';
            out << U8(sources[i].Code);
        }
    }
    const std::string output =
        quorvale::testing::ReadCommandOutput("php -d memory_limit=-1 " + std::string(QV_SOURCE_DIR) +
                                             "/tools/oracles/token_parse.php " + bundle.string() + " 2>/dev/null");
    // Clean-up comes before the assertion below, since a failed ASSERT returns from the test at
    // once and would leave the directory behind.
    std::filesystem::remove_all(dir);

    std::vector<std::string> verdicts;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        verdicts.push_back(line);
    // Verdict i belongs to source i. The loop below indexes both vectors together, so unequal
    // sizes must end the test here.
    ASSERT_EQ(verdicts.size(), sources.size()) << "the PHP script stopped early";

    std::size_t accepted = 0, listed = 0, listedRefused = 0, refused = 0, ourRefusals = 0;
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the verdict begins with "OK ".
        const bool ok = verdicts[i].rfind("OK ", 0) == 0;
        if (sources[i].Listed) {
            ++listed;
            // Adding the negated bool counts one for a refusal and nothing for an acceptance.
            listedRefused += !ok;
            std::cout << "listed (" << sources[i].Listed << ", " << (ok ? "accepted" : "refused")
                      << "): " << sources[i].What << "\n";
            // Listed rows leave here whatever the verdict, so they count neither as accepted nor
            // as refused and never reach our parser.
            continue;
        }
        if (!ok) {
            ++refused;
            // The limit of 20 is shared by both kinds of refusal and bounds just the examples; the
            // counters go on.
            if (examples.size() < MaxExamples)
                examples.push_back(sources[i].What + ": " + verdicts[i] + Excerpt(sources[i].Code, verdicts[i]));
            continue;
        }
        ++accepted;
        auto unit = syntax::CodeSourceUnit::ParseCode(sources[i].Code, u"generated.php", nullptr, nullptr,
                                                      syntax::LanguageFeatures::PhpLevel84);
        // A missing syntax tree is what counts as a refusal. These sources stay in accepted too,
        // because that number speaks for PHP alone.
        if (!unit->Ast()) {
            ++ourRefusals;
            // There is no verdict to take a line number from, so the empty string makes Excerpt
            // show the first 12 lines.
            if (examples.size() < MaxExamples)
                examples.push_back(sources[i].What + ": our parser refuses it" + Excerpt(sources[i].Code, ""));
        }
    }
    // The totals are printed on success as well. Accepted, refused and listed together make up all
    // sources, since each one takes exactly one of the three paths.
    std::cout << counts.Books << " books (" << counts.Types << " types, " << counts.Functions << " functions, "
              << counts.Constants << " constants), " << sources.size() << " sources: " << accepted
              << " accepted by PHP, " << refused << " refused; " << listed << " listed rows (" << listedRefused
              << " refused); our parser refuses " << ourRefusals << "\n";
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(ourRefusals, 0u);
    for (const auto& example : examples)
        ADD_FAILURE() << example;
}

} // namespace
} // namespace quorvale::php::library
