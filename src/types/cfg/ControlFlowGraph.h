// The control-flow graph of a routine body or of a file's global code:
// basic blocks of statements joined by typed edges.
#pragma once

#include "syntax/ast/AstNode.h"
#include "syntax/ast/NodeArena.h"
#include "text/Span.h"
#include "types/errors/CommonError.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class Statement;
class TypeRef;
class ForeachVar;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow {

class Edge;
class GraphVisitor;
class TryCatchEdge;

/// A basic block: statements run in order, then the one edge that leaves it.
class Block : public syntax::ast::AstNode {
public:
    enum class Kinds : int32_t { Plain, Start, Exit, Catch, Case };

    explicit Block(Kinds kind = Kinds::Plain) noexcept : kind_(kind) {}
    Kinds Kind() const noexcept { return kind_; }

    std::span<syntax::ast::Statement* const> Statements() const noexcept { return {items_, size_}; }
    void Add(syntax::ast::Statement* statement) { Insert(size_, statement); }
    /// Puts a statement before the one at `index` (at the end past the last);
    /// only for a walker's own copy of a graph, never a shared one.
    void Insert(std::size_t index, syntax::ast::Statement* statement);
    /// Where the statement list grows: the graph's arena, so that a graph
    /// costs no allocation per block (without one, a list of its own).
    void SetStorage(syntax::ast::NodeArena* arena) noexcept { arena_ = arena; }
    /// Null for a block that ends the routine or was never closed.
    Edge* NextEdge() const noexcept { return nextEdge_; }
    void SetNextEdge(Edge* edge) noexcept { nextEdge_ = edge; }
    /// Per-block flags of a walker (see `FlagsTag`); 0 in a new block.
    int32_t Tag() const noexcept { return tag_; }
    void SetTag(int32_t tag) noexcept { tag_ = tag; }

    /// The first statement that is neither a doc comment nor empty; for a
    /// block without statements, the first element behind its edge.
    syntax::ast::LangElement* GetFirstElement() const;
    syntax::ast::LangElement* GetFirstElement(std::vector<const Edge*>& searched) const;

    virtual void Visit(GraphVisitor& visitor);

private:
    syntax::ast::NodeArena* arena_ = nullptr;
    syntax::ast::Statement** items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<syntax::ast::Statement*> own_;
    Edge* nextEdge_ = nullptr;
    int32_t tag_ = 0;
    Kinds kind_;
};

class StartBlock final : public Block {
public:
    StartBlock() noexcept : Block(Kinds::Start) {}
};

class ExitBlock final : public Block {
public:
    ExitBlock() noexcept : Block(Kinds::Exit) {}
};

class CatchBlock final : public Block {
public:
    CatchBlock(syntax::ast::TypeRef* typeRef, std::u16string_view variableName, bool hasVariable)
        : Block(Kinds::Catch), typeRef_(typeRef), variableName_(variableName), hasVariable_(hasVariable) {}
    syntax::ast::TypeRef* TypeRef() const noexcept { return typeRef_; }
    /// None when the clause names no variable.
    const std::u16string* VariableName() const noexcept { return hasVariable_ ? &variableName_ : nullptr; }
    void Visit(GraphVisitor& visitor) override;

private:
    syntax::ast::TypeRef* typeRef_;
    std::u16string variableName_;
    bool hasVariable_;
};

class CaseBlock final : public Block {
public:
    /// A null value is the `default` branch.
    explicit CaseBlock(syntax::ast::Expression* caseValue) noexcept : Block(Kinds::Case), caseValue_(caseValue) {}
    syntax::ast::Expression* CaseValue() const noexcept { return caseValue_; }
    void Visit(GraphVisitor& visitor) override;

private:
    syntax::ast::Expression* caseValue_;
};

/// An edge leaves one block (it is that block's `NextEdge`).
class Edge : public syntax::ast::AstNode {
public:
    /// The blocks the edge can lead to, in order.
    virtual std::vector<Block*> Targets() const = 0;
    /// The same one at a time, for walks that must not allocate.
    virtual std::size_t TargetCount() const noexcept = 0;
    virtual Block* TargetAt(std::size_t index) const noexcept = 0;
    virtual bool IsConditional() const noexcept { return false; }
    virtual syntax::ast::Expression* Condition() const noexcept { return nullptr; }
    virtual Block* FinallyBlock() const noexcept { return nullptr; }
    /// The condition or enumeree, else the first element of the targets.
    virtual syntax::ast::LangElement* GetFirstElement(std::vector<const Edge*>& searched) const;
    virtual void Visit(GraphVisitor& visitor) = 0;
};

class SimpleEdge : public Edge {
public:
    explicit SimpleEdge(Block* target) noexcept : target_(target) {}
    Block* Target() const noexcept { return target_; }
    std::vector<Block*> Targets() const override { return {target_}; }
    std::size_t TargetCount() const noexcept override { return 1; }
    Block* TargetAt(std::size_t) const noexcept override { return target_; }
    void Visit(GraphVisitor& visitor) override;

private:
    Block* target_;
};

class ConditionalEdge final : public Edge {
public:
    ConditionalEdge(Block* trueTarget, Block* falseTarget, syntax::ast::Expression* condition) noexcept
        : trueTarget_(trueTarget), falseTarget_(falseTarget), condition_(condition) {}
    Block* TrueTarget() const noexcept { return trueTarget_; }
    Block* FalseTarget() const noexcept { return falseTarget_; }
    std::vector<Block*> Targets() const override { return {trueTarget_, falseTarget_}; }
    std::size_t TargetCount() const noexcept override { return 2; }
    Block* TargetAt(std::size_t index) const noexcept override { return index == 0 ? trueTarget_ : falseTarget_; }
    bool IsConditional() const noexcept override { return true; }
    syntax::ast::Expression* Condition() const noexcept override { return condition_; }
    syntax::ast::LangElement* GetFirstElement(std::vector<const Edge*>& searched) const override;
    void Visit(GraphVisitor& visitor) override;

private:
    Block* trueTarget_;
    Block* falseTarget_;
    syntax::ast::Expression* condition_;
};

class TryCatchEdge final : public Edge {
public:
    TryCatchEdge(Block* body, std::vector<CatchBlock*> catches, Block* finallyBlock)
        : body_(body), catches_(std::move(catches)), finally_(finallyBlock) {}
    Block* BodyBlock() const noexcept { return body_; }
    const std::vector<CatchBlock*>& CatchBlocks() const noexcept { return catches_; }
    Block* FinallyBlock() const noexcept override { return finally_; }
    std::vector<Block*> Targets() const override;
    std::size_t TargetCount() const noexcept override { return 1 + catches_.size() + (finally_ ? 1 : 0); }
    Block* TargetAt(std::size_t index) const noexcept override;
    void Visit(GraphVisitor& visitor) override;

private:
    Block* body_;
    std::vector<CatchBlock*> catches_;
    Block* finally_;
};

/// Leaves a try body (kind 0), a catch block (1) or the finally block (2).
class LeaveTryEdge final : public SimpleEdge {
public:
    /// A null scope is an argument-null error naming "tryscope".
    LeaveTryEdge(Block* target, TryCatchEdge* tryScope, int32_t kind);
    TryCatchEdge* TryScope() const noexcept { return tryScope_; }
    int32_t Kind() const noexcept { return kind_; }
    void Visit(GraphVisitor& visitor) override;

private:
    TryCatchEdge* tryScope_;
    int32_t kind_;
};

class ForeachEnumereeEdge final : public SimpleEdge {
public:
    ForeachEnumereeEdge(Block* target, syntax::ast::Expression* enumeree) noexcept
        : SimpleEdge(target), enumeree_(enumeree) {}
    syntax::ast::Expression* Enumeree() const noexcept { return enumeree_; }
    syntax::ast::LangElement* GetFirstElement(std::vector<const Edge*>& searched) const override;
    void Visit(GraphVisitor& visitor) override;

private:
    syntax::ast::Expression* enumeree_;
};

class ForeachMoveNextEdge final : public Edge {
public:
    ForeachMoveNextEdge(Block* body, Block* next, ForeachEnumereeEdge* enumereeEdge,
                        syntax::ast::ForeachVar* keyVariable, syntax::ast::ForeachVar* valueVariable) noexcept
        : body_(body), next_(next), enumereeEdge_(enumereeEdge), key_(keyVariable), value_(valueVariable) {}
    Block* BodyBlock() const noexcept { return body_; }
    Block* NextBlock() const noexcept { return next_; }
    ForeachEnumereeEdge* EnumereeEdge() const noexcept { return enumereeEdge_; }
    syntax::ast::ForeachVar* KeyVariable() const noexcept { return key_; }
    syntax::ast::ForeachVar* ValueVariable() const noexcept { return value_; }
    std::vector<Block*> Targets() const override { return {body_, next_}; }
    std::size_t TargetCount() const noexcept override { return 2; }
    Block* TargetAt(std::size_t index) const noexcept override { return index == 0 ? body_ : next_; }
    void Visit(GraphVisitor& visitor) override;

private:
    Block* body_;
    Block* next_;
    ForeachEnumereeEdge* enumereeEdge_;
    syntax::ast::ForeachVar* key_;
    syntax::ast::ForeachVar* value_;
};

class SwitchEdge final : public Edge {
public:
    SwitchEdge(syntax::ast::Expression* switchValue, std::vector<CaseBlock*> caseBlocks)
        : switchValue_(switchValue), cases_(std::move(caseBlocks)) {}
    syntax::ast::Expression* SwitchValue() const noexcept { return switchValue_; }
    const std::vector<CaseBlock*>& CaseBlocks() const noexcept { return cases_; }
    std::vector<Block*> Targets() const override { return {cases_.begin(), cases_.end()}; }
    std::size_t TargetCount() const noexcept override { return cases_.size(); }
    Block* TargetAt(std::size_t index) const noexcept override;
    void Visit(GraphVisitor& visitor) override;

private:
    syntax::ast::Expression* switchValue_;
    std::vector<CaseBlock*> cases_;
};

class BuilderVisitor;

/// Immutable once built, but for the blocks' tags and the tag counter.
class ControlFlowGraph final : public syntax::ast::AstNode {
public:
    /// What is known of one label name.
    struct LabelBlockState {
        enum Flags : uint8_t { Defined = 1, Used = 2, Redefined = 4 };
        std::u16string Name;
        Block* LabelBlock = nullptr;
        syntax::Span LastGotoSpan = syntax::Span::Invalid();
        syntax::Span LastLabelSpan = syntax::Span::Invalid();
        uint8_t Flags = 0;
    };

    /// Takes the builder's blocks (the builder is spent afterwards).
    explicit ControlFlowGraph(BuilderVisitor&& builder);
    /// Builds the graph of a statement list.
    static std::unique_ptr<ControlFlowGraph> Build(std::span<syntax::ast::Statement* const> statements);

    Block* Start() const noexcept { return start_; }
    Block* Exit() const noexcept { return exit_; }
    Block* Exception() const noexcept { return exception_; }
    const std::vector<LabelBlockState>& Labels() const noexcept { return labels_; }
    const std::vector<Block*>& DetachedBlocks() const noexcept { return detached_; }
    const std::vector<analysis::errors::CommonError>& ControlFlowErrors() const noexcept { return errors_; }

    /// Reserves `count` tag values; the first of them.
    int32_t ReserveTags(int32_t count) noexcept { return tagCounter_.fetch_add(count, std::memory_order_relaxed) + 1; }

private:
    std::unique_ptr<syntax::ast::NodeArena> arena_;
    Block* start_;
    Block* exit_;
    Block* exception_;
    std::vector<LabelBlockState> labels_;
    std::vector<Block*> detached_;
    std::vector<analysis::errors::CommonError> errors_;
    std::atomic<int32_t> tagCounter_{0};
};

} // namespace quorvale::php::controlflow
