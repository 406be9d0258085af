/*
 * Finds or creates the analysis status in a syntax element's property bag, and tells whether
 * another thread's work holds the analysis.
 */
#include "types/RoutineAnalysisStatus.h"

#include "syntax/LargeStackRunner.h"
#include "text/Exceptions.h"
#include "types/PublishedArena.h"

namespace quorvale::php::controlflow::analysis {

RoutineAnalysisStatus& RoutineAnalysisStatus::GetOrAdd(const syntax::ast::LangElement* element) {
    if (!element)
        throw ArgumentNullException("element");
    // The const is cast away because the status is added to the element's bag; GetOrAddProperty
    // does so under the element's lock.
    return PublishedArena::GetOrAddProperty<RoutineAnalysisStatus>(const_cast<syntax::ast::LangElement&>(*element));
}

RoutineAnalysisStatus* RoutineAnalysisStatus::TryGet(const syntax::ast::LangElement* element) {
    return element ? element->GetProperty<RoutineAnalysisStatus>() : nullptr;
}

bool RoutineAnalysisStatus::InProgressElsewhere() const noexcept {
    const int32_t holder = InProgress.load(std::memory_order_acquire);
    // Work that waited for its own identity would never finish, so the current holder gets false.
    // The single load keeps the three tests on one value.
    return holder != 0 && holder != UnknownHolder && holder != syntax::LargeStackRunner::WorkIdentity();
}

} // namespace quorvale::php::controlflow::analysis
