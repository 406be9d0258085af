// The engine of one routine's analysis: a worklist walk that carries the
// locals state over the control-flow graph until no block's state grows.
#pragma once

#include "flow/AnalysisChain.h"
#include "flow/LambdaHelper.h"
#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "types/cfg/GraphVisitor.h"
#include "types/cfg/UnreachableBlockVisitor.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow::analysis {

/// What expression visits of the subclasses are asked to do with a value.
struct Access {
    /// `Write` stores `ArrayType` into the expression; `EnsureArray` writes an
    /// element of `ArrayType` into it; `ReadNoRef` reads an item's container
    /// without making it a reference; `Check` reads without reporting
    /// (inside `isset`).
    enum Flags : int32_t { Read = 0, Write = 1, EnsureArray = 2, ReadNoRef = 4, ReadByRef = 8, Check = 16 };
    int32_t Value = Read;
    nodes::typeref::TypeRefMask ArrayType;
};

class AnalysisVisitor : public GraphVisitor {
public:
    /// A block visited more often than this never settles: its state is
    /// widened to all ones, so a faulty transfer function cannot hang a worker.
    static constexpr int32_t MaxVisitsPerBlock = 64;
    /// How many block visits pass between two looks at the stop token.
    static constexpr int32_t StopCheckInterval = 64;

    explicit AnalysisVisitor(LocalsTable& table, std::stop_token stop = {});
    ~AnalysisVisitor() override;
    AnalysisVisitor(const AnalysisVisitor&) = delete;
    AnalysisVisitor& operator=(const AnalysisVisitor&) = delete;

    /// Walks `graph` from `initial` to the fixed point; false when a stop was
    /// requested before it was reached (the pass has then failed).
    bool AnalyseGraph(ControlFlowGraph& graph, const LocalsState& initial, bool secondPass);

    LocalsTable& Table() const noexcept { return table_; }
    /// The tables names resolve in, and the chain nested analyses run on;
    /// either may be missing.
    const std::shared_ptr<const nodes::tables::ITables>& Tables() const noexcept { return tables_; }
    const AnalysisChain* Chain() const noexcept { return chain_; }
    void SetContext(std::shared_ptr<const nodes::tables::ITables> tables, const AnalysisChain* chain) {
        tables_ = std::move(tables);
        chain_ = chain;
    }
    /// Answers the closures the walk meets; without one they give all ones.
    void SetLambdaHandler(LambdaFunctionExprHandler handler) { lambdaHandler_ = std::move(handler); }
    /// The return type of a closure met here, passed where `expectedCallable`
    /// (0 for none) is wanted; a mask of this table's context.
    nodes::typeref::TypeRefMask HandleLambdaExpr(const syntax::ast::LambdaFunctionExpr& lambda,
                                                 nodes::typeref::TypeRefMask expectedCallable = {});
    LocalsState& State() noexcept { return *state_; }
    /// The state stored on a block, null when the walk never reached it.
    const LocalsState* GetLocalsState(const Block& block) const;
    bool IsSecondPass() const noexcept { return secondPass_; }
    /// The walk under way was stopped before its fixed point.
    bool IsStopped() const noexcept { return stopped_; }
    /// The run answers the state at a position: it keeps no results.
    bool IsStateAtQuery() const noexcept { return stateAtQuery_; }
    void SetStateAtQuery() noexcept { stateAtQuery_ = true; }
    /// Calls `met` with the visitor and the expression's length each time
    /// the walk is about to visit an expression whose span holds `position`
    /// (negative: never), so the state inside an expression can be read
    /// where its enclosing condition holds (`$a instanceof A && $a->`). Only
    /// the expression visitor's dispatch honours it.
    using ExpressionMet = std::function<void(AnalysisVisitor&, int32_t)>;
    void WatchPosition(int32_t position, ExpressionMet met) {
        watchedPosition_ = position;
        watchedMet_ = std::move(met);
    }
    bool IsLatePhase() const noexcept { return latePhase_; }
    /// Whether a callee could not be analysed to completion.
    bool Requires2ndPass() const noexcept { return requires2ndPass_; }
    void SetRequires2ndPass() noexcept { requires2ndPass_ = true; }

    /// Figures of the last walk.
    int64_t BlockVisits() const noexcept { return blockVisits_; }
    int32_t VisitsOf(const Block& block) const;
    int32_t GuardHits() const noexcept { return guardHits_; }
    /// The blocks the last walk left through another target than their own
    /// edge, as the last visit of each decided.
    const UnreachableBlockVisitor::Redirects& Redirects() const noexcept { return redirects_; }

    void VisitCFG(ControlFlowGraph& graph) override;
    void VisitCFGBlockInternal(Block& block) override;
    void VisitCFGBlock(Block& block) override;
    void VisitCFGCatchBlock(CatchBlock& block) override;
    void VisitCFGCaseBlock(CaseBlock& block) override;
    void VisitCFGSimpleEdge(SimpleEdge& edge) override;
    void VisitCFGConditionalEdge(ConditionalEdge& edge) override;
    void VisitCFGTryCatchEdge(TryCatchEdge& edge) override;
    void VisitCFGLeaveTryEdge(LeaveTryEdge& edge) override;
    void VisitCFGForeachEnumereeEdge(ForeachEnumereeEdge& edge) override;
    void VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge) override;
    void VisitCFGSwitchEdge(SwitchEdge& edge) override;
    void VisitCFGThrowEdge(syntax::ast::ThrowEx& expression) override;

protected:
    /// Carries `state` into `target`: the first arrival stores a copy and
    /// queues the block, later ones merge and queue it again only when the
    /// merge changed something. A block first reached through an edge that
    /// cannot be taken waits for the late phase.
    void TraverseToBlock(const LocalsState& state, Block* target, bool unreachable = false);
    /// The condition seen on one branch (1 true, -1 false, 0 none); whether
    /// it was handled as a condition. The base only visits it.
    virtual bool VisitCondition(syntax::ast::Expression& condition, int32_t branch);
    /// Gives the foreach targets their types; the base types nothing.
    virtual nodes::typeref::TypeRefMask HandleForeachEnumeree(ForeachMoveNextEdge& edge);
    virtual void VisitCFGBlockInit(Block& block);
    /// The type a catch clause gives its variable; the base takes the caught
    /// class with its subclasses.
    virtual nodes::typeref::TypeRefMask HandleCatchVariableTypeRef(CatchBlock& block);

    /// When the statement being visited is the last of its block, the block
    /// leaves to `target` (null: the graph's exception exit) instead of
    /// through its own edge: after a call that never returns. The graph
    /// itself is not changed, so each pass decides anew.
    void TryChangeEdgeFromCurrentStatement(syntax::ast::Statement& statement, Block* target = nullptr);

    /// A new state in the run's arena, copied from `from`.
    LocalsState* NewState(const LocalsState& from);

private:
    struct BlockInfo {
        LocalsState* State = nullptr;
        int32_t Visits = 0;
        bool Queued = false;
    };
    BlockInfo& Info(const Block* block);
    void Enqueue(Block* block);
    /// A copy of the current state, kept in the spare slot when possible.
    LocalsState* TakeSpare();
    void ReturnSpare(LocalsState* spare);

    LocalsTable& table_;
    std::stop_token stop_;
    std::shared_ptr<const nodes::tables::ITables> tables_;
    const AnalysisChain* chain_ = nullptr;
    LambdaFunctionExprHandler lambdaHandler_;
    // Most routines' states fit in the first buffer: their passes allocate nothing.
    alignas(std::max_align_t) std::byte initialBuffer_[8192];
    std::pmr::monotonic_buffer_resource arena_{initialBuffer_, sizeof(initialBuffer_)};
    std::pmr::unordered_map<const Block*, BlockInfo> blocks_;
    std::pmr::unordered_map<const Block*, LocalsState*> side_;
    std::pmr::deque<Block*> worklist_;
    std::pmr::vector<LocalsState*> states_;
    LocalsState* state_ = nullptr;
    LocalsState* spare_ = nullptr;
    Block* exceptionExit_ = nullptr;
    // Set by `TryChangeEdgeFromCurrentStatement` for the block being visited.
    Block* redirectTarget_ = nullptr;
    UnreachableBlockVisitor::Redirects redirects_;
    bool redirected_ = false;
    int64_t blockVisits_ = 0;
    int32_t guardHits_ = 0;
    bool latePhase_ = false;
    bool secondPass_ = false;
    bool stateAtQuery_ = false;

protected:
    int32_t watchedPosition_ = -1;
    ExpressionMet watchedMet_;

private:
    bool requires2ndPass_ = false;
    bool stopped_ = false;
};

} // namespace quorvale::php::controlflow::analysis
