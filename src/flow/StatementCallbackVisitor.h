// Puts a callback statement into an analysis's own graph at a position, so
// the walk reports the state it carries there.
#pragma once

#include "syntax/TreeVisitor.h"
#include "syntax/ast/Statement.h"
#include "types/cfg/ControlFlowGraph.h"

#include <functional>
#include <memory>

namespace quorvale::php::controlflow::analysis {

class AnalysisVisitor;

/// The statement the walk meets at the position; it is no source code.
class CallbackStmt final : public syntax::ast::Statement {
public:
    using Callback = std::function<void(AnalysisVisitor&)>;
    CallbackStmt(syntax::Span span, Callback callback) : Statement(span), callback_(std::move(callback)) {}
    void VisitMe(syntax::TreeVisitor& visitor) override;

private:
    Callback callback_;
};

class StatementCallbackVisitor {
public:
    StatementCallbackVisitor() = delete;

    /// Mode 0 puts the callback after the statement at the position (before
    /// an assignment whose right side holds it); mode 1 before the first
    /// statement that does not end before the position. Another mode is an
    /// argument error. `routineSpan` bounds the start and exit blocks.
    static std::unique_ptr<CallbackStmt> Insert(ControlFlowGraph& graph, int32_t position, int32_t mode,
                                                syntax::Span routineSpan, CallbackStmt::Callback callback);
};

} // namespace quorvale::php::controlflow::analysis
