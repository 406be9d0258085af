// Storing the corpus's parsed files into one project container: the time per
// file of `UpdateNode` (the node store and the own tables' per-file caches,
// which extract each file's declarations on the storing thread), the heap
// bytes the container and its caches keep per source byte, beside the bytes
// of the trees and of the declaration nodes, and the process's peak memory.
// QV_BENCH_FILES limits the number of corpus files (every n-th is taken).
#include "CorpusFiles.h"

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TypeNode.h"
#include "project/container/ProjectContainer.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace quorvale::php;
using nodes::GlobalCodeNode;
using nodes::project::ContainerUpdateFlags;

// Bytes in use according to glibc's malloc, for the whole process. Only differences between two
// readings are used, so what was there before cancels out.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

struct Corpus {
    // Roots and Texts run in parallel: entry i of both comes from the same file, and the benchmark
    // stores them as a pair.
    std::vector<std::shared_ptr<const GlobalCodeNode>> Roots;
    std::vector<std::u16string> Texts;
    double SourceBytes = 0;
    double TreeBytes = 0;
    double NodeBytes = 0;
};

/// Every corpus file parsed once, with its declaration nodes built.
Corpus& Parsed() {
    static Corpus corpus = [] {
        Corpus result;
        std::vector<std::string> files = quorvale::testing::CorpusFiles();
        std::size_t limit = files.size();
        if (const char* text = std::getenv("QV_BENCH_FILES"))
            limit = std::min<std::size_t>(limit, std::strtoul(text, nullptr, 10));
        // Ten files and a limit of 4 give a step of 2, so files 0, 2, 4 and 6 are taken. If one of
        // them is skipped, file 8 takes its place, since the limit counts kept units.
        const std::size_t step = limit ? files.size() / limit : 1;
        std::vector<std::shared_ptr<const syntax::CodeSourceUnit>> units;
        std::size_t before = HeapInUse();
        for (std::size_t i = 0; i < files.size() && units.size() < limit; i += step ? step : 1) {
            std::ifstream in(files[i], std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!quorvale::text::IsValidUtf8(bytes))
                continue;
            std::u16string code = quorvale::text::Utf8ToUtf16(bytes);
            controlflow::analysis::errors::ErrorSink sink;
            std::unique_ptr<nodes::AstSourceUnit> unit;
            std::unique_ptr<nodes::PhpNodesFactory> factory;
            // The text is passed without being moved, because UpdateNode needs it again later.
            nodes::AstHelpers::CreateUnit(code, quorvale::text::Utf8ToUtf16(files[i]), &sink, unit, factory,
                                          syntax::LanguageFeatures::PhpLevel84);
            unit->Parse(*factory, sink);
            nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
            if (!unit->Ast())
                continue;
            // Counted only once the file has a tree, so the source bytes cover the same files as
            // the tree and node bytes they are divided into.
            result.SourceBytes += static_cast<double>(bytes.size());
            units.push_back(std::move(unit));
            result.Texts.push_back(std::move(code));
        }
        // This difference also contains the texts, which the loop below takes out again. It uses
        // capacity, not size, because that is what was allocated: a capacity of 10,000 characters
        // is 20,000 bytes.
        result.TreeBytes = static_cast<double>(HeapInUse() - before);
        // The texts are the caller's; they are not part of the trees.
        for (const auto& text : result.Texts)
            result.TreeBytes -= static_cast<double>(text.capacity() * sizeof(char16_t));
        // A fresh reading, so that NodeBytes covers the declaration nodes alone and not the trees.
        before = HeapInUse();
        for (const auto& unit : units) {
            auto root = GlobalCodeNode::GetNode(unit);
            (void)root->Functions();
            (void)root->Constants();
            // The results are discarded; asking for them builds the arrays. That counts them in
            // NodeBytes and keeps their construction out of the timed UpdateNode calls.
            for (const auto& type : root->Types()) {
                (void)type->Methods();
                (void)type->Fields();
                (void)type->Constants();
            }
            result.Roots.push_back(std::move(root));
        }
        result.NodeBytes = static_cast<double>(HeapInUse() - before);
        return result;
    }();
    return corpus;
}

class BenchProject final : public nodes::project::containers::ProjectContainer {
    // make_shared needs a public constructor, so this private type is its parameter, to steer
    // callers to Create.
    struct Token {};

public:
    explicit BenchProject(Token) {}
    static std::shared_ptr<BenchProject> Create() { return std::make_shared<BenchProject>(Token{}); }
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"bench"); }
    quorvale::text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
};

void BM_StoreCorpusIntoOneContainer(benchmark::State& state) {
    Corpus& corpus = Parsed();
    // Both the number of files and the source bytes are divisors below, so an empty corpus has to
    // stop here.
    if (corpus.Roots.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    for (auto _ : state) {
        // Read before the project exists, so its own memory counts as container memory.
        const std::size_t before = HeapInUse();
        auto start = std::chrono::steady_clock::now();
        auto project = BenchProject::Create();
        // Files are stored one after another on this thread, into the same container, which
        // therefore grows as the loop goes on.
        for (std::size_t i = 0; i < corpus.Roots.size(); ++i)
            project->UpdateNode(corpus.Roots[i], corpus.Texts[i], ContainerUpdateFlags::None);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Taken while the project still holds everything; after Dispose the difference would no
        // longer show what storing costs.
        double bytes = static_cast<double>(HeapInUse() - before);
        state.SetIterationTime(seconds);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double files = static_cast<double>(corpus.Roots.size());
        state.counters["files"] = files;
        state.counters["source_MB"] = corpus.SourceBytes / 1048576.0;
        // 2 s for 4000 files are 500 microseconds each.
        state.counters["us_per_file"] = seconds * 1e6 / files;
        state.counters["tree_bytes_per_source_byte"] = corpus.TreeBytes / corpus.SourceBytes;
        state.counters["node_bytes_per_source_byte"] = corpus.NodeBytes / corpus.SourceBytes;
        state.counters["container_bytes_per_source_byte"] = bytes / corpus.SourceBytes;
        // Adds the nodes built in Parsed to what the container keeps: 0.5 and 1.5 bytes per source
        // byte are reported as 2.
        state.counters["beyond_trees_bytes_per_source_byte"] = (bytes + corpus.NodeBytes) / corpus.SourceBytes;
        // Linux gives ru_maxrss in KiB, so this is in MiB. It is the peak since the process
        // started and so includes parsing the corpus.
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        project->Dispose();
    }
}
// The manual time covers creating the project and storing the files; the heap readings, the
// counters and Dispose are left out.
BENCHMARK(BM_StoreCorpusIntoOneContainer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
