/*
 * Tracks routines that meet each other during nested first passes, so that a whole cycle can get
 * its last pass together. EnterCycles numbers a routine, MeetOpen lowers the running routine's Low
 * when it meets one still open, and LeaveCycles either parks the analysis for an outer entry or
 * hands back the members, which count as closing until EndCycle. Separately, dynamic property
 * reads are charged to the routines in running_ and collected per routine. Nothing here takes a
 * lock, so a chain must stay on one thread.
 */
#include "flow/AnalysisChain.h"

#include "flow/RoutineAnalysis.h"

#include "syntax/SourceUnit.h"
#include "syntax/ast/LangElement.h"

#include <algorithm>

#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis {

AnalysisChain::AnalysisChain(uint8_t flags) noexcept : flags_(flags) {}

AnalysisChain::~AnalysisChain() = default;

// Low is the smallest index the routine is known to reach and starts as its own. Indices only grow
// over the chain's life, so just their order matters. active_ shrinks as first passes end, while
// stack_ keeps a finished member until its cycle's entry leaves.
void AnalysisChain::EnterCycles(const syntax::ast::LangElement* routine) const {
    const std::size_t index = nextIndex_++;
    OpenRoutine& entry = open_[routine];
    entry.Index = index;
    entry.Low = index;
    stack_.push_back(routine);
    active_.push_back(routine);
}

// With A at 0, B at 1 and C at 2, C meeting A lowers C's Low from 2 to 0. B, in between, learns of
// it only when C leaves.
void AnalysisChain::MeetOpen(const syntax::ast::LangElement* routine) const {
    const auto met = open_.find(routine);
    if (met == open_.end() || active_.empty())
        return;
    OpenRoutine& current = open_.at(active_.back());
    current.Low = std::min(current.Low, met->second.Index);
}

std::vector<std::unique_ptr<RoutineAnalysis>> AnalysisChain::LeaveCycles(const syntax::ast::LangElement* routine,
                                                                         std::unique_ptr<RoutineAnalysis>& analysis,
                                                                         bool needsSecondPass) const {
    std::vector<std::unique_ptr<RoutineAnalysis>> members;
    if (active_.empty() || active_.back() != routine)
        return members;
    active_.pop_back();
    OpenRoutine& entry = open_.at(routine);
    if (entry.Low < entry.Index && needsSecondPass) {
        // A member of a cycle entered further out: the one that called it
        // belongs to the same cycle.
        if (!active_.empty()) {
            // Continuing with A, B and C: C is parked and B's Low drops to 0, so B is parked in
            // turn. A then leaves with Low equal to its index and receives B and C.
            OpenRoutine& caller = open_.at(active_.back());
            caller.Low = std::min(caller.Low, entry.Low);
        }
        entry.Analysis = std::move(analysis);
        return members;
    }
    // The entry of a cycle (or of none): the members are the routines
    // entered after it that are still open.
    std::size_t position = stack_.size();
    // Stops one past the routine's own slot, so stack_[position] is the first member entered after
    // it.
    while (position > 0 && stack_[position - 1] != routine)
        --position;
    for (std::size_t i = position; i < stack_.size(); ++i) {
        const auto member = open_.find(stack_[i]);
        members.push_back(std::move(member->second.Analysis));
        closing_.insert(stack_[i]);
        open_.erase(member);
    }
    // The entry is marked too, although its analysis is not in the returned list. The list given
    // to EndCycle must therefore name it, or InCycle stays true for it.
    if (!members.empty())
        closing_.insert(routine);
    if (position > 0)
        stack_.resize(position - 1);
    open_.erase(routine);
    return members;
}

void AnalysisChain::EndCycle(const std::vector<const syntax::ast::LangElement*>& members) const {
    for (const syntax::ast::LangElement* member : members)
        closing_.erase(member);
}

RoutineAnalysis* AnalysisChain::TakeWaiting(const syntax::ast::LangElement* routine) const {
    const auto found = waiting_.find(routine);
    if (found == waiting_.end())
        return nullptr;
    RoutineAnalysis* analysis = found->second;
    waiting_.erase(found);
    return analysis;
}

void AnalysisChain::NoteDynamicReads(std::span<const nodes::tables::DynamicPropertyRead> keys) const {
    // An empty list must not reach the map: operator[] would leave an empty entry, and
    // TakeDynamicReads would return an empty list instead of null.
    if (keys.empty())
        return;
    for (const syntax::ast::LangElement* routine : running_) {
        std::vector<nodes::tables::DynamicPropertyRead>& reads = dynamicReads_[routine];
        for (const auto& read : keys) {
            auto same = std::find_if(reads.begin(), reads.end(), [&](const auto& r) { return r.Key == read.Key; });
            // The oldest read of a key stands for all: it is the first to go stale.
            if (same == reads.end())
                reads.push_back(read);
            else
                same->Revision = std::min(same->Revision, read.Revision);
        }
    }
}

// The views point into readerFile_ and the cached paths, so a result must not be kept across
// SetReaderFile.
std::vector<std::u16string_view> AnalysisChain::DynamicReaders() const {
    std::vector<std::u16string_view> readers;
    if (!readerFile_.empty())
        readers.push_back(readerFile_);
    for (const syntax::ast::LangElement* routine : running_) {
        // A routine without a source unit is cached with an empty path: it is not looked up again
        // and adds no reader.
        auto [file, added] = files_.try_emplace(routine);
        if (added)
            if (const syntax::SourceUnit* unit = routine->ContainingSourceUnit())
                file->second = unit->FilePath();
        if (!file->second.empty() && std::find(readers.begin(), readers.end(), file->second) == readers.end())
            readers.push_back(file->second);
    }
    return readers;
}

std::shared_ptr<const std::vector<nodes::tables::DynamicPropertyRead>>
AnalysisChain::TakeDynamicReads(const syntax::ast::LangElement* routine) const {
    const auto found = dynamicReads_.find(routine);
    if (found == dynamicReads_.end())
        return nullptr;
    // Moved out and then erased, so a later run of the routine starts with no reads noted.
    auto reads = std::make_shared<const std::vector<nodes::tables::DynamicPropertyRead>>(std::move(found->second));
    dynamicReads_.erase(found);
    return reads;
}

bool AnalysisChain::Contains(const nodes::tables::ITableFunction& routine) const {
    // Declarations of source code know their element; library ones are never analysed.
    const auto* node = dynamic_cast<const nodes::INode*>(&routine);
    const nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
    return withElement && Contains(withElement->Element());
}

} // namespace quorvale::php::controlflow::analysis
