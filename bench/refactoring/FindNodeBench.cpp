// The element finder at every identifier of the 20 largest corpus files:
// trees parsed and analysis warm (every caret asked once before timing),
// p50 and p95 per caret and allocations per call, per file and over all;
// then the member match of every method or field found against its base-most
// declaring class, with a warm graph.
//
// usage: findnode_at_bench [FILES]   (default: the 20 largest corpus files)
// QV_BENCH_NO_TYPES=1 searches without a type provider (no analysis).

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/CacheValue.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using codesense::parser::TokenInfo;
using codesense::parser::TokensBuffer;

namespace {

using bench::Figures;
using bench::Percentiles;

/// Exposes the member match of the context visitor.
class Matcher final : public visitors::ContextVisitor {
public:
    explicit Matcher(const ITypeProvider* provider) : ContextVisitor(provider) {}
};

/// The middle of every name and variable token.
std::vector<int32_t> Identifiers(const std::u16string& code) {
    TokensBuffer buffer(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
                        syntax::LanguageFeatures::PhpLevel84);
    std::vector<int32_t> carets;
    for (const TokenInfo& token : buffer.AllTokens()) {
        using syntax::Tokens;
        // Half the length, rounded down, keeps the caret inside the token: a five-unit `$name`
        // starting at 10 gives 12, and a one-unit name at 10 gives 10. Keywords, strings and
        // comments yield no caret.
        if (token.Token == Tokens::T_STRING || token.Token == Tokens::T_VARIABLE)
            carets.push_back(token.Span.Start() + token.Span.Length() / 2);
    }
    return carets;
}

} // namespace

// Runs in three phases that share one project: load the files, time the finder at every caret
// while collecting member occurrences, then time the member match over those occurrences. The last
// phase has nothing to measure unless the second one found members.
int main(int argc, char** argv) {
    const std::vector<std::string> paths = bench::BenchFiles(argc, argv);
    auto project = testing::TestProject::Create();
    // One loaded file. The carets are offsets into the UTF-16 text, not into the UTF-8 bytes read
    // from disk, and belong to exactly the text the tree was built from.
    struct File {
        std::string Path;
        std::shared_ptr<const nodes::GlobalCodeNode> Node;
        std::vector<int32_t> Carets;
    };
    std::vector<File> files;
    for (const std::string& path : paths) {
        // Binary mode keeps the line ends as they are on disk, so the text being lexed and parsed
        // has the same length on every platform.
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string code = quorvale::text::Utf8ToUtf16(content);
        // The carets must be taken here, because the next step moves the text into the project and
        // leaves `code` unusable.
        File file{path, nullptr, Identifiers(code)};
        try {
            file.Node = project->Add(quorvale::text::Utf8ToUtf16(path), std::move(code));
        } catch (const std::exception&) {
            // A file whose loading throws is left out altogether, so the later totals and the
            // printed file count cover just the files that loaded.
            continue;
        }
        files.push_back(std::move(file));
    }

    std::vector<double> all;
    uint64_t allAllocations = 0, calls = 0, found = 0;
    // Each entry points at an element of `files`, so that vector must not grow or be reordered
    // once this list starts to fill. The node info is shared and outlives the loop that found it.
    std::vector<std::pair<std::shared_ptr<const implementation::NodeInfo>, const File*>> members;
    double worstP95 = 0;
    for (const File& file : files) {
        // Each file gets a provider of its own, so its warm-up cannot lean on one made for an
        // earlier file. The variable is tested for presence alone: setting it to 0 also turns
        // types off, and the finder then receives a null provider.
        auto provider = std::getenv("QV_BENCH_NO_TYPES") ? nullptr : RefactoringTypeProvider::Create(project->Tables());
        // Warm: every routine the carets ask about is analysed once here.
        for (int32_t caret : file.Carets)
            visitors::FindNodeVisitor::FindNodeAt(file.Node, caret, provider.get(), true);
        std::vector<double> times;
        times.reserve(file.Carets.size());
        uint64_t allocations = 0;
        for (int32_t caret : file.Carets) {
            // The counter is read outside the two clock readings, so its own cost stays out of the
            // time. The result is still alive at both second readings, which keeps its release out
            // of the figures too.
            const uint64_t before = quorvale::bench::AllocationCounter::Count();
            const auto start = Clock::now();
            auto info = visitors::FindNodeVisitor::FindNodeAt(file.Node, caret, provider.get(), true);
            const auto end = Clock::now();
            // Taken before `push_back` and the member list are touched, so the bookkeeping of the
            // benchmark does not count as allocations of the finder.
            allocations += quorvale::bench::AllocationCounter::Count() - before;
            times.push_back(std::chrono::duration<double, std::nano>(end - start).count());
            if (info) {
                ++found;
                const auto kind = static_cast<int32_t>(info->NodeKind());
                // An element without type names must be kept out, since the match phase calls
                // `front()` on that list, which is undefined for an empty vector. The kind is read
                // beforehand because the move empties `info`.
                if ((kind & 512) != 0 && !info->TypeNameList().empty())
                    members.emplace_back(std::move(info), &file);
            }
        }
        // Times are kept in nanoseconds and divided by 1000 when printed, so a stored 2500 shows
        // as 2.5 us.
        const Figures f = Percentiles(times);
        worstP95 = std::max(worstP95, f.P95);
        // The divisor is at least 1, so a file without identifiers prints 0 allocations per call
        // instead of dividing by zero.
        std::printf("%-90s %6zu carets  p50 %7.1f us  p95 %7.1f us  max %8.1f us  %.2f allocations/call\n",
                    file.Path.c_str(), file.Carets.size(), f.P50 / 1000, f.P95 / 1000, f.Max / 1000,
                    static_cast<double>(allocations) /
                        static_cast<double>(std::max<std::size_t>(file.Carets.size(), 1)));
        // Every single time is pooled, so the overall percentiles are taken over carets and not
        // averaged over files: a file with 5000 carets weighs ten times as much as one with 500.
        all.insert(all.end(), times.begin(), times.end());
        allAllocations += allocations;
        calls += file.Carets.size();
    }
    const Figures total = Percentiles(all);
    std::printf(
        "FindNodeAt over %zu files: %llu carets, %llu named; p50 %.1f us, p95 %.1f us (worst file p95 %.1f us), "
        "max %.1f us; %.2f allocations per call\n",
        files.size(), static_cast<unsigned long long>(calls), static_cast<unsigned long long>(found), total.P50 / 1000,
        total.P95 / 1000, worstP95 / 1000, total.Max / 1000,
        static_cast<double>(allAllocations) / static_cast<double>(std::max<uint64_t>(calls, 1)));

    // Member matches: the declaring class of each member against the classes
    // the occurrence names, over a graph the walks above warmed.
    auto provider = RefactoringTypeProvider::Create(project->Tables());
    Matcher matcher(provider.get());
    std::vector<double> matches;
    uint64_t definite = 0, matchAllocations = 0;
    // Both rounds do the same work, but the figures are reset at the start of each, so just the
    // second round is reported. The first one warms what this new provider has to look up.
    for (int round = 0; round < 2; ++round) {
        matches.clear();
        definite = 0;
        matchAllocations = 0;
        for (const auto& [info, file] : members) {
            const syntax::Name name(*info->ElementName());
            const auto& candidates = info->TypeNameList();
            // The base-most declaration, as a member search would take it.
            const bool isMethod = (static_cast<int32_t>(info->NodeKind()) & 8) != 0;
            // The base is resolved before the clock starts, so the cost of the search up the
            // hierarchy stays out of the match. It starts from the first candidate alone, while
            // the match below gets the whole list.
            const syntax::QualifiedName base = provider->FindBase(
                candidates.front(),
                [&](const nodes::tables::ITableType& type) -> std::shared_ptr<const nodes::tables::ITableTypeMember> {
                    if (isMethod) {
                        // The returned pointer shares ownership with the method but points at its
                        // type-member view, so the method stays alive as long as the view is held.
                        // A type without the method gives null.
                        auto method = type.GetMethod(name);
                        const nodes::tables::ITableTypeMember* member = method ? method->AsTypeMember() : nullptr;
                        return member ? std::shared_ptr<const nodes::tables::ITableTypeMember>(method, member)
                                      : nullptr;
                    }
                    auto field = type.GetField(syntax::VariableName(name.View()));
                    // Same sharing for a field; when the type has no such field, `get()` is null
                    // and so is the result.
                    return std::shared_ptr<const nodes::tables::ITableTypeMember>(field, field.get());
                });
            // The name set and the descriptor are built ahead of the first counter reading, so
            // their allocations are not charged to the match.
            const visitors::ContextVisitor::NameSet declaring{base};
            const MemberDescriptor member{isMethod, name};
            const uint64_t before = quorvale::bench::AllocationCounter::Count();
            const auto start = Clock::now();
            const MatchKind kind = matcher.TypeNameMatches(declaring, candidates, false, member);
            const auto end = Clock::now();
            matchAllocations += quorvale::bench::AllocationCounter::Count() - before;
            // The comparison adds 1 for a definite match and 0 for any other kind, so weaker
            // matches show up just as the difference to the number of occurrences.
            definite += kind == MatchKind::Definite;
            matches.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
    }
    const Figures m = Percentiles(matches);
    // After the reset in the second round there is one time per collected member, so
    // `matches.size()` is the number of occurrences and not twice that.
    std::printf("TypeNameMatches over %zu member occurrences (%llu definite): p50 %.2f us, p95 %.2f us, max %.1f us; "
                "%.2f allocations per call\n",
                matches.size(), static_cast<unsigned long long>(definite), m.P50 / 1000, m.P95 / 1000, m.Max / 1000,
                static_cast<double>(matchAllocations) / static_cast<double>(std::max<std::size_t>(matches.size(), 1)));
    return 0;
}
