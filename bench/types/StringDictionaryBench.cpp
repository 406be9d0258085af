// StringDictionary lookups by a slice of a larger text, against
// std::unordered_map<std::u16string, int> looked up with a string made from
// the slice (its usual use) and with a transparent hash (no string made):
// nanoseconds and allocations per lookup (the goal is none).
//
// The words are the identifiers of the first corpus files (every run of
// letters, digits and underscores starting with a letter or underscore); every
// second distinct word is a key. Lookups walk the words where they occur in
// the file texts: those that are keys are the hits, the others the misses.

#include "AllocationCounter.h"

#include "CorpusFiles.h"
#include "text/Utf.h"
#include "types/collections/StringDictionary.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using quorvale::bench::AllocationCounter;
using quorvale::php::controlflow::collections::StringDictionary;
using quorvale::text::StringComparison;

constexpr std::size_t CorpusFileCount = 400;
// 1 << 18 is 262144, the limit for hits and for misses separately.
constexpr std::size_t MaxLookups = 1 << 18;

// Only ASCII letters and the underscore count, so any other character ends a word.
bool IsWordStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool IsWordPart(char16_t c) {
    return IsWordStart(c) || (c >= u'0' && c <= u'9');
}

// Since C++20, unordered_map::find accepts a key of another type only if both the hash and the
// equality declare is_transparent. The standard gives a string and a view of the same text equal
// hashes, so stored keys and slices meet in the same bucket.
struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>()(text); }
};
struct TransparentEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
};

// hits and misses are views into texts, so the texts must stay unchanged as long as the lists are
// used. keys holds copies of its own.
struct Corpus {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> keys;
    std::vector<std::u16string_view> hits, misses;
    StringDictionary<int> ordinal{StringComparison::Ordinal};
    StringDictionary<int> ignoreCase{StringComparison::OrdinalIgnoreCase};
    std::unordered_map<std::u16string, int> map;
    std::unordered_map<std::u16string, int, TransparentHash, TransparentEqual> transparent;
};

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        const auto files = quorvale::testing::CorpusFiles();
        for (std::size_t i = 0; i < files.size() && i < CorpusFileCount; ++i) {
            std::ifstream in(files[i], std::ios::binary);
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // All texts are loaded before the first view is taken. Growing the vector later would
            // move the strings, and views into short ones kept in the string object itself would
            // dangle.
            c.texts.push_back(quorvale::text::Utf8ToUtf16(content));
        }
        std::vector<std::u16string_view> occurrences;
        std::unordered_set<std::u16string_view> distinct;
        std::unordered_set<std::u16string_view> keys;
        for (const auto& text : c.texts) {
            const std::u16string_view view(text);
            for (std::size_t i = 0; i < view.size();) {
                // The look back at the previous character keeps the tail of a run that starts with
                // a digit from becoming a word: "3px" yields none, neither "px" nor "x".
                if (!IsWordStart(view[i]) || (i > 0 && IsWordPart(view[i - 1]))) {
                    ++i;
                    continue;
                }
                std::size_t end = i + 1;
                while (end < view.size() && IsWordPart(view[end]))
                    ++end;
                const auto word = view.substr(i, end - i);
                occurrences.push_back(word);
                // The insert has to come first, as it both detects a new word and updates the size
                // tested after it. For foo, bar, foo, baz, qux the distinct words number 1, 2, 3,
                // 4, so bar and qux become keys.
                if (distinct.insert(word).second && distinct.size() % 2 == 0)
                    keys.insert(word);
                i = end;
            }
        }
        for (const auto word : keys) {
            c.keys.emplace_back(word);
            // Values count up from 1, and a word is offered to all four tables with the same
            // value.
            const int value = static_cast<int>(c.keys.size());
            c.ordinal.Add(word, value);
            // The keys are distinct by exact text, but Foo and foo are equal when case is ignored,
            // so this is the one table that can be offered a key it already has.
            c.ignoreCase.Add(word, value, false);
            c.map.emplace(word, value);
            c.transparent.emplace(word, value);
        }
        for (const auto word : occurrences) {
            // Occurrences are kept in text order with their repeats, so a frequent word is looked
            // up more often, as it would be in real use. Once a list is full, further words for it
            // are dropped.
            auto& list = keys.contains(word) ? c.hits : c.misses;
            if (list.size() < MaxLookups)
                list.push_back(word);
        }
        return c;
    }();
    return corpus;
}

template <class Lookup>
void Measure(benchmark::State& state, bool hits, Lookup lookup) {
    const Corpus& corpus = TheCorpus();
    const auto& words = hits ? corpus.hits : corpus.misses;
    // Without words the loop below would read words[0] of an empty list, so the run is reported as
    // skipped.
    if (words.empty()) {
        state.SkipWithError("no corpus under /usr/share/php, /usr/share/wordpress or /usr/share/mediawiki");
        return;
    }
    std::size_t i = 0;
    int64_t found = 0;
    const uint64_t before = AllocationCounter::Count();
    for (auto _ : state) {
        // Counting the successes uses each result, and passing the sum to DoNotOptimize after the
        // loop keeps the lookups from being removed.
        found += lookup(corpus, words[i]) ? 1 : 0;
        if (++i == words.size())
            i = 0;
    }
    benchmark::DoNotOptimize(found);
    const uint64_t allocations = AllocationCounter::Count() - before;
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // This doubles as a check: exact lookups should give 1 for hits and 0 for misses. Ignoring
    // case, a miss can still be found, for example foo when only Foo is a key.
    state.counters["found/op"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    state.counters["keys"] = static_cast<double>(corpus.keys.size());
    state.counters["words"] = static_cast<double>(words.size());
}

bool StringDictionaryOrdinal(const Corpus& c, std::u16string_view word) {
    int value = 0;
    return c.ordinal.TryGetValue(word, value);
}
bool StringDictionaryIgnoreCase(const Corpus& c, std::u16string_view word) {
    int value = 0;
    return c.ignoreCase.TryGetValue(word, value);
}
bool UnorderedMap(const Corpus& c, std::u16string_view word) {
    // find needs a std::u16string here, so one is made for each lookup; it allocates when the word
    // does not fit the small-string buffer.
    return c.map.find(std::u16string(word)) != c.map.end();
}
bool UnorderedMapTransparent(const Corpus& c, std::u16string_view word) {
    return c.transparent.find(word) != c.transparent.end();
}

// Each lookup function is run once over the hits and once over the misses. Whichever benchmark
// runs first builds the corpus, before its timed loop starts.
void BM_StringDictionaryHits(benchmark::State& s) {
    Measure(s, true, StringDictionaryOrdinal);
}
void BM_StringDictionaryMisses(benchmark::State& s) {
    Measure(s, false, StringDictionaryOrdinal);
}
void BM_StringDictionaryIgnoreCaseHits(benchmark::State& s) {
    Measure(s, true, StringDictionaryIgnoreCase);
}
void BM_StringDictionaryIgnoreCaseMisses(benchmark::State& s) {
    Measure(s, false, StringDictionaryIgnoreCase);
}
void BM_UnorderedMapHits(benchmark::State& s) {
    Measure(s, true, UnorderedMap);
}
void BM_UnorderedMapMisses(benchmark::State& s) {
    Measure(s, false, UnorderedMap);
}
void BM_UnorderedMapTransparentHits(benchmark::State& s) {
    Measure(s, true, UnorderedMapTransparent);
}
void BM_UnorderedMapTransparentMisses(benchmark::State& s) {
    Measure(s, false, UnorderedMapTransparent);
}

BENCHMARK(BM_StringDictionaryHits);
BENCHMARK(BM_StringDictionaryMisses);
BENCHMARK(BM_StringDictionaryIgnoreCaseHits);
BENCHMARK(BM_StringDictionaryIgnoreCaseMisses);
BENCHMARK(BM_UnorderedMapHits);
BENCHMARK(BM_UnorderedMapMisses);
BENCHMARK(BM_UnorderedMapTransparentHits);
BENCHMARK(BM_UnorderedMapTransparentMisses);

} // namespace
