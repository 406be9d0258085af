// Keystrokes on the largest corpus file through the snapshot chain: the cost
// of one `CreateNext` (the new text and its line table) as median and 95th
// percentile over 600 edits in the middle of the file (typed characters and
// backspaces), beside a plain copy of the whole text for scale.
//
// usage: text_snap_bench [FILE]   (default: the largest .php under the corpus roots)

#include "CorpusFiles.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale::text::snapshot;
using Clock = std::chrono::steady_clock;

namespace {

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p / 100 * static_cast<double>(values.size())))];
}

struct Owner : ITextSnapOwner {};

} // namespace

int main(int argc, char** argv) {
    std::string file = argc > 1 ? argv[1] : std::string();
    if (file.empty()) {
        std::uintmax_t largest = 0;
        for (const std::string& candidate : quorvale::testing::CorpusFiles())
            if (std::uintmax_t size = std::filesystem::file_size(candidate); size > largest)
                largest = size, file = candidate;
    }
    if (file.empty()) {
        std::printf("benchmark skipped: no corpus files\n");
        return 0;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text = quorvale::text::Utf8ToUtf16(bytes);

    Owner owner;
    std::shared_ptr<ITextSnap> snapshot = std::make_shared<TextSnap>(&owner, text, 0);
    auto at = static_cast<int32_t>(text.size() / 2);
    std::vector<double> edits;
    std::vector<double> copies;
    for (int key = 0; key < 600; ++key) {
        const bool backspace = key % 4 == 3;
        TextSnapChange change(quorvale::php::syntax::Span(backspace ? at - 1 : at, backspace ? 1 : 0),
                              backspace ? u"" : u"k");
        Clock::time_point start = Clock::now();
        snapshot = snapshot->CreateNext(std::span<const TextSnapChange>(&change, 1), -1);
        Clock::time_point end = Clock::now();
        edits.push_back(Micros(start, end));
        at += backspace ? -1 : 1;
    }
    // Apart from the edits, so that the copies do not clear the caches the
    // edits run in.
    for (int copy = 0; copy < 30; ++copy) {
        Clock::time_point start = Clock::now();
        std::u16string whole = text;
        Clock::time_point end = Clock::now();
        copies.push_back(Micros(start, end));
    }
    std::printf("%s: %zu UTF-16 units\n", file.c_str(), text.size());
    std::printf("  keystroke (CreateNext) p50 %.1f us, p95 %.1f us\n", Percentile(edits, 50), Percentile(edits, 95));
    std::printf("  whole-text copy        p50 %.1f us, p95 %.1f us (for scale)\n", Percentile(copies, 50),
                Percentile(copies, 95));
}
