// The caret grammar over a real framework: "isMemberOf" at every "->",
// "isStaticMemberOf" at every "::" and "expression" before every "(" of the
// files (buffers lexed beforehand), each a recognition of its own with its
// own arena. Reports ns per consumed token, the allocations per recognition
// and the cost of deciding a `Language` lookup (medians of five rounds).
//
// usage: caret_bench [FOLDER]   (default: /usr/share/php/Illuminate)

#include "codesense/parser/Language.h"
#include "codesense/parser/Parser.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Grows with each call of the replaced operator new below, library code included. Relaxed order is
// enough for a plain tally that publishes no other data.
std::atomic<uint64_t> allocations{0};

} // namespace

// Replaces the global allocation function for the whole program. The default array forms end here
// too and are counted; over-aligned requests take another overload and are not. The memory comes
// from malloc, so the deletes below must release it with free.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-size request becomes one byte, since malloc(0) may return null and null is read here
    // as out of memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace quorvale::php;
using namespace quorvale::php::codesense::parser;
namespace fs = std::filesystem;

namespace {

// One recognition to run: `file` is a position in `buffers`, `index` the token where the backward
// walk starts, and `symbol` a string literal naming the rule, so nothing here owns memory.
struct Site {
    std::size_t file;
    int32_t index;
    const char* symbol;
};

// Takes a copy, so the caller's order survives. Five rounds give index 2; an even count gives the
// upper of the two middle values. The input must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    std::vector<std::unique_ptr<TokensBuffer>> buffers;
    std::vector<Site> sites;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".php")
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto snapshot =
            std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, quorvale::text::Utf8ToUtf16(content), 0);
        auto buffer = std::make_unique<TokensBuffer>(snapshot, syntax::LanguageFeatures::PhpLevel84);
        auto tokens = buffer->AllTokens();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            switch (tokens[i].Token) {
            case syntax::Tokens::T_OBJECT_OPERATOR:
            case syntax::Tokens::T_NULLSAFE_OBJECT_OPERATOR:
                // The buffer is stored only after this scan, so its position will be the present
                // `buffers.size()`: while the third file is scanned, its sites get 2.
                sites.push_back({buffers.size(), index, "isMemberOf"});
                break;
            case syntax::Tokens::T_DOUBLE_COLON:
                sites.push_back({buffers.size(), index, "isStaticMemberOf"});
                break;
            case syntax::Tokens::T_LPAREN:
                // The expression ends at the token before the parenthesis: a "(" at token 7 gives
                // site 6. At token 0 nothing precedes it.
                if (index > 0)
                    sites.push_back({buffers.size(), index - 1, "expression"});
                break;
            default:
                break;
            }
        }
        buffers.push_back(std::move(buffer));
    }
    if (buffers.empty()) {
        std::printf("caret grammar: no files under %s\n", folder.c_str());
        return 1;
    }

    const SymbolRef symbols[] = {SymbolTable::Intern("isMemberOf"), SymbolTable::Intern("isStaticMemberOf"),
                                 SymbolTable::Intern("expression")};
    auto symbolOf = [&](const char* name) {
        for (const SymbolRef& symbol : symbols)
            if (symbol.Name == name)
                return symbol;
        return symbols[0];
    };

    constexpr int Rounds = 5;
    std::vector<double> seconds;
    uint64_t consumed = 0, matched = 0, evaluations = 0, allocated = 0;
    for (int round = 0; round < Rounds; ++round) {
        // The totals restart each round and `allocated` is overwritten, so the printed counts are
        // those of the last round; the times are kept for all five.
        consumed = matched = evaluations = 0;
        const uint64_t before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        for (const Site& site : sites) {
            TokensBuffer& buffer = *buffers[site.file];
            CodeSenseContext context;
            context.Tokens = &buffer;
            // The lookup, arena and parser are built inside the timed loop, so their cost is part
            // of a recognition. The arena is declared before the parser and the value, and is
            // therefore destroyed after them.
            Language language(0, 10, context);
            syntax::ast::NodeArena arena;
            Parser parser(buffer, language.Rules(), context, arena, 0, 10);
            int32_t index = site.index;
            RuleValue value;
            syntax::Span span;
            if (parser.TryParse(symbolOf(site.symbol), index, value, span)) {
                ++matched;
                // The walk goes towards lower indexes: from 40 down to 36 is 4 tokens. `index` is
                // a copy, so the site stays intact for the next round.
                consumed += static_cast<uint64_t>(site.index - index);
            }
            evaluations += static_cast<uint64_t>(parser.Evaluations());
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        allocated = allocations.load() - before;
    }
    const double median = Median(seconds);
    std::printf("caret grammar: %zu files, %zu recognitions (%llu matched), %llu tokens consumed, median %.3f s\n",
                buffers.size(), sites.size(), static_cast<unsigned long long>(matched),
                static_cast<unsigned long long>(consumed), median);
    // The time of unmatched recognitions is included although they add no tokens. With 0.5 s and
    // 2,000,000 tokens this prints 250.0 ns; the lower bound of 1 covers a run where nothing
    // matched.
    std::printf("  %.1f ns per consumed token, %.0f ns per recognition, %.1f symbol evaluations per recognition\n",
                median * 1e9 / static_cast<double>(std::max<uint64_t>(consumed, 1)),
                median * 1e9 / static_cast<double>(sites.size()),
                static_cast<double>(evaluations) / static_cast<double>(sites.size()));
    std::printf("  %.2f allocations per recognition (arena blocks, memo table, the lookup's grouping share)\n",
                static_cast<double>(allocated) / static_cast<double>(sites.size()));

    // Deciding a lookup: the presence conditions against a plain context.
    std::vector<double> lookupNs;
    for (int round = 0; round < Rounds; ++round) {
        constexpr int Count = 100000;
        CodeSenseContext context;
        const auto start = std::chrono::steady_clock::now();
        std::size_t sink = 0;
        for (int i = 0; i < Count; ++i) {
            Language language(i, 10, context);
            sink += language.Rules().EntryNumbers("").size();
        }
        // One figure per round: its time divided by its 100,000 lookups, so the median is taken
        // over averages, not over single lookups.
        lookupNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                           Count);
        // Reading `sink` makes the result of the lookups matter, so the loop is not dropped as
        // dead code.
        if (sink == 1)
            std::printf(" ");
    }
    std::printf("  Language lookup: %.0f ns median\n", Median(lookupNs));
    return 0;
}
