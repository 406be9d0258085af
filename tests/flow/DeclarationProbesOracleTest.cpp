// The declaration-aware analysis against PHP 8.2 running the code: the
// fixtures of tests/flow/probes/declarations use properties, static
// properties, class and global constants, calls of functions, methods and
// static methods, `new` and closures, and wrap what they probe in `T(...)`.
// PHP prints the runtime type of each probed value; the analysis types every
// routine of the fixture over its own declarations and the library, and the
// mask it left on the probed expression must admit that type (or be mixed).
// The fixtures' doc comments are true, so masks from PHPDoc are probed too.
// A probe whose line ends in "// known: ..." names a rule known to be
// unsound there: its findings are listed, not failed.
#include "../OracleAvailability.h"
#include "DeclarationOracleSupport.h"
#include "FlowOracleSupport.h"
#include "ProbeProgramsSupport.h"
#include "ProbeTypesSupport.h"

#include "nodes/RoutineFactory.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;

/// `T($id, $value)` prints the value's type as a probe of expression
/// inference prints a local, under the name "v", and gives the value back.
const std::string Prelude =
    std::string(testing::ProbePrelude) + "\nfunction T($id, $v) { Q($id, ['v' => $v]); return $v; }\n";

/// What the analysis sees of the probe function.
constexpr std::u16string_view PreludeDeclarations = u"<?php function T($id, $v) { return $v; }";

struct Fixture {
    std::string Name;
    std::string Source; // with numbered probes
};

/// The fixture's `T(` calls numbered in source order, from `probe` on.
std::string NumberProbes(const std::string& text, int32_t& probe) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool start =
            text.compare(i, 2, "T(") == 0 &&
            (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' ||
                         text[i - 1] == '$' || text[i - 1] == '>' || text[i - 1] == ':' || text[i - 1] == '\\'));
        if (start) {
            result += "T(" + std::to_string(probe++) + ", ";
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::vector<Fixture> ReadFixtures(int32_t& probe) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(QV_SOURCE_DIR "/tests/flow/probes/declarations"))
        if (entry.path().extension() == ".php")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Fixture> fixtures;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fixtures.push_back({path.filename().string(), NumberProbes(text, probe)});
    }
    return fixtures;
}

struct Figures {
    int32_t Probes = 0;  // probe sites PHP reached
    int32_t Checked = 0; // (probe, runtime type) pairs compared
    int32_t Typed = 0;   // of them, with a mask other than mixed
    std::vector<std::string> Unsound;
    /// Findings at probes whose line says "// known: <what is at fault>".
    std::vector<std::string> Listed;
    /// Listed probes that found nothing: a mended rule, or a stale listing.
    std::vector<std::string> ListedClean;
};

/// The `T(<id>, <expression>)` calls of the routine's own body.
std::vector<const DirectFcnCall*> ProbesOf(const testing::ParsedCode& parsed, const IRoutine& routine) {
    std::vector<const DirectFcnCall*> probes;
    for (DirectFcnCall* call : parsed.All<DirectFcnCall>()) {
        if (call->IsMemberOf() || call->SimpleName() != std::u16string_view(u"T") ||
            call->CallSignature().Parameters().size() != 2)
            continue;
        const auto containing = RoutineFactory::GetContainingRoutine(call);
        if (containing && containing->Element() == routine.Element())
            probes.push_back(call);
    }
    return probes;
}

/// The line of the probe, for the report.
std::string LineAt(std::u16string_view code, int32_t offset) {
    std::size_t start = static_cast<std::size_t>(offset), end = start;
    while (start > 0 && code[start - 1] != u'\n')
        --start;
    while (end < code.size() && code[end] != u'\n')
        ++end;
    return text::Utf16ToUtf8(code.substr(start, end - start));
}

void CheckFixture(const Fixture& fixture, const std::string& path, const testing::Observations& observations,
                  Figures& figures) {
    auto project = testing::LibraryFlowProject::Create();
    project->Add(u"/probes/prelude.php", std::u16string(PreludeDeclarations));
    auto file = project->Add(text::Utf8ToUtf16(path), text::Utf8ToUtf16(fixture.Source));
    ASSERT_TRUE(file) << fixture.Name << " does not parse";
    const auto& unit = project->Units().back();
    const testing::ParsedCode parsed{unit};
    const auto tables = project->Tables();
    testing::ExpressionFigures counted;
    testing::TypeEveryRoutineOver(
        unit, tables, counted, testing::Passes::AsAsked, [&](const IRoutine& routine, const LocalsTable& table) {
            for (const DirectFcnCall* call : ProbesOf(parsed, routine)) {
                const auto& parameters = call->CallSignature().Parameters();
                const auto* id = NodeCast<LongIntLiteral>(parameters[0].Expression());
                const Expression* probed = parameters[1].Expression();
                if (!id || !probed)
                    continue;
                const auto seen = observations.find(static_cast<int32_t>(id->Value()));
                if (seen == observations.end() || !seen->second.count("v"))
                    continue; // PHP never got there
                ++figures.Probes;
                const TypeRefMask mask(probed->TypeRefMask());
                const std::string line = LineAt(unit->Code(), call->Span().Start());
                const std::string where = fixture.Name + ":" +
                                          std::to_string(testing::LineOf(unit->Code(), call->Span().Start())) + ": " +
                                          line;
                auto& findings = line.find("// known:") == std::string::npos ? figures.Unsound : figures.Listed;
                const std::size_t before = findings.size();
                if (mask.Value == 0)
                    findings.push_back(where + "\n  PHP reaches the probe, the analysis does not");
                else
                    for (const testing::Observed& run : seen->second.at("v")) {
                        ++figures.Checked;
                        const bool mixed = mask.IsMixed() || table.Context().IsMixed(mask);
                        figures.Typed += !mixed;
                        if (!testing::MaskAdmits(table.Context(), mask, run))
                            findings.push_back(where + "\n  the mask is " + testing::MaskText(table, mask) +
                                               ", PHP has " + run.Type +
                                               (testing::IsObject(run) ? " " + run.Ancestry.front() : ""));
                    }
                if (&findings == &figures.Listed && findings.size() == before)
                    figures.ListedClean.push_back(where);
            }
        });
    EXPECT_EQ(counted.IncompletePasses, 0u) << fixture.Name;
    project->Dispose();
}

TEST(DeclarationProbesOracleTest, DeclarationsAreTypedSoundly) {
    if (!testing::PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    int32_t probe = 1;
    const auto fixtures = ReadFixtures(probe);
    ASSERT_GE(fixtures.size(), 4u);
    std::vector<std::string> sources;
    for (const Fixture& fixture : fixtures)
        sources.push_back(fixture.Source);
    testing::PhpFixtures files;
    const auto output = testing::SplitOutput(files.RunAll(sources, Prelude, true));

    Figures figures;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        testing::Observations observations;
        if (auto found = output.find(static_cast<int>(i)); found != output.end()) {
            testing::ReadObservations(found->second, observations);
            for (const std::string& line : found->second)
                EXPECT_EQ(line.find("Error"), std::string::npos) << fixtures[i].Name << ": " << line;
        }
        CheckFixture(fixtures[i], files.PathOf(i), observations, figures);
    }
    std::printf("declaration probes: %d of %d reached, %d runtime types compared, %d not mixed, %zu unsound, %zu at "
                "listed probes\n",
                figures.Probes, probe - 1, figures.Checked, figures.Typed, figures.Unsound.size(),
                figures.Listed.size());
    for (const std::string& finding : figures.Listed)
        std::printf("  listed: %s\n", finding.c_str());
    for (const std::string& where : figures.ListedClean)
        std::printf("  listed probe found nothing: %s\n", where.c_str());
    std::ofstream all(std::string(QV_BINARY_DIR) + "/flow-probes-declarations.txt");
    for (const std::string& finding : figures.Unsound) {
        all << finding << "\n\n";
        ADD_FAILURE() << finding;
    }
    // PHP ran nearly every probe: a fixture PHP rejects would make the checks vacuous.
    EXPECT_GT(figures.Probes, (probe - 1) * 9 / 10);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
