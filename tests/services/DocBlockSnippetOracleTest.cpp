// Generated doc blocks over real code: above every function, method, class,
// property and constant of framework and application files, the block that a
// typed "/**" gives, written in with its tab stops at their defaults, leaves
// a file PHP compiles; PHPStan's doc parser reads every tag; the param tags
// name the routine's parameters in order, and a routine is called "void" or
// "Generator" only when its own body agrees (PHP-Parser, in
// tools/oracles/docblock_check.php).
#include "services/PHPDocSnippet.h"

#include "PlainTextSupport.h"

#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "../parser/ParserTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quorvale::languageserver::utils {
namespace {

namespace fs = std::filesystem;
namespace ast = php::syntax::ast;

/// At most this many blocks are written and checked, spread over all of them.
constexpr std::size_t MostBlocks = 1500;

/// The starts of the declarations a block is written for.
class Declarations final : public php::syntax::TreeVisitor {
public:
    // Offsets into the file's UTF-16 text, in the order the visitor meets the declarations. The
    // test uses them directly as indexes into the code string, so the string that was parsed and
    // the string that is indexed must be the same.
    std::vector<int32_t> Starts;
    // Like the overrides after it, this records the start first and then calls the base visit,
    // which goes on into the children. Without the base call a declaration nested in another, such
    // as a method in a class or a function in a function's body, would never be recorded.
    void VisitFunctionDecl(ast::FunctionDecl& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitFunctionDecl(x);
    }
    void VisitMethodDecl(ast::MethodDecl& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitMethodDecl(x);
    }
    void VisitNamedTypeDecl(ast::NamedTypeDecl& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitNamedTypeDecl(x);
    }
    void VisitFieldDeclList(ast::FieldDeclList& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitFieldDeclList(x);
    }
    void VisitConstDeclList(ast::ConstDeclList& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitConstDeclList(x);
    }
    void VisitGlobalConstDeclList(ast::GlobalConstDeclList& x) override {
        Starts.push_back(x.Span().Start());
        TreeVisitor::VisitGlobalConstDeclList(x);
    }
};

// One generated block and the place it belongs. Blocks are collected for the whole sample first
// and written to disk only after the selection, so each must remember its file and line.
struct Written {
    // Index into both the sample paths and the decoded codes, which are filled in step. It also
    // finds the unchanged file's verdict, because the originals come first in the list of compiled
    // paths.
    std::size_t File = 0;
    int32_t Line = 0; // 0-based line the block stands on
    std::u16string Block;
};

// Runs in four steps: build a block for each suitable declaration, pick an even share of them,
// write one copy of the source file per picked block, then let PHP and the checker script judge
// the copies. Each copy holds exactly one added block, so a refusal points to that block alone.
TEST(DocBlockSnippetOracleTest, BlocksAboveRealDeclarationsCompileParseAndAgreeWithTheCode) {
    // The command prints major and minor version without a separator, so PHP 8.2 gives "82". If
    // php is not installed, the output differs from "82" as well, and the test takes the same way
    // out.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION, PHP_MINOR_VERSION;' 2>/dev/null") !=
            "82" ||
        !fs::exists("/usr/share/php/PhpParser/autoload.php") ||
        !fs::exists("/usr/share/php/PHPStan/PhpDocParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("php, PHP-Parser or phpdoc-parser is not installed");
    if (!fs::is_directory("/usr/share/php/Illuminate") || !fs::is_directory("/usr/share/wordpress"))
        QV_ORACLE_UNAVAILABLE("the corpus is not installed");
    php::controlflow::analysis::FlowAnalysis::Install();
    php::controlflow::analysis::State::SetVisitorFactory(nullptr);

    std::vector<std::string> sample = services::testing::EvenSample("/usr/share/php/Illuminate", 50);
    for (std::string& path : services::testing::EvenSample("/usr/share/wordpress", 50))
        sample.push_back(std::move(path));
    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    std::vector<std::u16string> codes;
    std::vector<Written> blocks;
    for (std::size_t f = 0; f < sample.size(); ++f) {
        std::ifstream in(sample[f], std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        codes.push_back(quorvale::text::Utf8ToUtf16(read.str()));
        // This reference is good only until the next push_back into codes, which comes in the next
        // round of the loop. The blocks therefore keep a file index and not a reference or a view.
        const std::u16string& code = codes.back();
        auto file = project->Add(quorvale::text::Utf8ToUtf16(sample[f]), code);
        Declarations declarations;
        // The visitor takes a mutable node while the file hands out a const root. The cast is
        // acceptable because Declarations only reads spans and changes nothing in the tree.
        declarations.VisitElement(const_cast<ast::GlobalCode*>(&file->Root()));
        std::vector<std::size_t> lineStarts{0};
        for (std::size_t i = 0; i < code.size(); ++i)
            if (code[i] == u'\n')
                lineStarts.push_back(i + 1);
        for (const int32_t start : declarations.Starts) {
            // Finds the first line start beyond the declaration and steps back one. With line
            // starts {0, 6, 20} and a declaration at 10, the search stops at index 2, so the line
            // is 1. The entry 0 at the front keeps the result from going below zero.
            const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<std::size_t>(start));
            const std::size_t line = static_cast<std::size_t>(after - lineStarts.begin()) - 1;
            // Only declarations that begin their line: the block goes above it.
            const std::u16string_view before =
                std::u16string_view(code).substr(lineStarts[line], static_cast<std::size_t>(start) - lineStarts[line]);
            if (before.find_first_not_of(u" \t") != std::u16string_view::npos)
                continue;
            // The line's end includes its line feed; the last line has no following start and ends
            // with the text.
            const std::size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : code.size();
            // The resolver is given the declaration's whole line as start and length, not the
            // declaration's own span. Lines for which it finds nothing are skipped.
            PHPDocDeclarationResolver resolver(static_cast<int32_t>(lineStarts[line]),
                                               static_cast<int32_t>(end - lineStarts[line]));
            if (!resolver.Resolve(file->Root().Statements()))
                continue;
            PHPDocSnippet::BlockOptions options;
            options.Project = project.get();
            std::optional<std::u16string> block =
                PHPDocSnippet::BuildBlock(resolver, options, false, u"\n", std::u16string(before));
            if (block && !block->empty())
                blocks.push_back(Written{f, static_cast<int32_t>(line), std::move(*block)});
        }
    }
    // Keeps the test from passing on a handful of blocks, for instance when the resolver stops
    // finding declarations.
    ASSERT_GT(blocks.size(), 1000u);
    std::vector<Written> chosen;
    // Spreads the picks evenly by integer division. With 4000 blocks, 1500 are taken, at 0, 2, 5,
    // 8 and so on; with 1200 blocks, each index maps to itself and all are taken.
    for (std::size_t i = 0; i < std::min(blocks.size(), MostBlocks); ++i)
        chosen.push_back(blocks[i * blocks.size() / std::min(blocks.size(), MostBlocks)]);

    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qv-docblocks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> paths;
    std::ofstream list(dir / "blocks.txt");
    for (std::size_t f = 0; f < sample.size(); ++f) {
        // The unchanged files go into paths before the copies. The verdict lookup below relies on
        // this order: original f is at f, copy b at sample.size() + b.
        paths.push_back((dir / ("o" + std::to_string(f) + ".php")).string());
        std::ofstream(paths.back(), std::ios::binary) << quorvale::text::Utf16ToUtf8(codes[f]);
    }
    for (std::size_t b = 0; b < chosen.size(); ++b) {
        const std::u16string& code = codes[chosen[b].File];
        std::size_t at = 0;
        for (int32_t line = 0; line < chosen[b].Line; ++line)
            at = code.find(u'\n', at) + 1;
        paths.push_back((dir / ("b" + std::to_string(b) + ".php")).string());
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before PHP opens it. The block carries no final line break, so one is added to
        // push the declaration to the next line.
        std::ofstream(paths.back(), std::ios::binary)
            << quorvale::text::Utf16ToUtf8(code.substr(0, at) + chosen[b].Block + u"\n" + code.substr(at));
        list << paths.back() << '\t' << chosen[b].Line + 1 << '\n';
    }
    // The checker reads this list in another process, so it must be closed, and thereby flushed,
    // before the script starts.
    list.close();
    // Runs parallel to paths and gives for each path the index of the sample file it comes from,
    // so an original and its copies share one number.
    std::vector<std::size_t> family;
    for (std::size_t f = 0; f < sample.size(); ++f)
        family.push_back(f);
    for (const Written& written : chosen)
        family.push_back(written.File);
    const std::vector<php::syntax::testing::Verdict> compiled =
        php::syntax::testing::PhpCompileVerdicts(paths, dir, php::syntax::testing::Php82, family);
    // Keyed by the index into chosen. A block gets one reason at most: a compile failure entered
    // first is not replaced by the checker's answer.
    std::map<std::size_t, std::string> failures;
    // A copy counts as a failure only if PHP accepts the unchanged file; otherwise the refusal
    // says nothing about the block.
    for (std::size_t b = 0; b < chosen.size(); ++b)
        if (compiled[chosen[b].File].Accepted && !compiled[sample.size() + b].Accepted)
            failures[b] = "PHP refuses the file";

    std::map<std::string, std::size_t> outcomes;
    std::istringstream checked(quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=-1 '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/docblock_check.php' '" +
        (dir / "blocks.txt").string() + "' 2>/dev/null"));
    std::size_t answered = 0;
    for (std::string line; std::getline(checked, line);) {
        std::istringstream fields(line);
        std::size_t index = 0;
        std::string outcome;
        fields >> index >> outcome;
        // An answer for an unknown block is not counted, so it cannot make up for a missing one in
        // the comparison of answered with chosen.
        if (index >= chosen.size())
            continue;
        ++answered;
        ++outcomes[outcome];
        // A file PHP-Parser cannot read, or a line PHP-Parser gives the
        // block to no declaration of (an attribute or comment between), is
        // counted, not judged.
        if (outcome != "OK" && outcome != "NONODE" && outcome != "PARSE" && !failures.count(index))
            failures[index] = line;
    }
    fs::remove_all(dir);
    // If the script stops early, the blocks it never reached have no outcome and would look like
    // successes; this count reveals them.
    EXPECT_EQ(answered, chosen.size());
    std::size_t shown = 0;
    // Only the first 20 failures are printed in full; the check after the loop still reports their
    // total number.
    for (const auto& [index, why] : failures)
        if (++shown <= 20)
            ADD_FAILURE() << sample[chosen[index].File] << ":" << chosen[index].Line + 1 << ": " << why << "\n"
                          << quorvale::text::Utf16ToUtf8(chosen[index].Block);
    EXPECT_EQ(failures.size(), 0u);
    std::cout << "blocks " << blocks.size() << ", checked " << chosen.size();
    for (const auto& [outcome, count] : outcomes)
        std::cout << ", " << outcome << " " << count;
    std::cout << "\n";
}

} // namespace
} // namespace quorvale::languageserver::utils
