// Node resolution over a real framework: every member name after "->", "?->"
// and "::" of the files, recognised as hover recognises it and resolved with
// `ResolveNodes` over a project of all the files and the built-in library.
// Each caret is resolved once to warm the tables and class graph, then timed.
// Reports p50, p95 and the maximum per call, the allocations per call and
// how many carets resolved to something.
//
// usage: resolve_nodes_bench [FOLDER]   (default: /usr/share/php/Illuminate)
//        QV_BENCH_FILES limits the number of files.

#include "BenchFiles.h"
#include "AllocationCounter.h"
#include "FlowTestSupport.h"
#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/ParserFactory.h"
#include "nodes/GlobalCodeNode.h"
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
using namespace quorvale::php::codesense;
namespace fs = std::filesystem;
using quorvale::php::codesense::bench::At;
using Clock = std::chrono::steady_clock;

namespace {

struct File {
    std::shared_ptr<const nodes::GlobalCodeNode> Node;
    std::unique_ptr<parser::TokensBuffer> Buffer;
    std::vector<int32_t> Sites;
};

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    const std::vector<fs::path> paths = quorvale::php::codesense::bench::PhpFilesOf(folder);

    auto project = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    std::vector<File> files;
    std::size_t sites = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(content))
            continue;
        const std::u16string code = quorvale::text::Utf8ToUtf16(content);
        File file;
        file.Node = project->Add(quorvale::text::Utf8ToUtf16(path.string()), code);
        if (!file.Node)
            continue;
        file.Buffer = std::make_unique<parser::TokensBuffer>(
            std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
            syntax::LanguageFeatures::PhpLevel84);
        const auto tokens = file.Buffer->AllTokens();
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            using syntax::Tokens;
            const Tokens kind = tokens[i].Token;
            if ((kind == Tokens::T_OBJECT_OPERATOR || kind == Tokens::T_NULLSAFE_OBJECT_OPERATOR ||
                 kind == Tokens::T_DOUBLE_COLON) &&
                (tokens[i + 1].Token == Tokens::T_STRING || tokens[i + 1].Token == Tokens::T_CLASS))
                file.Sites.push_back(tokens[i + 1].Span.End());
        }
        sites += file.Sites.size();
        files.push_back(std::move(file));
    }
    const auto tables = project->Tables();
    std::printf("%zu files, %zu member accesses\n", files.size(), sites);

    std::vector<double> nanos;
    nanos.reserve(sites);
    uint64_t allocations = 0, resolved = 0, recognised = 0, timed = 0;
    for (File& file : files) {
        for (int32_t offset : file.Sites) {
            auto info = parser::ParserFactory::FindNodeAt(file.Node.get(), offset, *file.Buffer, offset,
                                                          parser::RecognitionFlags::AfterElement);
            if (!info)
                continue;
            ++recognised;
            // Warm: the tables' lazy parts and the thread's class graph.
            (void)completion::NodeResolver::ResolveNodes(tables, info, true);
            const uint64_t before = quorvale::bench::AllocationCounter::Count();
            const auto start = Clock::now();
            const auto nodes = completion::NodeResolver::ResolveNodes(tables, info, true);
            const auto end = Clock::now();
            allocations += quorvale::bench::AllocationCounter::Count() - before;
            resolved += !nodes.empty();
            ++timed;
            nanos.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
    }
    if (nanos.empty()) {
        std::printf("no member access recognised\n");
        return 0;
    }
    std::sort(nanos.begin(), nanos.end());
    std::printf("ResolveNodes (warm): p50 %.1f us, p95 %.1f us, p99 %.1f us, max %.1f ms; %.1f allocations per call\n",
                At(nanos, 0.5) / 1000, At(nanos, 0.95) / 1000, At(nanos, 0.99) / 1000, nanos.back() / 1e6,
                static_cast<double>(allocations) / static_cast<double>(timed));
    std::printf("%llu recognised, %llu resolved to at least one declaration\n",
                static_cast<unsigned long long>(recognised), static_cast<unsigned long long>(resolved));
    return 0;
}
