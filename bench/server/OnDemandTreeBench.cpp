// The cost of rebuilding the tree of a closed file on demand, the way the
// server parses a file read from disk: read the bytes, decode them, parse
// with the semantic node factory and make the file's declaration nodes.
// Per file over the whole corpus (one thread, the files in random order, so
// that the disk cache and the allocator see no pattern): median, 95th
// percentile and maximum, and the same for files of 20-40 KB. Also the tree
// memory per source byte: what the arenas handed out and what they hold.
// Goal: under 2 ms for a typical file.
//
// Then the way the server really does it: each file is kept as a closed file
// (compressed text, no tree), its tree is let go, and a lookup of its first
// class (or function) makes it again from the kept text: decompress, parse,
// declaration nodes. Also the kept text per source byte.
//
// usage: on_demand_tree_bench [FILE...]   (default: every .php of the corpus)

#include "CorpusFiles.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TreeCache.h"
#include "project/tables/FileDeclarations.h"
#include "server/VersionStamp.h"
#include "server/documents/ClosedPhpFile.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "support/ClientUri.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::languageserver;

namespace {

struct Sample {
    double Milliseconds;
    std::size_t SourceBytes;
};

struct Memory {
    double Source = 0;
    double Allocated = 0;
    double Reserved = 0;
};

/// A document over the file's text as the server reads it; null when the
/// file is not UTF-8.
std::shared_ptr<PhpTextDocument> ReadDocument(const std::string& file, std::string& bytes,
                                              std::shared_ptr<quorvale::text::snapshot::TextSnap>& snapshot) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!quorvale::text::IsValidUtf8(bytes))
        return nullptr;
    snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, quorvale::text::Utf8ToUtf16(bytes), 0);
    return std::make_shared<PhpTextDocument>(
        nullptr, quorvale::languageserver::textdocument::ClientUri::FromLocalPath(quorvale::text::Utf8ToUtf16(file)),
        snapshot, syntax::LanguageFeatures::PhpLevel84, VersionStamp::Now(0));
}

/// One file from disk to its declaration nodes; false when it is not UTF-8
/// or does not parse.
bool Rebuild(const std::string& file, Sample& sample, Memory& memory) {
    const auto start = std::chrono::steady_clock::now();
    std::string bytes;
    std::shared_ptr<quorvale::text::snapshot::TextSnap> snapshot;
    auto document = ReadDocument(file, bytes, snapshot);
    if (!document)
        return false;
    document->ParseDirty(u"bench");
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    if (!unit || !unit->HasTree())
        return false;
    auto node = nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
    const std::size_t declarations = node->Types().size() + node->Functions().size() + node->Constants().size();
    sample.Milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.SourceBytes = bytes.size();
    memory.Source += static_cast<double>(bytes.size());
    memory.Allocated += static_cast<double>(unit->Arena().BytesAllocated());
    memory.Reserved += static_cast<double>(unit->Arena().BytesReserved());
    (void)declarations;
    return true;
}

/// One file kept as the server keeps a closed file; null when it does not
/// parse. `textBytes` gets the kept text's size.
std::shared_ptr<const ClosedPhpFile> Keep(const std::string& file, double& textBytes) {
    std::string bytes;
    std::shared_ptr<quorvale::text::snapshot::TextSnap> snapshot;
    auto document = ReadDocument(file, bytes, snapshot);
    if (!document)
        return nullptr;
    auto unit = std::make_shared<PhpSourceUnit>(*document, snapshot);
    std::vector<controlflow::analysis::errors::CommonError> errors;
    if (!unit->ParseUnit(false, errors))
        return nullptr;
    auto node = nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
    auto closed = ClosedPhpFile::Create(*unit, node, {});
    textBytes += static_cast<double>(closed->TextBytes());
    return closed;
}

/// A lookup of the closed file's first class, else first function, with
/// its tree let go; false when it declares neither.
bool Materialise(const std::shared_ptr<const ClosedPhpFile>& closed, std::size_t sourceBytes, Sample& sample) {
    namespace containers = nodes::project::containers;
    auto types = containers::FileDeclarations::Types(closed);
    auto functions = containers::FileDeclarations::Functions(closed);
    nodes::TreeCache::Instance().Clear();
    if (closed->TryGetTree())
        return false;
    const auto start = std::chrono::steady_clock::now();
    bool found = !types.empty()       ? containers::FileDeclarations::GetType(types.front()) != nullptr
                 : !functions.empty() ? containers::FileDeclarations::GetFunction(functions.front()) != nullptr
                                      : false;
    sample.Milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.SourceBytes = sourceBytes;
    return found;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size()) + 0.999999);
    return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

void Print(const char* label, const std::vector<Sample>& samples, std::size_t from, std::size_t to) {
    std::vector<double> times;
    for (const Sample& s : samples)
        if (s.SourceBytes >= from && s.SourceBytes < to)
            times.push_back(s.Milliseconds);
    std::printf("  %-22s %6zu files  p50 %7.3f ms  p95 %7.3f ms  max %8.3f ms\n", label, times.size(),
                Percentile(times, 50), Percentile(times, 95), times.empty() ? 0.0 : Percentile(times, 100));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty())
        files = ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
    std::shuffle(files.begin(), files.end(), std::mt19937(78));
    std::vector<Sample> samples;
    Memory memory;
    for (const std::string& file : files) {
        Sample sample{};
        if (Rebuild(file, sample, memory))
            samples.push_back(sample);
    }
    std::vector<std::size_t> sizes;
    for (const Sample& s : samples)
        sizes.push_back(s.SourceBytes);
    std::sort(sizes.begin(), sizes.end());
    const std::size_t median = sizes.empty() ? 0 : sizes[sizes.size() / 2];
    std::printf("on-demand tree of a closed file (read, decode, parse, declaration nodes), one thread "
                "(goal: under 2 ms for a typical file):\n");
    Print("every file", samples, 0, SIZE_MAX);
    Print("files of 20-40 KB", samples, 20000, 40000);
    std::printf("  (median file size %zu bytes)\n", median);
    if (memory.Source > 0)
        std::printf("tree arenas per source byte: %.2f handed out, %.2f held\n", memory.Allocated / memory.Source,
                    memory.Reserved / memory.Source);

    // Through the closed-file path: the same files, kept compressed, each
    // tree let go before its lookup.
    std::vector<Sample> lookups;
    double kept = 0;
    double source = 0;
    for (const std::string& file : files) {
        auto closed = Keep(file, kept);
        if (!closed)
            continue;
        std::error_code error;
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(file, error));
        source += static_cast<double>(size);
        Sample sample{};
        if (Materialise(closed, size, sample))
            lookups.push_back(sample);
    }
    std::printf("lookup of a closed file's declaration with its tree let go (decompress, parse, declaration "
                "nodes), one thread:\n");
    Print("every file", lookups, 0, SIZE_MAX);
    Print("files of 20-40 KB", lookups, 20000, 40000);
    if (source > 0)
        std::printf("kept text per source byte: %.2f\n", kept / source);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
