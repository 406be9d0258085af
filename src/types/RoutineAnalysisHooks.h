// How the layers below the flow analysis ask for a routine's analysis: the
// flow area installs its entry point at start; until then nothing is
// analysed and the stored table, if any, is the answer.
#pragma once

#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/nodes/AnalysisContext.h"
#include "types/nodes/TableInterfaces.h"

#include <memory>

namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::controlflow::analysis {

class RoutineAnalysisHooks {
public:
    RoutineAnalysisHooks() = delete;

    /// Analyses the routine when needed (within the chain of `context`, a new
    /// chain when it has none) and gives its table; null when it cannot.
    using Analyser = std::shared_ptr<const ILocalsTable> (*)(
        const std::shared_ptr<const IRoutine>& routine, const std::shared_ptr<const nodes::tables::ITables>& tables,
        const nodes::typeref::AnalysisContext& context);

    static void Install(Analyser analyser) noexcept;

    /// Types an expression that no routine's walk visits (a constant's
    /// initializer) on its own: its mask, with the table it indexes; false
    /// when nothing is known.
    using ExpressionTyper = bool (*)(const syntax::ast::Expression& expression,
                                     const std::shared_ptr<const nodes::tables::ITables>& tables,
                                     std::shared_ptr<const typeref::TypeRefContext>& context,
                                     nodes::typeref::TypeRefMask& mask);
    static void InstallExpressionTyper(ExpressionTyper typer) noexcept;
    /// False until the flow analysis installs its typer.
    static bool TryTypeExpression(const syntax::ast::Expression& expression,
                                  const std::shared_ptr<const nodes::tables::ITables>& tables,
                                  std::shared_ptr<const typeref::TypeRefContext>& context,
                                  nodes::typeref::TypeRefMask& mask);
    static std::shared_ptr<const ILocalsTable>
    EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                          const std::shared_ptr<const nodes::tables::ITables>& tables,
                          const nodes::typeref::AnalysisContext& context = {});
};

} // namespace quorvale::php::controlflow::analysis
