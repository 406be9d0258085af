// The frame of the diagnostic pass: which analyses get it, how a routine's
// diagnostics are collected per block, de-duplicated, and handed on once per
// completed walk, also when a second pass walks the routine again.
#include "CheckTestSupport.h"

#include "flow/CheckAnalysisVisitor.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineErrors.h"
#include "syntax/ast/Expressions.h"
#include "types/errors/Err.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::FlowProject;

/// Counts the reports and keeps the last.
class RecordingHandler final : public errors::IErrorsHandler {
public:
    void HandleErrors(const IRoutine&, std::span<const errors::CommonError> errors) override {
        ++Reports;
        Last.assign(errors.begin(), errors.end());
    }
    int Reports = 0;
    std::vector<errors::CommonError> Last;
};

/// Reports every variable read twice at its name, and asks once for a second
/// pass when told to.
class ProbeVisitor final : public CheckAnalysisVisitor {
public:
    using CheckAnalysisVisitor::CheckAnalysisVisitor;
    bool AskSecondPass = false;
    void CheckLocalVarAccess(syntax::ast::DirectVarUse& use, const Access& access) override {
        if (access.Value & Access::Write)
            return;
        AddError(errors::CommonError(errors::Err::UninitializedVarUse(), use.Span(), u"x"));
        AddError(errors::CommonError(errors::Err::UninitializedVarUse(), use.Span(), u"again"));
        if (AskSecondPass && !IsSecondPass())
            SetRequires2ndPass();
    }
};

struct ProbeRun {
    std::shared_ptr<FlowProject> Project = FlowProject::Create();
    RecordingHandler Handler;
    AnalysisChain Chain;
    std::unique_ptr<RoutineAnalysis> Analysis;
    ProbeVisitor* Visitor = nullptr;

    explicit ProbeRun(const std::u16string& code, bool askSecondPass = false) {
        const auto file = Project->Add(u"/test/probe.php", code);
        const auto routine = testing::RoutineNamed(*file, u"f");
        Analysis = State::CreateAnalysis(routine, Project->Tables(), Chain);
        TablesAnalysisVisitor::Frame frame;
        frame.Chain = &Chain;
        auto visitor =
            std::make_unique<ProbeVisitor>(*Analysis->Table, Project->Tables(), &Handler, 43, std::stop_token{}, frame);
        visitor->AskSecondPass = askSecondPass;
        visitor->SetContext(Project->Tables(), &Chain);
        Visitor = visitor.get();
        Analysis->Visitor = std::move(visitor);
    }
    bool FirstPass(bool& needsSecondPass) {
        return RoutineAnalysis::AnalyseRoutine(*Analysis, Chain, false, needsSecondPass);
    }
};

TEST(CheckAnalysisTest, EachReadIsCollectedOnceAndReportedOncePerWalk) {
    // The loop body is walked until its state settles; its diagnostics are
    // those of the last visit, not one per visit.
    ProbeRun run(u"<?php function f($a) { $i = 0; while ($i < 10) { $i = $i + $a; } return $a; }");
    bool needsSecondPass = true;
    ASSERT_TRUE(run.FirstPass(needsSecondPass));
    EXPECT_FALSE(needsSecondPass);
    EXPECT_EQ(run.Handler.Reports, 1);
    // $i in the condition, $i and $a in the body, $a returned: four reads,
    // each reported once although each was added twice.
    ASSERT_EQ(run.Handler.Last.size(), 4u);
    for (const auto& error : run.Handler.Last)
        EXPECT_EQ(error.Args()[0], u"x");
}

TEST(CheckAnalysisTest, AProvisionalPassReportsNothingAndTheSecondKeepsEveryBlocksDiagnostics) {
    ProbeRun run(u"<?php function f($a) { if ($a) { return $a; } return 1; }", true);
    bool needsSecondPass = false;
    ASSERT_TRUE(run.FirstPass(needsSecondPass));
    ASSERT_TRUE(needsSecondPass);
    EXPECT_EQ(run.Handler.Reports, 0);
    ASSERT_TRUE(RoutineAnalysis::Analyse2ndPass(*run.Analysis, run.Chain));
    EXPECT_EQ(run.Handler.Reports, 1);
    // The lists the first pass created are found again, and still reported.
    EXPECT_EQ(run.Handler.Last.size(), 2u);
}

TEST(CheckAnalysisTest, TheCheckPassRunsOnlyWhereTheSettingsAskForIt) {
    auto project = FlowProject::Create();
    const auto file = project->Add(u"/test/a.php", u"<?php function f() { return 1; }");
    const auto routine = testing::RoutineNamed(*file, u"f");
    AnalysisChain chain;
    RecordingHandler handler;
    const auto makes = [&](ErrorAnalysisSettings settings) {
        auto analysis = State::CreateAnalysis(routine, project->Tables(), settings, chain);
        return dynamic_cast<CheckAnalysisVisitor*>(analysis->Visitor.get()) != nullptr;
    };
    EXPECT_TRUE(makes({&handler, 2}));
    EXPECT_FALSE(makes({&handler, 43 & ~AnalysisFlags::Checks}));
    EXPECT_FALSE(makes({nullptr, 43}));
}

TEST(CheckAnalysisTest, SettingsFollowTheFile) {
    RecordingHandler handler;
    struct Row {
        std::u16string_view Path;
        bool Strict;
        int32_t Given;
        int32_t Expected;
    };
    const Row rows[] = {
        {u"/w/.phpstorm.meta.php", false, 43, 41}, // typed for its hints, never reported
        {u"/w/meta/.phpstorm.meta.php", false, 107, 105},
        {u"/w/x.phpstorm.meta.php", false, 43, 43}, // only that exact name
        {u"/w/strict.php", true, 42, 58},           // strict types add 16
        {u"/w/open.php", false, 43 | 64, 43 | 64},  // the editor's bit passes through
        {u"/w/loading.php", false, 10, 10},
    };
    for (const Row& row : rows) {
        const auto settings = GetErrorAnalysisSettings(row.Path, row.Strict, row.Given, &handler);
        EXPECT_EQ(settings.Flags, row.Expected) << std::string(row.Path.begin(), row.Path.end());
        EXPECT_EQ(settings.Handler, &handler);
    }
    EXPECT_FALSE(ReportUnknown(42));
    EXPECT_TRUE(ReportUnknown(43));
}

TEST(CheckAnalysisTest, AStrictFileAndTheMetaFileTakeTheirFlagsFromTheUnit) {
    RecordingHandler handler;
    const auto strict = testing::Parse(u"<?php declare(strict_types=1); function f() {}", u"/w/strict.php");
    const auto loose = testing::Parse(u"<?php declare(ticks=1); function f() {}", u"/w/loose.php");
    const auto meta = testing::Parse(u"<?php function f() {}", u"/w/.phpstorm.meta.php");
    EXPECT_EQ(GetErrorAnalysisSettings(strict.Unit.get(), 43, &handler).Flags, 43 | AnalysisFlags::StrictTypes);
    EXPECT_EQ(GetErrorAnalysisSettings(loose.Unit.get(), 43, &handler).Flags, 43);
    EXPECT_EQ(GetErrorAnalysisSettings(meta.Unit.get(), 43, &handler).Flags, 41);
    // A meta file is typed but gets no diagnostics at all.
    EXPECT_TRUE(
        testing::CheckCode(u"<?php function f(): int { if (rand()) return 1; }", 43, u"/w/.phpstorm.meta.php").empty());
}

TEST(CheckAnalysisTest, StoredErrorsReplaceTheLastReportAndAnEmptyOneForgetsIt) {
    auto project = FlowProject::Create();
    const auto file = project->Add(u"/test/a.php", u"<?php function f() { return 1; }");
    const auto routine = testing::RoutineNamed(*file, u"f");
    EXPECT_TRUE(RoutineErrors::Get(routine->Element())->empty());
    const errors::CommonError one(errors::Err::UnusedVariable(), syntax::Span(1, 2), u"a");
    StoredErrorsHandler::Instance().HandleErrors(*routine, std::span(&one, 1));
    const auto stored = RoutineErrors::Get(routine->Element());
    ASSERT_EQ(stored->size(), 1u);
    StoredErrorsHandler::Instance().HandleErrors(*routine, {});
    EXPECT_TRUE(RoutineErrors::Get(routine->Element())->empty());
    // A reader keeps the list it loaded.
    EXPECT_EQ(stored->size(), 1u);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
