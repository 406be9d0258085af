// The analysis status of one routine, kept on its syntax element: the tables
// version it was last analysed for, whether an analysis is under way, and the
// locals table the last complete analysis published.
#pragma once

#include "syntax/PropertyObject.h"
#include "text/SharedSlot.h"
#include "types/ILocalsTable.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

class RoutineAnalysisStatus final : public syntax::PropertyObject {
public:
    /// No analysis has run yet.
    static constexpr int32_t NoVersion = INT32_MIN;

    /// A holder of `InProgress` that nobody can wait for.
    static constexpr int32_t UnknownHolder = 1;

    /// Changed only by exchange, so two threads never both win a routine.
    std::atomic<int32_t> Version{NoVersion};
    /// 0 while no analysis runs; else who runs it: the work identity of the
    /// thread that won it (`syntax::LargeStackRunner::WorkIdentity`), or
    /// `UnknownHolder`.
    std::atomic<int32_t> InProgress{0};
    /// The table of the last complete analysis; a reader keeps the one it
    /// loaded while a re-analysis publishes the next.
    text::SharedSlot<ILocalsTable> Table{nullptr};
    /// The project's dynamic properties that table depends on: read by its
    /// analysis or by the analysis of a routine whose result it used. Null
    /// for none.
    text::SharedSlot<std::vector<nodes::tables::DynamicPropertyRead>> DynamicReads{nullptr};

    /// The element's status, made under the element's lock when missing; a
    /// null element fails with an argument-null error naming "element".
    static RoutineAnalysisStatus& GetOrAdd(const syntax::ast::LangElement* element);
    /// Null for a null element or one never analysed.
    static RoutineAnalysisStatus* TryGet(const syntax::ast::LangElement* element);

    /// An analysis runs, and the work on this thread is not the one running
    /// it (so it may wait for the result).
    bool InProgressElsewhere() const noexcept;
};

} // namespace quorvale::php::controlflow::analysis
