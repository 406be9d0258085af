// Member search over the Laravel framework, loaded into one project: 200
// members (120 methods, 50 properties, 30 constants), the widely used names
// (`get`, `make`, `toArray`, `map`) first and then those whose name most
// files mention. Each search runs once untimed (analysis warm), then on one
// thread and in file chunks on all cores; p50 and p95 per kind and mode;
// then the rename texts of the method with the most references.
//
// Last, the server's per-type counter over Collection's methods, and the
// three counters the unused-member report of Collection.php waits for.
//
// usage: member_references_bench [FOLDER]   (default /usr/share/php/Illuminate)

#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "nodes/AstHelpers.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "server/workspace/TypeMembersReferences.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
using namespace quorvale::php::syntax::ast;
using Clock = std::chrono::steady_clock;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
using Files = std::vector<std::shared_ptr<const nodes::project::IFileInfo>>;

namespace {

// A member that may be searched. Lower ranks are taken first, and `Kind` is the key under which
// its times and reference counts are later gathered.
struct Candidate {
    std::size_t Rank; // 0 for the widely used names, then fewer mentions later
    std::string Kind;
    std::shared_ptr<const implementation::NodeInfo> Element;
};

// Folds ASCII letters by hand, without the locale, and writes one byte per UTF-16 unit: `toArray`
// becomes `toarray`, and each unit from 128 up becomes a question mark.
std::string Lower(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c) : '?';
    return out;
}

} // namespace

// Collects all members, picks the searches by rank, warms them, times them in both modes, and then
// measures rename texts and the counters on the same warm project. It returns 1 when the folder
// yields no files, and 0 otherwise, whatever the figures say.
int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    visitors::RegisterMemberSearches();
    auto project = testing::TestProject::Create();
    bench::LoadedFolder loaded = bench::LoadFolder(*project, folder);
    if (loaded.Files.empty()) {
        std::fprintf(stderr, "no PHP files under %s\n", folder.c_str());
        return 1;
    }
    Files files = std::move(loaded.Files);
    std::vector<std::string> lowered = std::move(loaded.Lowered);
    auto provider = RefactoringTypeProvider::Create(project->Tables());

    // Spelled in lower case because they are compared with names that already went through
    // `Lower`; an entry written `toArray` would match nothing.
    static const char* const wide[] = {"get", "make", "toarray", "map"};
    // Remembers how many files mention a name. Names such as `get` or `boot` recur in many
    // classes, and each count costs a pass over all the texts.
    std::map<std::string, std::size_t> mentions;
    // Gives the sort key of a name. With 1000 files, a name found in 300 of them gets 701, one
    // found in all gets 1 and one found in none gets 1001. The added 1 keeps rank 0 for the listed
    // names, provided there is one text per file.
    const auto rank = [&](const std::string& base) -> std::size_t {
        for (const char* name : wide)
            if (base == name)
                return 0;
        // `emplace` leaves an existing entry alone and reports it as not fresh, so the scan runs
        // once per distinct name. The count is of files that hold the name as a substring, so
        // `key` is also found inside `getkey`.
        auto [at, fresh] = mentions.emplace(base, 0);
        if (fresh)
            for (const std::string& text : lowered)
                at->second += text.find(base) != std::string::npos;
        return files.size() + 1 - at->second;
    };
    std::map<std::string, std::vector<Candidate>> byKind;
    for (const auto& entry : files) {
        auto file = std::static_pointer_cast<const nodes::GlobalCodeNode>(entry);
        for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file->Root())) {
            if (!NodeCast<NamedTypeDecl>(type))
                continue;
            // The declaring type is the one type name each element carries, so members of the same
            // name in two classes are two separate candidates.
            const std::vector<syntax::QualifiedName> owner{type->QualifiedName()};
            // Builds the element from name, owner and kind alone. Its span is invalid, so the
            // search has no position in the file to go by, unlike an element found at a caret.
            const auto add = [&](const char* kind, std::u16string_view name, NodeKind nodeKind) {
                byKind[kind].push_back({rank(Lower(name)), kind,
                                        std::make_shared<const implementation::NodeInfo>(
                                            file, nullptr, std::u16string(name), owner, nodeKind,
                                            syntax::Span::Invalid())});
            };
            // One declaration can hold several members: `public $a, $b;` adds two properties.
            // Members that are neither methods, fields nor constants fall through and are ignored.
            for (TypeMemberDecl* member : type->Members()) {
                if (auto* method = NodeCast<MethodDecl>(member))
                    add("method", method->Name().View(), NodeKind::Method);
                else if (auto* fields = NodeCast<FieldDeclList>(member))
                    for (FieldDecl* field : fields->Fields())
                        add("property", field->Name().View(), NodeKind::Field);
                else if (auto* constants = NodeCast<ConstDeclList>(member))
                    for (ClassConstantDecl* constant : constants->Constants())
                        add("constant", constant->Name().View(), NodeKind::ClassConstant);
            }
        }
    }
    std::vector<Candidate> searches;
    // The map yields the kinds in alphabetical order: constants, methods, properties.
    for (auto& [kind, list] : byKind) {
        // The sort must be stable: all the widely used names share rank 0, and ties then stay in
        // the order in which the files were loaded, which makes the choice repeatable for the same
        // load order.
        std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.Rank < b.Rank; });
        const std::size_t count = kind == "method" ? 120 : kind == "property" ? 50 : 30;
        // The limit is capped by the list's size, since an end iterator past the list would be
        // undefined. A folder with 12 constants contributes 12, not 30.
        searches.insert(searches.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(count, list.size())));
    }

    // `hardware_concurrency` may return 0 when the number is unknown; at least one chunk is
    // needed.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (const Candidate& search : searches)
        RefactoringFactory::FindReferencesAt(files, provider.get(), search.Element.get());

    std::map<std::string, std::vector<double>> single, chunked;
    std::map<std::string, std::size_t> references;
    std::size_t mismatches = 0;
    // Both modes run back to back for the same element, and each result list lives to the end of
    // the iteration, so freeing it is in neither time. References are summed from the
    // single-thread walk alone.
    for (const Candidate& search : searches) {
        auto start = Clock::now();
        const auto one = RefactoringFactory::FindReferencesAt(files, provider.get(), search.Element.get());
        single[search.Kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        references[search.Kind] += one.size();
        start = Clock::now();
        const auto spread = RefactoringFactory::FindReferencesInChunks(files, provider.get(), search.Element.get(), cores);
        chunked[search.Kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Compares lengths only: two lists of equal length with different references or another
        // order are not noticed here.
        mismatches += spread.size() != one.size();
    }
    std::printf("%zu files, %zu searches, %zu cores\n", files.size(), searches.size(), cores);
    std::printf("%-9s %6s %12s %12s %12s %12s %10s\n", "kind", "count", "1-thread p50", "p95", "chunks p50", "p95",
                "refs");
    std::vector<double> allSingle, allChunked;
    // Both maps were filled in the same loop, so they hold the same kinds and `chunked[kind]`
    // finds an existing entry.
    for (const auto& [kind, times] : single) {
        const auto one = bench::Percentiles(times), spread = bench::Percentiles(chunked[kind]);
        allSingle.insert(allSingle.end(), times.begin(), times.end());
        allChunked.insert(allChunked.end(), chunked[kind].begin(), chunked[kind].end());
        std::printf("%-9s %6zu %9.2f ms %9.2f ms %9.2f ms %9.2f ms %10zu\n", kind.c_str(), times.size(), one.P50,
                    one.P95, spread.P50, spread.P95, references[kind]);
    }
    // Percentiles over all searches together, so the kind with the most searches, normally
    // methods, shapes this row most.
    const auto one = bench::Percentiles(allSingle), spread = bench::Percentiles(allChunked);
    std::printf("%-9s %6zu %9.2f ms %9.2f ms %9.2f ms %9.2f ms\n", "all", allSingle.size(), one.P50, one.P95,
                spread.P50, spread.P95);
    std::printf("chunked lists of another length than one walk's: %zu\n", mismatches);

    // The rename texts of the widest method, beyond its search.
    const Candidate* widest = nullptr;
    // The strict comparison further down keeps the first of several methods with equally many
    // references. If no method has any, `widest` stays null and the rename part is skipped.
    std::size_t most = 0;
    for (const Candidate& search : searches)
        if (search.Kind == "method")
            if (const std::size_t count =
                    RefactoringFactory::FindReferencesAt(files, provider.get(), search.Element.get()).size();
                count > most) {
                most = count;
                widest = &search;
            }
    if (widest) {
        std::vector<double> searched, renamed;
        // Each run repeats the search and then makes the texts from that run's own list, so both
        // medians come from the same five runs.
        for (int run = 0; run < 5; ++run) {
            auto start = Clock::now();
            const auto found = RefactoringFactory::FindReferencesAt(files, provider.get(), widest->Element.get());
            searched.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            std::size_t texts = 0, refused = 0;
            // The `try` sits inside the loop so that one refused reference does not stop the rest.
            // A reference can also give no text without throwing; of 100 references, 90 texts and
            // 4 refusals leave 6 such cases.
            for (const NodeReference& reference : found)
                try {
                    texts += NodeReferenceExtensions::GenerateRename(reference, NodeKind::Method, u"qvRenamed").has_value();
                } catch (const std::exception&) {
                    ++refused;
                }
            renamed.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Printed after both times of the run were taken, so the output does not enter them.
            if (run == 0)
                std::printf("widest method %s: %zu references, %zu texts, %zu refused\n",
                            quorvale::text::Utf16ToUtf8(*widest->Element->ElementName()).c_str(), found.size(), texts,
                            refused);
        }
        const auto search = bench::Percentiles(searched), texts = bench::Percentiles(renamed);
        std::printf("its search p50 %.2f ms, its rename texts p50 %.3f ms (%.4f of the search)\n", search.P50,
                    texts.P50, search.P50 > 0 ? texts.P50 / search.P50 : 0.0);
    }
    // The server's per-type counter: one counter over every method of the
    // collection class, run step by step as its worker does; then the three
    // counters the unused-member report of Collection.php waits for.
    const syntax::QualifiedName collection = syntax::QualifiedName::Parse(u"Illuminate\\Support\\Collection", true);
    // Holds the file for as long as `collectionType` is used, because that is a raw pointer into
    // the file's tree.
    std::shared_ptr<const nodes::GlobalCodeNode> collectionFile;
    const TypeDecl* collectionType = nullptr;
    for (const auto& entry : files) {
        auto file = std::static_pointer_cast<const nodes::GlobalCodeNode>(entry);
        for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file->Root()))
            if (!collectionType && type->QualifiedName() == collection) {
                collectionFile = file;
                collectionType = type;
            }
    }
    // A folder without this class is no failure: the searches are already reported and just the
    // counter figures are left out.
    if (!collectionType)
        return 0;
    // Makes a fresh counter on each call, so no run inherits a total from the one before. The
    // empty loop is the work itself: each `NextAsync` call does a step and returns false at the
    // end, and only then are steps and total read.
    const auto count = [&](NodeKind kind, int32_t& steps) {
        quorvale::php::languageserver::TypeMembersCounter counter(kind, project->Tables(), files, collectionFile,
                                                                  collectionType, {});
        while (counter.NextAsync()) {
        }
        steps = counter.Steps();
        return counter.Total();
    };
    std::vector<double> methodRuns, unusedRuns;
    int32_t total = 0, steps = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        total = count(NodeKind::Method, steps);
        methodRuns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        int32_t ignored = 0;
        // The three counters run one after another, so the recorded time is their sum. Their
        // totals are dropped; the time is all that is wanted.
        for (NodeKind kind : {NodeKind::Method, NodeKind::Field, NodeKind::ClassConstant})
            count(kind, ignored);
        unusedRuns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Total and steps come from the last of the five runs. The goal is just printed beside the
    // median; missing it does not change the exit code.
    std::printf("counter of Collection's methods: median %.0f ms (goal 2000 ms), %d references, %d steps\n",
                bench::Percentiles(methodRuns).P50, total, steps);
    std::printf("counters behind PHP7104 on Collection.php (methods, properties, constants): median %.0f ms "
                "(goal 3000 ms)\n",
                bench::Percentiles(unusedRuns).P50);
    return 0;
}
