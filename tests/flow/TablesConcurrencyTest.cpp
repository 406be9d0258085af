// One package analysed with declarations on eight threads while its files
// write dynamic properties of shared classes: the run must be clean under the
// thread sanitiser, and the masks must not depend on the threads.
//
// What is compared: two single-threaded runs give the same masks everywhere
// (the variables' types of every published table, and every expression's
// mask of a second sweep that reads the recorded dynamic properties). The
// eight-thread run is compared where the order of the analyses cannot show:
// the published tables of the routines that only write (what a reader finds
// depends on which writers were analysed before it), and the whole second
// sweep, run on one thread once every routine has recorded its properties,
// since no recorded type depends on a read of another.
#include "DeclarationOracleSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "syntax/ast/Declarations.h"
#include "text/Utf.h"
#include "types/ILocalsTable.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorvale::php::controlflow::analysis {
namespace {

constexpr int FileCount = 24;
constexpr const char* Values[] = {"1", "'s'", "1.5", "[1]", "null", "true", "new Bag()"};

/// The package: a class of no declared properties, files whose functions
/// write and read its dynamic properties, and classes whose methods write
/// and read their own undeclared properties.
std::vector<std::pair<std::u16string, std::u16string>> PackageFiles() {
    std::vector<std::pair<std::u16string, std::u16string>> files;
    files.emplace_back(u"/pkg/Bag.php",
                       u"<?php\n#[\\AllowDynamicProperties]\nclass Bag {\n"
                       u"    const KIND = 'bag';\n    public ?float $weight = null;\n"
                       u"    public function size(): int { return 1; }\n"
                       u"    public function fill() { $this->own = 1; $this->tag = 'bag'; }\n"
                       u"    public function read() { return [$this->own, $this->tag, $this->p0]; }\n}\n");
    for (int i = 0; i < FileCount; ++i) {
        const std::string n = std::to_string(i);
        const std::string value = Values[i % std::size(Values)];
        const std::string code = "<?php\n"
                                 "function write" +
                                 n +
                                 "(Bag $b) {\n"
                                 "    $b->p" +
                                 std::to_string(i % 4) + " = " + value +
                                 ";\n"
                                 "    $b->shared = " +
                                 value +
                                 ";\n"
                                 "    $k = Bag::KIND; $w = $b->weight; $s = $b->size();\n"
                                 "    return $b;\n}\n"
                                 "function read" +
                                 n +
                                 "(Bag $b) {\n"
                                 "    $x = $b->p" +
                                 std::to_string((i + 1) % 4) +
                                 ";\n"
                                 "    $y = $b->shared;\n"
                                 "    return [$x, $y, $b->own];\n}\n"
                                 "class Holder" +
                                 n +
                                 " {\n"
                                 "    public function set() { $this->v = " +
                                 value + "; $this->w = write" + n +
                                 "(new Bag()); }\n"
                                 "    public function get() { $a = $this->v; $c = $this->w->shared; return $a; }\n}\n";
        files.emplace_back(text::Utf8ToUtf16("/pkg/f" + n + ".php"), text::Utf8ToUtf16(code));
    }
    return files;
}

struct RunMasks {
    /// Per routine in package order: its published table's variable types.
    std::vector<std::string> Published;
    /// Whether the routine only writes (its name starts with "write" or "set").
    std::vector<bool> Writer;
    /// Every expression's mask of the single-threaded second sweep.
    std::vector<std::string> Swept;
};

std::string PublishedTypes(const IRoutine& routine) {
    const auto table = RoutineHelpers::GetLocalsTable(routine);
    if (!table)
        return "(no table)";
    std::string text;
    for (int32_t i = 0; i < table->VarCount(); ++i) {
        const std::u16string_view name = table->VarName(i);
        text += text::Utf16ToUtf8(name) + ":" +
                text::Utf16ToUtf8(table->Context().ToString(table->GetVarType(name), false, false, true)) + " ";
    }
    return text + "-> " + text::Utf16ToUtf8(table->Context().ToString(table->ResultType(), false, false, true));
}

RunMasks RunPackage(int threads) {
    auto project = testing::LibraryFlowProject::Create();
    for (const auto& [path, code] : PackageFiles())
        project->Add(path, code);
    const auto tables = project->Tables();
    std::vector<std::shared_ptr<const IRoutine>> routines;
    for (const auto& unit : project->Units())
        for (auto& routine : testing::EveryRoutine(*unit))
            routines.push_back(std::move(routine));

    // The first sweep, as the server's background analysis runs it: every
    // routine through the two-pass protocol, each published once.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // A routine another thread is analysing (asked for on demand there)
        // is refused here; that thread publishes it.
        for (std::size_t i; (i = next.fetch_add(1)) < routines.size();) {
            AnalysisChain chain;
            FlowAnalysis::AnalyseRoutine(routines[i], tables, chain);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (auto& worker : workers)
        worker.join();
    for (const auto& routine : routines) {
        EXPECT_NE(RoutineHelpers::GetLocalsTable(*routine), nullptr);
        EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine));
    }

    RunMasks masks;
    for (const auto& routine : routines) {
        masks.Published.push_back(PublishedTypes(*routine));
        std::u16string_view name;
        if (const auto* function = dynamic_cast<const syntax::ast::FunctionDecl*>(routine->Element()))
            name = function->Name().Name().Value().View();
        else if (const auto* method = dynamic_cast<const syntax::ast::MethodDecl*>(routine->Element()))
            name = method->Name().Value().View();
        masks.Writer.push_back(name.starts_with(u"write") || name.starts_with(u"set"));
    }
    testing::ExpressionFigures figures;
    for (const auto& unit : project->Units())
        testing::TypeEveryRoutineOver(unit, tables, figures, testing::Passes::AsAsked,
                                      [&](const IRoutine& routine, const LocalsTable& table) {
                                          testing::AppendMaskTexts(routine, table, masks.Swept);
                                      });
    EXPECT_EQ(figures.IncompletePasses, 0u);
    project->Dispose();
    return masks;
}

TEST(TablesConcurrencyTest, MasksDoNotDependOnTheThreads) {
    const RunMasks first = RunPackage(1);
    const RunMasks second = RunPackage(1);
    ASSERT_EQ(first.Published.size(), second.Published.size());
    EXPECT_EQ(first.Published, second.Published) << "two single-threaded runs differ";
    EXPECT_EQ(first.Swept, second.Swept) << "two single-threaded sweeps differ";
    EXPECT_GT(first.Swept.size(), 300u);

    const RunMasks parallel = RunPackage(8);
    ASSERT_EQ(parallel.Published.size(), first.Published.size());
    std::size_t writers = 0;
    for (std::size_t i = 0; i < first.Published.size(); ++i)
        if (first.Writer[i]) {
            ++writers;
            EXPECT_EQ(parallel.Published[i], first.Published[i]) << "routine " << i;
        }
    EXPECT_GE(writers, static_cast<std::size_t>(2 * FileCount));
    ASSERT_EQ(parallel.Swept.size(), first.Swept.size());
    for (std::size_t i = 0; i < first.Swept.size(); ++i)
        EXPECT_EQ(parallel.Swept[i], first.Swept[i]) << "expression " << i;
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
