// Caret recognition over a real framework: `FindNodeAt` with the completion
// flags at every "->", "::", "new ", "$", "(" and statement start of the
// files (buffers lexed and trees parsed beforehand), and the scope finder
// alone at the same places. Reports p50, p99 and the maximum per call and
// the allocations per call.
//
// usage: findnode_bench [FOLDER]   (default: /usr/share/php/Illuminate)

#include "AllocationCounter.h"
#include "codesense/parser/FindScopeVisitor.h"
#include "codesense/parser/ParserFactory.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/SemanticParseSupport.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::codesense::parser;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One file ready for both measurements. The tree and the buffer come from the same UTF-16 text, so
// an offset in `Sites` is valid in either.
struct File {
    std::unique_ptr<nodes::testing::SemanticParse> Parse;
    std::unique_ptr<TokensBuffer> Buffer;
    std::vector<int32_t> Sites;
};

// In nanoseconds; the printing code divides by 1000 for microseconds.
struct Figures {
    double P50, P99, Max;
};

// Sorts its own copy and truncates the rank: of 200 figures p50 is at index 99 (0.5 * 199 = 99.5)
// and p99 at index 197.
Figures Percentiles(std::vector<double> nanos) {
    std::sort(nanos.begin(), nanos.end());
    auto at = [&](double q) { return nanos[static_cast<std::size_t>(q * static_cast<double>(nanos.size() - 1))]; };
    return {at(0.5), at(0.99), nanos.back()};
}

bool IsStatementEnd(syntax::Tokens token) {
    return token == syntax::Tokens::T_SEMI || token == syntax::Tokens::T_LBRACE || token == syntax::Tokens::T_RBRACE;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    std::vector<fs::path> paths;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".php")
            paths.push_back(it->path());
    std::sort(paths.begin(), paths.end());
    std::vector<File> files;
    std::size_t sites = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::u16string code = quorvale::text::Utf8ToUtf16(content);
        File file;
        file.Parse = nodes::testing::ParseSemantic(code);
        // Without a root there is no tree to search, so the file is dropped before it is lexed or
        // its carets are counted.
        if (!file.Parse->Root())
            continue;
        file.Buffer =
            std::make_unique<TokensBuffer>(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
                                           syntax::LanguageFeatures::PhpLevel84);
        const auto tokens = file.Buffer->AllTokens();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const TokenInfo& token = tokens[i];
            using syntax::Tokens;
            // Where the caret goes: directly behind an arrow, "::" or "(", so "$a->" at offset 0
            // gives 4; behind the token that follows `new`, usually whitespace, so "new Foo" gives
            // 4 and not 3; one past the start of a variable, so "$item" at 10 gives 11 with the
            // name still to its right; and at the end of whitespace after a statement end, where
            // the next statement would start. The last token has no successor, hence the bound on
            // i + 1.
            if (token.Token == Tokens::T_OBJECT_OPERATOR || token.Token == Tokens::T_NULLSAFE_OBJECT_OPERATOR ||
                token.Token == Tokens::T_DOUBLE_COLON || token.Token == Tokens::T_LPAREN)
                file.Sites.push_back(token.Span.End());
            else if (token.Token == Tokens::T_NEW && i + 1 < tokens.size())
                file.Sites.push_back(tokens[i + 1].Span.End());
            else if (token.Token == Tokens::T_VARIABLE)
                file.Sites.push_back(token.Span.Start() + 1);
            else if (IsStatementEnd(token.Token) && i + 1 < tokens.size() &&
                     tokens[i + 1].Token == Tokens::T_WHITESPACE)
                file.Sites.push_back(tokens[i + 1].Span.End());
        }
        sites += file.Sites.size();
        files.push_back(std::move(file));
    }
    std::printf("%zu files, %zu carets\n", files.size(), sites);

    // The rule table is built on the first call: not part of any caret's cost.
    if (!files.empty() && !files.front().Sites.empty())
        ParserFactory::FindNodeAt(&nodes::GlobalCodeNode::GetNode(*files.front().Parse->Root()),
                                  files.front().Sites.front(), *files.front().Buffer, files.front().Sites.front(), 10);
    std::vector<double> find, scope;
    find.reserve(sites);
    scope.reserve(sites);
    uint64_t findAllocations = 0, scopeAllocations = 0, recognised = 0;
    for (File& file : files) {
        const nodes::GlobalCodeNode* node = &nodes::GlobalCodeNode::GetNode(*file.Parse->Root());
        for (int32_t offset : file.Sites) {
            const uint64_t before = quorvale::bench::AllocationCounter::Count();
            const auto start = Clock::now();
            // Tree and buffer hold the same text here, so one offset serves both as the place in
            // the tree and as the caret in the buffer.
            auto info = ParserFactory::FindNodeAt(node, offset, *file.Buffer, offset, 10);
            const auto end = Clock::now();
            findAllocations += quorvale::bench::AllocationCounter::Count() - before;
            recognised += info != nullptr;
            // Frees the result after the clock has stopped, so its release falls into neither the
            // recognition nor the scope figures.
            info.reset();
            find.push_back(std::chrono::duration<double, std::nano>(end - start).count());

            const uint64_t beforeScope = quorvale::bench::AllocationCounter::Count();
            const auto scopeStart = Clock::now();
            auto found = FindScopeVisitor::FindScope(file.Parse->Root(), offset);
            const auto scopeEnd = Clock::now();
            scopeAllocations += quorvale::bench::AllocationCounter::Count() - beforeScope;
            scope.push_back(std::chrono::duration<double, std::nano>(scopeEnd - scopeStart).count());
        }
    }
    const Figures f = Percentiles(find);
    const Figures s = Percentiles(scope);
    std::printf("FindNodeAt: p50 %.2f us, p99 %.2f us, max %.1f us; %.2f allocations per call; %llu recognised\n",
                f.P50 / 1000, f.P99 / 1000, f.Max / 1000,
                static_cast<double>(findAllocations) / static_cast<double>(std::max<std::size_t>(sites, 1)),
                static_cast<unsigned long long>(recognised));
    std::printf("FindScope:  p50 %.2f us, p99 %.2f us, max %.1f us; %.2f allocations per call\n", s.P50 / 1000,
                s.P99 / 1000, s.Max / 1000,
                static_cast<double>(scopeAllocations) / static_cast<double>(std::max<std::size_t>(sites, 1)));

    // The deep inputs: a 100,000-token line and 50,000 nested "(" before the caret.
    std::u16string line = u"<?php $a = 1";
    // Each "+1" is two tokens, so 50,000 of them make the 100,000 tokens in front of the caret.
    for (int i = 0; i < 50000; ++i)
        line += u"+1";
    line += u"; $b->";
    std::u16string nested = u"<?php f(";
    for (int i = 0; i < 50000; ++i)
        nested += u"(";
    std::u16string closed = nested;
    for (int i = 0; i < 50000; ++i)
        closed += u")";
    // The extra ")" closes the parenthesis of the call itself, so all 50,001 pairs are balanced
    // before the arrow.
    closed += u")->";
    // The tree of this short text serves all three deep inputs, which are lexed but not parsed
    // into trees of their own.
    auto small = nodes::testing::ParseSemantic(u"<?php ");
    const nodes::GlobalCodeNode* smallNode = &nodes::GlobalCodeNode::GetNode(*small->Root());
    // Deduction turns the literals into const char*, so names of different lengths share one pair
    // type and fit one list.
    for (const auto& [name, text] : {std::pair{"100,000-token line", line}, std::pair{"50,000 open (", nested},
                                     std::pair{"50,000 closed ()", closed}}) {
        double best = 1e18;
        for (int round = 0; round < 5; ++round) {
            // A fresh buffer per round, so no round can profit from state an earlier one left in
            // it.
            TokensBuffer buffer(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, text, 0),
                                syntax::LanguageFeatures::PhpLevel84);
            // Called for its effect: the tokens are ready before the clock starts.
            buffer.AllTokens();
            const auto offset = static_cast<int32_t>(text.size());
            const auto start = Clock::now();
            // Tree place and caret differ here: 6 is the length of the small text "<?php ", so it
            // is the end of the small tree's text, while `offset` is the end of the long text in
            // the buffer.
            auto info = ParserFactory::FindNodeAt(smallNode, 6, buffer, offset, 10);
            // The clock is read while `info` still lives, so its release is not timed. The minimum
            // is kept because interference from other work tends to lengthen a round.
            best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::printf("%s: %.3f ms (best of five, buffer lexed)\n", name, best);
    }
    return 0;
}
