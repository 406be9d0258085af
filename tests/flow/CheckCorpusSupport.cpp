/*
 * Runs the diagnostic walk over the routines of one parsed file and hands what they report to a
 * handler. The overload that returns a vector passes its own CollectingHandler to the overload
 * that takes one, which builds the settings once and calls CheckRoutine for each routine in turn.
 * CheckRoutine claims the routine's shared analysis status, walks its graph once or twice and
 * drops the claim on leaving. Diagnostics do not travel through return values: they reach the
 * handler that was passed into the settings.
 */
#include "CheckCorpusSupport.h"

#include "flow/ErrorAnalysisSettings.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineWaits.h"
#include "nodes/Routines.h"
#include "syntax/LargeStackRunner.h"
#include "text/Utf.h"
#include "types/errors/ErrorInfo.h"
#include "types/errors/IErrorsHandler.h"

#include <algorithm>
#include <stdexcept>

namespace quorvale::php::controlflow::analysis::testing {

namespace {

/// Keeps what each completed walk reports; a routine's second pass reports
/// its whole list again, so a routine's last report replaces its first.
class CollectingHandler final : public errors::IErrorsHandler {
public:
    // start_ marks where the current routine's errors begin, so a repeated report replaces that
    // tail alone. With 3 errors kept, a routine that reports 2 and then 4 leaves 3 + 4 = 7. The
    // reports of one routine must therefore come with no other routine's between them.
    void HandleErrors(const IRoutine& routine, std::span<const errors::CommonError> errors) override {
        if (&routine != last_) {
            last_ = &routine;
            start_ = Errors.size();
        }
        Errors.erase(Errors.begin() + static_cast<std::ptrdiff_t>(start_), Errors.end());
        Errors.insert(Errors.end(), errors.begin(), errors.end());
    }
    std::vector<errors::CommonError> Errors;

private:
    const IRoutine* last_ = nullptr;
    std::size_t start_ = 0;
};

void CheckRoutine(const std::shared_ptr<const IRoutine>& routine,
                  const std::shared_ptr<const nodes::tables::ITables>& tables, const ErrorAnalysisSettings& settings,
                  ExpressionFigures* figures) {
    // The walk writes the masks of the routine's expressions: it holds the
    // routine as an analysis would, so that another thread's analysis of it
    // waits, and one nested in this walk meets it in progress.
    RoutineAnalysisStatus& status = RoutineAnalysis::EnsureAnalysisStatus(*routine);
    // Stays false when the wait ends in an outcome other than Released; the walk then goes on
    // without the claim.
    bool held = false;
    while (true) {
        // Set anew in each round: a failed exchange overwrites it with the holder's identity, and
        // the next try must compare with 0 again.
        int32_t free = 0;
        if ((held = status.InProgress.compare_exchange_strong(free, syntax::LargeStackRunner::WorkIdentity())) ||
            RoutineWaits::Await(status) != RoutineWaits::Outcome::Released)
            break;
    }
    // Gives the claim back on every way out, exceptions included, but only if this call took it.
    // Declared before chain and analysis, it is destroyed after them.
    struct Release {
        RoutineAnalysisStatus& Status;
        bool Held;
        ~Release() {
            if (Held)
                RoutineWaits::Release(Status);
        }
    } release{status, held};
    AnalysisChain chain;
    chain.Add(routine->Element());
    auto analysis = State::CreateAnalysis(routine, tables, settings, chain);
    State::InitVariables(*analysis->Table, *analysis->Initial, tables);
    bool complete = analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false);
    if (complete && analysis->Visitor->Requires2ndPass()) {
        chain.SetFlag(AnalysisChain::InSecondPass);
        complete = analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, true);
        if (figures)
            ++figures->SecondPasses;
    }
    if (figures) {
        ++figures->Routines;
        // Counts a routine at most once, by the result of its last walk.
        if (!complete)
            ++figures->IncompletePasses;
        figures->GuardHits += static_cast<std::size_t>(analysis->Visitor->GuardHits());
    }
}

} // namespace

std::vector<errors::CommonError> CheckEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                                                   const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                   int32_t flags, ExpressionFigures* figures) {
    CollectingHandler handler;
    CheckEveryRoutine(unit, tables, flags, handler, figures);
    // The explicit move is needed: a member of a local object is not moved implicitly on return.
    return std::move(handler.Errors);
}

void CheckEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                       const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t flags,
                       errors::IErrorsHandler& handler, ExpressionFigures* figures) {
    const ErrorAnalysisSettings settings = GetErrorAnalysisSettings(unit.get(), flags, &handler);
    for (const auto& routine : EveryRoutine(*unit))
        try {
            CheckRoutine(routine, tables, settings, figures);
        } catch (const std::exception& failure) {
            // Which routine failed, for the report of the corpus run.
            const auto* element = routine->Element();
            const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
            // Rethrowing ends the loop, so the routines after the failed one are not checked.
            throw std::runtime_error((base ? text::Utf16ToUtf8(base->Name().ToString()) : "?") + " at offset " +
                                     std::to_string(element ? element->Span().Start() : -1) + ": " +
                                     failure.what());
        }
}

std::string CodeOf(const errors::CommonError& error) {
    return text::Utf16ToUtf8(error.Info()->ErrorCode());
}

// A last line without a line feed counts too: "a\n \n\tb" gives 1 for "a", 0 for the blank line
// and 1 from the return, so 2. Empty text gives 0.
std::size_t NonBlankLines(std::u16string_view text) {
    std::size_t lines = 0;
    bool blank = true;
    for (char16_t c : text) {
        if (c == u'\n') {
            lines += blank ? 0 : 1;
            blank = true;
        } else if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\f' && c != u'\v')
            blank = false;
    }
    return lines + (blank ? 0 : 1);
}

} // namespace quorvale::php::controlflow::analysis::testing
