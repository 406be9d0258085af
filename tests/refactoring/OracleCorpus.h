// What the oracle tests of the reference search share: the corpus (the Laravel
// framework and a sample of MediaWiki), byte-to-UTF-16 offsets, the words of
// a text, doc-comment spans, and a parallel loop.
#pragma once

#include "CorpusFiles.h"

#include "text/Span.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace quorvale::php::refactoring::testing {

inline std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

/// UTF-16 offsets of the byte offsets of a UTF-8 text.
inline std::vector<int32_t> Utf16Offsets(const std::string& bytes) {
    std::vector<int32_t> offsets(bytes.size() + 1, 0);
    int32_t units = 0;
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        offsets[b] = units;
        const auto c = static_cast<unsigned char>(bytes[b]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    offsets[bytes.size()] = units;
    return offsets;
}

/// The words of a text, lower-cased: a base name occurs in a text exactly
/// when it is one of them or part of a longer one, and a search for a name
/// finds nothing where it is only part of a longer word.
inline std::unordered_set<std::string> Words(const std::string& bytes) {
    std::unordered_set<std::string> words;
    std::string word;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '_' || u >= 0x80) {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            words.insert(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.insert(word);
    return words;
}

/// Whether the span starts inside one of the doc comments (sorted spans).
inline bool InDocComment(const std::vector<syntax::Span>& comments, syntax::Span span) {
    auto at = std::upper_bound(comments.begin(), comments.end(), span.Start(),
                               [](int32_t start, const syntax::Span& doc) { return start < doc.Start(); });
    return at != comments.begin() && span.Start() < std::prev(at)->End();
}

/// Every file of the framework, then every n-th of `sample` MediaWiki files.
inline std::vector<std::string> FrameworkAndMediaWiki(std::size_t sample) {
    std::vector<std::string> all = ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
    std::vector<std::string> chosen, mediawiki;
    for (const std::string& path : all) {
        if (path.starts_with("/usr/share/php/Illuminate/"))
            chosen.push_back(path);
        else if (path.starts_with("/usr/share/mediawiki/"))
            mediawiki.push_back(path);
    }
    const std::size_t step = std::max<std::size_t>(1, mediawiki.size() / sample);
    for (std::size_t i = 0, taken = 0; i < mediawiki.size() && taken < sample; i += step, ++taken)
        chosen.push_back(mediawiki[i]);
    return chosen;
}

/// `job(i)` for every i below `count`, on half the cores.
template <class Job>
void Parallel(std::size_t count, Job&& job) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                job(i);
        });
}

} // namespace quorvale::php::refactoring::testing
