// Reference search over the Laravel framework, loaded into one project:
// 200 classes (those whose base name most files mention first), the
// framework's functions and constants, and 200 method parameters (local
// variables, whose search adds the named arguments in every file). Each
// search runs once untimed (analysis warm), then on one thread and spread
// over file chunks on all cores; p50 and p95 per kind and mode, allocations
// per reference, and the gain and parity of a base-name pre-filter (only
// the files whose text holds the name, ignoring case).
//
// usage: references_bench [FOLDER]   (default /usr/share/php/Illuminate)

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "nodes/AstHelpers.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/NameUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
using namespace quorvale::php::syntax::ast;
using Clock = std::chrono::steady_clock;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
using Files = std::vector<std::shared_ptr<const nodes::project::IFileInfo>>;

namespace {

// Median and 95th percentile of one series, in milliseconds.
struct Figures {
    double P50, P95;
};

// Takes the series by value because it sorts it, while the callers go on to pool the unsorted
// original. An empty series gives zeros; without that test `size() - 1` would wrap around.
Figures Percentiles(std::vector<double> millis) {
    if (millis.empty())
        return {0, 0};
    std::sort(millis.begin(), millis.end());
    // Picks an existing sample without interpolating, rounding the index down. For 200 samples the
    // median is index 99 (from 99.5) and p95 is index 189 (from 189.05), so the index stays within
    // the series.
    auto at = [&](double q) { return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))]; };
    return {at(0.5), at(0.95)};
}

// Folds names the way the pre-filter needs them, in ASCII lower case, so that `Collection` is
// looked up as `collection`. Units from 128 up become question marks.
std::string Lower(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c) : '?';
    return out;
}

// One element to search for. An empty `Base` is the sign that the pre-filter does not apply to it.
struct Search {
    std::string Kind;
    std::shared_ptr<const implementation::NodeInfo> Element;
    std::string Base; // lower-case base name, for the pre-filter; empty for variables
};

} // namespace

// Gathers the elements in one pass over the files, adds the most mentioned classes, warms every
// search and then times each of them on one thread, in chunks and, where a base name exists, over
// the pre-filtered files.
int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    auto project = testing::TestProject::Create();
    bench::LoadedFolder loaded = bench::LoadFolder(*project, folder);
    if (loaded.Files.empty()) {
        std::fprintf(stderr, "no PHP files under %s\n", folder.c_str());
        return 1;
    }
    // Text `i` must belong to file `i`, since the pre-filter chooses files by the index of the
    // text. Neither list may be sorted or shortened by itself.
    Files files = std::move(loaded.Files);
    std::vector<std::string> lowered = std::move(loaded.Lowered);
    auto provider = RefactoringTypeProvider::Create(project->Tables());

    // The searched elements.
    std::vector<Search> searches;
    // Classes are kept aside with their mention counts because the widest can be chosen only after
    // all files were seen. Functions, constants and variables are taken as they come until their
    // limit is reached.
    std::vector<std::pair<std::size_t, Search>> classes;
    std::size_t functions = 0, constants = 0, variables = 0;
    for (const auto& entry : files) {
        auto file = std::static_pointer_cast<const nodes::GlobalCodeNode>(entry);
        const GlobalCode* root = &file->Root();
        for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(root)) {
            if (!NodeCast<NamedTypeDecl>(type))
                continue;
            const std::u16string name = type->QualifiedName().ToString();
            const std::string base = Lower(type->QualifiedName().Name().View());
            std::size_t mentions = 0;
            // Counts files and not occurrences: ten uses in one file add 1. The name is matched as
            // a substring, so a short one such as `app` also counts files that merely hold
            // `application`.
            for (const std::string& text : lowered)
                mentions += text.find(base) != std::string::npos;
            classes.push_back({mentions, {"class", std::make_shared<const implementation::NodeInfo>(file, *type), base}});
        }
        for (FunctionDecl* function : nodes::AstHelpers::GetDeclaredFunctions(root))
            if (functions < 100) {
                // The element needs the full name, so the declared name is joined with the
                // namespace around it: `tap` inside `namespace Illuminate\Support` becomes
                // `Illuminate\Support\tap`. `Base` keeps the last part alone.
                const auto name = controlflow::NameUtils::MakeQualifiedName(
                    function->Name().Name(), LookupContainingElement<NamespaceDecl>(function));
                searches.push_back({"function", std::make_shared<const implementation::NodeInfo>(
                                                    file, nullptr, name.ToString(), std::vector<syntax::QualifiedName>{},
                                                    NodeKind::Function, function->Name().Span()),
                                    Lower(name.Name().View())});
                ++functions;
            }
        for (const nodes::ConstantDeclarationInfo& constant : nodes::AstHelpers::GetDeclaredConstants(root)) {
            syntax::QualifiedName name;
            syntax::Span span;
            Expression* value = nullptr;
            quorvale::php::ast::docblock::IDocBlock* doc = nullptr;
            // The limit is tested first, so once 50 constants are taken nothing more is resolved.
            // Name and span are output arguments and may be used only when the call returns true;
            // value and doc comment are required by the call but not needed here.
            if (constants < 50 && constant.TryResolveConstant(nullptr, name, span, value, doc)) {
                searches.push_back({"constant", std::make_shared<const implementation::NodeInfo>(
                                                    file, nullptr, name.ToString(), std::vector<syntax::QualifiedName>{},
                                                    NodeKind::Constant, span),
                                    Lower(name.Name().View())});
                ++constants;
            }
        }
        // The first parameter of methods: a local variable with named arguments to look for.
        for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(root))
            for (LangElement* member : type->Members())
                if (auto* method = NodeCast<MethodDecl>(member); method && variables < 200 &&
                                                                 !method->Signature().Parameters.empty() &&
                                                                 !method->Signature().Parameters[0]->IsConstructorProperty()) {
                    // Asks the finder instead of building the element by hand. The caret lies one
                    // unit past the start of the name: for a name starting at 40 it is 41. The
                    // empty-parameter test earlier in the condition must come first, as
                    // `Parameters[0]` depends on it.
                    auto info = visitors::FindNodeVisitor::FindNodeAt(
                        file, method->Signature().Parameters[0]->NameSpan().Start() + 1, provider.get(), true);
                    // Counted only when the finder really returns a local variable, so parameters
                    // it cannot resolve do not use up any of the 200 places.
                    if (info && info->NodeKind() == NodeKind::LocalVariable) {
                        searches.push_back({"variable", info, ""});
                        ++variables;
                    }
                }
    }
    // Highest mention count first; the stable sort leaves classes with equal counts in file order,
    // so the cut at 200 does not vary between runs with the same load order.
    std::stable_sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < classes.size() && i < 200; ++i)
        searches.push_back(classes[i].second);

    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Warm: analysis on demand, doc comments parsed, graphs filled.
    for (const Search& search : searches)
        RefactoringFactory::FindReferencesAt(files, provider.get(), search.Element.get());

    std::map<std::string, std::vector<double>> single, chunked, filtered;
    std::map<std::string, std::size_t> references, allocations;
    std::size_t parityMismatches = 0, prefiltered = 0;
    double fullMillis = 0, filteredMillis = 0;
    // The three modes run back to back for each element on the same warm provider, so they can be
    // compared search by search.
    for (const Search& search : searches) {
        const uint64_t before = quorvale::bench::AllocationCounter::Count();
        auto start = Clock::now();
        const std::vector<NodeReference> one = RefactoringFactory::FindReferencesAt(files, provider.get(), search.Element.get());
        // The time is taken before the maps are touched, so inserting a new kind does not count as
        // search time.
        const double oneMillis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The right side of a compound assignment is evaluated first since C++17, so a map entry
        // created on the left is not charged to the search. The chunked walk is not counted at
        // all.
        allocations[search.Kind] += quorvale::bench::AllocationCounter::Count() - before;
        references[search.Kind] += one.size();
        single[search.Kind].push_back(oneMillis);
        start = Clock::now();
        const std::vector<NodeReference> spread =
            RefactoringFactory::FindReferencesInChunks(files, provider.get(), search.Element.get(), cores);
        chunked[search.Kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (spread.size() != one.size())
            ++parityMismatches;
        // Variables stop here: their named arguments may stand in any file, so there is no base
        // name to filter by, and they count neither in the ratio nor in `prefiltered`.
        if (search.Base.empty())
            continue;
        // The clock starts before the subset is built, so the text scan counts as part of the
        // filtered search and the ratio shows the net gain. Files are added in their original
        // order, which the element-by-element comparison below relies on.
        start = Clock::now();
        Files subset;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (lowered[i].find(search.Base) != std::string::npos)
                subset.push_back(files[i]);
        const std::vector<NodeReference> few = RefactoringFactory::FindReferencesAt(subset, provider.get(), search.Element.get());
        const double fewMillis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        filtered[search.Kind].push_back(fewMillis);
        // Added up just for searches that also ran filtered, so both sums cover the same searches.
        // A full 1000 ms against a filtered 250 ms prints as 0.250.
        fullMillis += oneMillis;
        filteredMillis += fewMillis;
        ++prefiltered;
        // The length test must come first, because `std::equal` reads as many elements from `one`
        // as `few` has. This is stricter than the chunk check above, which compares lengths alone,
        // and one search can fail both and add 2.
        if (few.size() != one.size() || !std::equal(few.begin(), few.end(), one.begin()))
            ++parityMismatches;
    }

    std::printf("%zu files, %zu searches, %zu cores\n", files.size(), searches.size(), cores);
    std::printf("%-9s %6s %12s %12s %12s %12s %10s %12s\n", "kind", "count", "1-thread p50", "p95", "chunks p50",
                "p95", "refs", "allocs/ref");
    std::vector<double> allSingle, allChunked;
    for (const auto& [kind, times] : single) {
        const Figures one = Percentiles(times), spread = Percentiles(chunked[kind]);
        allSingle.insert(allSingle.end(), times.begin(), times.end());
        allChunked.insert(allChunked.end(), chunked[kind].begin(), chunked[kind].end());
        // A kind whose searches found nothing prints 0 allocations per reference instead of
        // dividing by zero.
        std::printf("%-9s %6zu %9.2f ms %9.2f ms %9.2f ms %9.2f ms %10zu %12.2f\n", kind.c_str(), times.size(), one.P50,
                    one.P95, spread.P50, spread.P95, references[kind],
                    references[kind] ? static_cast<double>(allocations[kind]) / static_cast<double>(references[kind])
                                     : 0.0);
    }
    const Figures one = Percentiles(allSingle), spread = Percentiles(allChunked);
    std::printf("%-9s %6zu %9.2f ms %9.2f ms %9.2f ms %9.2f ms\n", "all", allSingle.size(), one.P50, one.P95,
                spread.P50, spread.P95);
    // The last figure mixes chunked and filtered differences, so a value above zero does not say
    // which of the two modes differed.
    std::printf("pre-filter: %zu searches, time ratio filtered/full %.3f, %zu lists differ (chunks included)\n",
                prefiltered, fullMillis > 0 ? filteredMillis / fullMillis : 0.0, parityMismatches);
    return 0;
}
