// The routines whose analyses are running on one chain of nested on-demand
// analyses, and what the chain has learnt on the way.
#pragma once

#include "types/nodes/AnalysisContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

class IErrorSettingsSource;
class IRoutine;
class RoutineAnalysis;

/// Belongs to the thread that runs the chain. Return-type queries see it
/// through a const `AnalysisContext`, so what the analyses record on it is
/// mutable.
class AnalysisChain final : public nodes::typeref::IPendingRoutines {
public:
    enum Flags : uint8_t {
        /// The requesting analysis is in its second pass.
        InSecondPass = 1,
        /// A nested analysis failed or met a routine in progress: the
        /// requesting routine needs a second pass.
        NestedIncomplete = 2,
        /// Routines analysed for an older tables version are not analysed again.
        KeepStale = 4,
    };

    /// Refused beyond these many routines in progress: a routine never
    /// analysed, and a stale one.
    static constexpr std::size_t MaxFreshDepth = 32;
    static constexpr std::size_t MaxStaleDepth = 4;

    explicit AnalysisChain(uint8_t flags = 0) noexcept;
    ~AnalysisChain() override;
    AnalysisChain(const AnalysisChain&) = delete;
    AnalysisChain& operator=(const AnalysisChain&) = delete;

    /// The chain behind a context; null when the context carries none of ours.
    static AnalysisChain* From(const nodes::typeref::AnalysisContext& context) noexcept {
        return const_cast<AnalysisChain*>(dynamic_cast<const AnalysisChain*>(context.Pending));
    }
    nodes::typeref::AnalysisContext Context() const noexcept { return {this}; }

    bool Contains(const nodes::tables::ITableFunction& routine) const override;
    bool Contains(const syntax::ast::LangElement* routine) const { return running_.contains(routine); }
    /// False when the routine was already running on the chain.
    bool Add(const syntax::ast::LangElement* routine) const { return running_.insert(routine).second; }
    void Remove(const syntax::ast::LangElement* routine) const { running_.erase(routine); }
    std::size_t Count() const noexcept { return running_.size(); }

    /// The stop token of the analysis that started the chain: nested
    /// analyses, which reach the chain through return-type queries only,
    /// stop with it. The first token given stays.
    const std::stop_token& StopToken() const noexcept { return stop_; }
    void SetStopToken(const std::stop_token& stop) const {
        if (!stop_.stop_possible())
            stop_ = stop;
    }

    /// Where the analyses on the chain take their diagnostic settings from;
    /// null (the default) for analyses that only type.
    const IErrorSettingsSource* ErrorSettings() const noexcept { return errorSettings_; }
    void SetErrorSettings(const IErrorSettingsSource* source) noexcept { errorSettings_ = source; }

    /// The file whose analysis runs the chain, empty for an analysis on its
    /// own: what the nested analyses read of the project's dynamic
    /// properties decides that file's diagnostics too.
    std::u16string_view ReaderFile() const noexcept { return readerFile_; }
    void SetReaderFile(std::u16string_view file) { readerFile_ = file; }

    /// The project's dynamic properties an analysis on the chain read, or
    /// depends on through a result it used: every routine running on the
    /// chain depends on them (those that did not use the result too, which
    /// costs at most an analysis more).
    void NoteDynamicReads(std::span<const nodes::tables::DynamicPropertyRead> keys) const;
    /// The files whose diagnostics what is read on the chain now decides:
    /// the chain's reader file and the files of the routines running on it.
    std::vector<std::u16string_view> DynamicReaders() const;
    /// What was noted for the routine while it ran, taken away; null for nothing.
    std::shared_ptr<const std::vector<nodes::tables::DynamicPropertyRead>>
    TakeDynamicReads(const syntax::ast::LangElement* routine) const;

    uint8_t GetFlags() const noexcept { return flags_; }
    bool HasFlag(Flags flag) const noexcept { return (flags_ & flag) != 0; }
    void SetFlag(Flags flag) const noexcept { flags_ |= flag; }
    void ClearFlag(Flags flag) const noexcept { flags_ &= static_cast<uint8_t>(~flag); }

    // Cycles of routines. Which routine of a cycle is entered first must not
    // decide what the others see of it, so a routine that meets one whose
    // analysis is open on this chain joins that routine's cycle: it stays in
    // progress after its first pass, and the cycle's entry (the outermost
    // member) runs the last pass of every member, each seeing the others'
    // declared and documented types only. The bookkeeping is Tarjan's.

    /// Starts the cycle bookkeeping of a routine's first pass.
    void EnterCycles(const syntax::ast::LangElement* routine) const;
    /// The routine is open on the chain: between its first pass and its
    /// cycle's last pass, or in that last pass.
    bool InCycle(const syntax::ast::LangElement* routine) const {
        return open_.contains(routine) || closing_.contains(routine);
    }
    /// The running first pass met `routine`, open on the chain.
    void MeetOpen(const syntax::ast::LangElement* routine) const;
    /// Ends the bookkeeping of the routine's first pass (`EnterCycles`):
    /// - a routine that met none of the open ones gives `analysis` back and
    ///   an empty list;
    /// - a member of a cycle entered further out keeps its analysis on the
    ///   chain (`analysis` becomes null) until the cycle's entry closes it;
    /// - the entry of a cycle gives `analysis` back with the other members'
    ///   analyses, in the order they were entered; they stay `InCycle` until
    ///   `EndCycle`.
    /// A routine that needs no second pass never joins a cycle.
    std::vector<std::unique_ptr<RoutineAnalysis>> LeaveCycles(const syntax::ast::LangElement* routine,
                                                              std::unique_ptr<RoutineAnalysis>& analysis,
                                                              bool needsSecondPass) const;
    void EndCycle(const std::vector<const syntax::ast::LangElement*>& members) const;

    /// Thrown through the analyses of a chain that backs off (not a
    /// `std::exception`, so no handler of analysis failures takes it): its
    /// work was about to wait for another thread's routine while that thread
    /// waits for one of its own. The work gives up everything it holds and
    /// starts again, so that the other thread runs the whole cycle on its
    /// chain and the result is the one of a single thread. It waits for
    /// `Awaited` (the routine it was about to wait for) before it starts
    /// again, so that it does not take back what it gave up first.
    struct BackOff {
        std::shared_ptr<const IRoutine> Awaited;
    };
    /// Whether the chain's work backs off from a cycle of waits (else the
    /// routine waited for is answered as in progress).
    bool BacksOff() const noexcept { return backsOff_; }
    void SetBacksOff(bool backsOff) noexcept { backsOff_ = backsOff; }

    /// A routine of the chain's own work whose second pass waits for the end
    /// of its file's first passes (the analysis stays the caller's).
    void AddWaiting(const syntax::ast::LangElement* routine, RoutineAnalysis& analysis) const {
        waiting_[routine] = &analysis;
    }
    /// Takes the routine out of the waiting ones; null when it was not there.
    RoutineAnalysis* TakeWaiting(const syntax::ast::LangElement* routine) const;

private:
    struct OpenRoutine {
        std::size_t Index = 0;
        std::size_t Low = 0;
        std::unique_ptr<RoutineAnalysis> Analysis;
    };

    mutable std::unordered_set<const syntax::ast::LangElement*> running_;
    // Tarjan's stack: entered order, with each routine's position.
    mutable std::vector<const syntax::ast::LangElement*> stack_;
    mutable std::unordered_map<const syntax::ast::LangElement*, OpenRoutine> open_;
    // The first passes running, innermost last.
    mutable std::vector<const syntax::ast::LangElement*> active_;
    mutable std::unordered_set<const syntax::ast::LangElement*> closing_;
    mutable std::size_t nextIndex_ = 0;
    mutable std::unordered_map<const syntax::ast::LangElement*, RoutineAnalysis*> waiting_;
    bool backsOff_ = false;
    mutable uint8_t flags_;
    mutable std::stop_token stop_;
    const IErrorSettingsSource* errorSettings_ = nullptr;
    std::u16string readerFile_;
    mutable std::unordered_map<const syntax::ast::LangElement*, std::vector<nodes::tables::DynamicPropertyRead>>
        dynamicReads_;
    // Each running routine's file, found once.
    mutable std::unordered_map<const syntax::ast::LangElement*, std::u16string_view> files_;
};

} // namespace quorvale::php::controlflow::analysis
