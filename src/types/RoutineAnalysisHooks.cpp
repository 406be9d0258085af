/*
 * Holds two process-wide function pointers through which lower layers reach the flow analysis
 * without depending on it. Installing stores a pointer and asking loads it; while none is
 * installed, typing an expression answers false and a routine's table comes from what is already
 * stored on its element.
 */
#include "types/RoutineAnalysisHooks.h"

#include "types/RoutineHelpers.h"

#include <atomic>

namespace quorvale::php::controlflow::analysis {

namespace {
std::atomic<RoutineAnalysisHooks::Analyser> installed{nullptr};
std::atomic<RoutineAnalysisHooks::ExpressionTyper> typer{nullptr};
} // namespace

void RoutineAnalysisHooks::InstallExpressionTyper(ExpressionTyper installedTyper) noexcept {
    // The release store pairs with the acquire load at the call, so whatever the installing thread
    // wrote beforehand is visible to the typer.
    typer.store(installedTyper, std::memory_order_release);
}

bool RoutineAnalysisHooks::TryTypeExpression(const syntax::ast::Expression& expression,
                                             const std::shared_ptr<const nodes::tables::ITables>& tables,
                                             std::shared_ptr<const typeref::TypeRefContext>& context,
                                             nodes::typeref::TypeRefMask& mask) {
    // Both outputs are cleared first, so without a typer the caller sees a null table and an empty
    // mask, not old values.
    context = nullptr;
    mask = {};
    // Loaded once, so the null test and the call use the same pointer.
    ExpressionTyper current = typer.load(std::memory_order_acquire);
    return current && current(expression, tables, context, mask);
}

void RoutineAnalysisHooks::Install(Analyser analyser) noexcept {
    installed.store(analyser, std::memory_order_release);
}

std::shared_ptr<const ILocalsTable>
RoutineAnalysisHooks::EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                                            const std::shared_ptr<const nodes::tables::ITables>& tables,
                                            const nodes::typeref::AnalysisContext& context) {
    if (!routine)
        return nullptr;
    if (Analyser analyser = installed.load(std::memory_order_acquire))
        return analyser(routine, tables, context);
    return RoutineHelpers::GetLocalsTable(*routine);
}

} // namespace quorvale::php::controlflow::analysis
