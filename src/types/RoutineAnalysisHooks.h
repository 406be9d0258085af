// How the layers below the flow analysis ask for a routine's analysis: the
// flow area installs its entry point at start; until then nothing is
// analysed and the stored table, if any, is the answer.
#pragma once

#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/nodes/AnalysisContext.h"
#include "types/nodes/TableInterfaces.h"

#include <memory>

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
    static std::shared_ptr<const ILocalsTable>
    EnsureRoutineAnalysed(const std::shared_ptr<const IRoutine>& routine,
                          const std::shared_ptr<const nodes::tables::ITables>& tables,
                          const nodes::typeref::AnalysisContext& context = {});
};

} // namespace quorvale::php::controlflow::analysis
