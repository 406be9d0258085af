// TypeRefMaskParser.GetTypeMask over every PHPDoc type text of the corpus
// (the @param, @return, @var, @property and @method texts that the PHPDoc
// extents oracle collects): texts per second, allocations per text (keyword
// types alone should need none), and the rate of PHPStan's phpdoc-parser
// TypeParser over the same texts, measured in the same run.

#include "AllocationCounter.h"
#include "phpdoc/TypeExtentRecords.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "text/Utf.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefMaskParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using controlflow::typeref::TypeContextExtensions;
using controlflow::typeref::TypeRefContext;
using controlflow::typeref::TypeRefMaskParser;
using quorvale::bench::AllocationCounter;

// Measures how fast TypeRefMaskParser turns PHPDoc type texts into masks. GetTexts runs a PHP
// script that extracts the corpus, cuts each usable record down to its type, and has a second PHP
// script time the peer parser on the same list. Both benchmarks hand one of the resulting lists to
// Run, which parses each text into a table of its own and reports speed and allocations. An empty
// list ends in a skipped benchmark.
struct Texts {
    std::vector<std::u16string> All;
    /// Unions of scalar keywords alone ("int", "string|null").
    std::vector<std::u16string> Keywords;
    // 0 means the peer gave no rate; Run then leaves its counter out.
    double PeerRate = 0;
};

// Splits at each bar and compares the words exactly, so "INT" and "int | null" both fail.
bool IsKeywordOnly(std::u16string_view text) {
    static const std::u16string_view words[] = {u"int",   u"string", u"bool",  u"float",    u"null",    u"void",
                                                u"mixed", u"true",   u"false", u"callable", u"resource"};
    std::size_t start = 0;
    // With <= a trailing bar still yields its empty last word: in "int|" start becomes 4, the
    // length, and the empty word is rejected. Empty text fails the same way.
    while (start <= text.size()) {
        std::size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view word = text.substr(start, end - start);
        bool known = false;
        for (std::u16string_view w : words)
            known = known || word == w;
        if (!known)
            return false;
        start = end + 1;
    }
    return true;
}

// The static runs the scripts once per process, however often the library calls the benchmark
// functions.
const Texts& GetTexts() {
    static const Texts texts = [] {
        Texts t;
        const std::string corpus = "/tmp/quorvale_phpdoc_bench_corpus.txt";
        const std::string extract = "php " QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_type_extents.php " + corpus +
                                    " /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
        // A failure leaves both lists empty, which Run reports as an error.
        if (std::system(extract.c_str()) != 0)
            return t;
        for (const auto& record : quorvale::testing::ReadTypeExtentRecords(corpus)) {
            const std::string& text = record.text;
            if (!quorvale::text::IsValidUtf8(text))
                continue;
            const std::u16string text16 = quorvale::text::Utf8ToUtf16(text);
            const auto span = doccomments::ConsumeTypeNameHelper::Measure(text16);
            if (!span || span->End() == 0)
                continue;
            // The span was measured on the UTF-16 text, so the cut must be made there too.
            std::u16string type = text16.substr(0, static_cast<size_t>(span->End()));
            // The peer's list holds one text per line, so a line break would turn one text into
            // several.
            if (type.find(u'\n') != std::u16string::npos)
                continue;
            // The test and the copy come before the move below, which gives the string away.
            if (IsKeywordOnly(type))
                t.Keywords.push_back(type);
            t.All.push_back(std::move(type));
        }
        const std::string list = "/tmp/quorvale_phpdoc_bench_texts.txt";
        {
            // The enclosing block closes and flushes the file before the peer reads it.
            std::ofstream out(list, std::ios::binary);
            for (const auto& text : t.All)
                out << quorvale::text::Utf16ToUtf8(text) << "\n";
        }
        const std::string peer = "php " QV_SOURCE_DIR "/bench/types/phpdoc_type_parser_rate.php " + list;
        if (FILE* pipe = popen(peer.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &t.PeerRate) != 1)
                t.PeerRate = 0;
            pclose(pipe);
        }
        return t;
    }();
    return texts;
}

void Run(benchmark::State& state, const std::vector<std::u16string>& texts, double peerRate) {
    if (texts.empty()) {
        state.SkipWithError("no corpus texts (needs php and php-phpstan-phpdoc-parser)");
        return;
    }
    const auto& context = TypeContextExtensions::EmptyGlobal();
    // One table per text, made outside the measured allocations.
    std::vector<std::unique_ptr<TypeRefContext>> tables;
    uint64_t allocations = 0, count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A table kept from the last pass would already hold its types and make this pass cheaper.
        tables.clear();
        for (std::size_t i = 0; i < texts.size(); ++i)
            tables.push_back(std::make_unique<TypeRefContext>());
        // Warm the keyword table and the primitives before counting.
        (void)TypeRefMaskParser::GetTypeMask(*tables[0], u"int", nullptr, &context);
        state.ResumeTiming();
        // Read after the tables are built and warmed, so neither step enters the count.
        const uint64_t before = AllocationCounter::Count();
        for (std::size_t i = 0; i < texts.size(); ++i)
            benchmark::DoNotOptimize(TypeRefMaskParser::GetTypeMask(*tables[i], texts[i], nullptr, &context));
        allocations += AllocationCounter::Count() - before;
        count += texts.size();
    }
    // kIsRate divides by elapsed time: 10000 texts in 0.5 s show as 20000.
    state.counters["texts_per_s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
    state.counters["allocs_per_text"] = static_cast<double>(allocations) / static_cast<double>(count);
    state.counters["texts"] = static_cast<double>(texts.size());
    if (peerRate > 0)
        state.counters["phpstan_texts_per_s"] = peerRate;
}

void BM_GetTypeMask_Corpus(benchmark::State& state) {
    const Texts& texts = GetTexts();
    Run(state, texts.All, texts.PeerRate);
}
BENCHMARK(BM_GetTypeMask_Corpus)->Unit(benchmark::kMillisecond);

void BM_GetTypeMask_KeywordsOnly(benchmark::State& state) {
    // The peer was timed on the full list, so its rate would not compare here.
    Run(state, GetTexts().Keywords, 0);
}
BENCHMARK(BM_GetTypeMask_KeywordsOnly)->Unit(benchmark::kMillisecond);

} // namespace
