// Statement nodes: the file root, namespaces, blocks, control statements and jumps.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/NameRef.h"
#include "syntax/NamingContext.h"
#include "syntax/QualifiedNameRef.h"
#include "syntax/Tokens.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Expression.h"
#include "syntax/ast/Statement.h"
#include "syntax/ast/TypeRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {
// A pointer is all this header needs; the constructor that reads the block's span is defined in
// the .cpp, where the class is complete.
class PHPDocBlock;
}

namespace quorvale::php::syntax::ast {

// `NamespaceDecl` names this class before its definition below.
class BlockStmt;
class VariableUse;
class SimpleVarUse;
class DirectVarUse;
class GlobalConstantDecl;
// Only pointers to it appear here. Code that converts between it and `Expression` must see the
// whole class, which is why the `HtmlCode` constructor and `Text` are not inline.
class StringLiteral;

/// The root of a file's tree.
class GlobalCode : public LangElementEntireSpan {
public:
    /// A missing `sourceUnit` is an argument-null error naming "sourceUnit".
    GlobalCode(syntax::Span span, NodeArray<Statement> statements, syntax::SourceUnit* sourceUnit);
    NodeArray<Statement> Statements() const noexcept { return statements_; }
    syntax::SourceUnit* SourceUnit() const noexcept { return sourceUnit_; }
    // The root lies in no type, so the answer is a fixed null, while the source unit is answered
    // from its own field.
    const TypeDecl* ContainingType() const override { return nullptr; }
    const syntax::SourceUnit* ContainingSourceUnit() const override { return sourceUnit_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    // The nodes declare no destructors and hold their children through plain pointers and node
    // arrays. Whoever allocates the children must keep them alive as long as the tree.
    NodeArray<Statement> statements_;
    // Checked by the constructor and never reassigned, so readers need no null test.
    syntax::SourceUnit* sourceUnit_;
};

// A namespace in either form. The bracketed form gets its body at construction; the unbracketed
// one is made first and completed through `SetBody`, so until then `Body` is null.
class NamespaceDecl : public Statement {
public:
    /// `namespace N;`: the body is filled in later with the statements that follow.
    NamespaceDecl(syntax::Span span, QualifiedNameRef name, const NamingContext* naming);
    /// `namespace N { ... }`; an anonymous namespace has the invalid name reference.
    NamespaceDecl(syntax::Span span, QualifiedNameRef name, BlockStmt* body, const NamingContext* naming);
    const NamingContext* Naming() const noexcept { return naming_; }
    BlockStmt* Body() const noexcept { return body_; }
    /// Also makes this declaration the body's containing element.
    void SetBody(BlockStmt* body) noexcept;
    bool IsUnbracketed() const noexcept { return isUnbracketed_; }
    const QualifiedNameRef& QualifiedName() const noexcept { return name_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    QualifiedNameRef name_;
    const NamingContext* naming_;
    BlockStmt* body_ = nullptr;
    // Kept as a flag of its own because the body cannot tell the forms apart: once `SetBody` has
    // run, an unbracketed namespace has a block too. The constructor chosen decides it, and
    // `SetBody` leaves it alone.
    bool isUnbracketed_;
};

// Left open for derivation, since the brace and colon forms below differ only in what they add to
// it.
class BlockStmt : public Statement {
public:
    BlockStmt(syntax::Span span, NodeArray<Statement> statements) : Statement(span), statements_(statements) {}
    NodeArray<Statement> Statements() const noexcept { return statements_; }
    // Replaces the whole list. The block's span and the containing elements of the statements are
    // not adjusted here, so a caller that changes the extent must also set the span.
    void SetStatements(NodeArray<Statement> statements) noexcept { statements_ = statements; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<Statement> statements_;
};

/// A block written with braces.
class SimpleBlockStmt final : public BlockStmt {
public:
    using BlockStmt::BlockStmt;
};

/// A block of the alternative syntax, ended by `ClosingToken` (endif, else, ...).
class ColonBlockStmt final : public BlockStmt {
public:
    ColonBlockStmt(syntax::Span span, NodeArray<Statement> statements, Tokens closingToken)
        : BlockStmt(span, statements), closingToken_(closingToken) {}
    // Present in this form only; code holding a `BlockStmt` has to cast first.
    Tokens ClosingToken() const noexcept { return closingToken_; }

private:
    Tokens closingToken_;
};

// An expression evaluated for its effect, as in `f();`.
class ExpressionStmt final : public Statement {
public:
    ExpressionStmt(syntax::Span span, ast::Expression* expression) : Statement(span), expression_(expression) {}
    // The type is written `ast::Expression` because inside this class the plain name means this
    // method. The same applies wherever a node has an accessor named after a type.
    ast::Expression* Expression() const noexcept { return expression_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expression_;
};

/// A lone ";".
class EmptyStmt final : public Statement {
public:
    explicit EmptyStmt(syntax::Span span) : Statement(span) {}
    void VisitMe(TreeVisitor& visitor) override;
};

// In PHP `__halt_compiler();` ends the compiled part of a file. The node carries nothing but its
// span; the raw data that follows is not stored in it.
class HaltCompiler final : public Statement {
public:
    explicit HaltCompiler(syntax::Span span) : Statement(span) {}
    void VisitMe(TreeVisitor& visitor) override;
};

/// A doc comment that documents nothing, kept as a statement of its own.
class PHPDocStmt final : public Statement {
public:
    explicit PHPDocStmt(syntax::PHPDocBlock* phpDoc);
    // Not null, since the constructor refuses a missing block.
    syntax::PHPDocBlock* PHPDoc() const noexcept { return phpDoc_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::PHPDocBlock* phpDoc_;
};

class UnsetStmt final : public Statement {
public:
    /// The operands are expressions, not only variables: `unset(f())` is
    /// reported as a write to a call but keeps its operand in the tree.
    UnsetStmt(syntax::Span span, NodeArray<Expression> varList) : Statement(span), varList_(varList) {}
    NodeArray<Expression> VarList() const noexcept { return varList_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<Expression> varList_;
};

// `global $a, $b;` gives one entry per variable. The element type is narrower than in `UnsetStmt`:
// a general expression cannot be put in this list.
class GlobalStmt final : public Statement {
public:
    GlobalStmt(syntax::Span span, NodeArray<SimpleVarUse> varList) : Statement(span), varList_(varList) {}
    NodeArray<SimpleVarUse> VarList() const noexcept { return varList_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<SimpleVarUse> varList_;
};

/// One variable of a `static` statement.
class StaticVarDecl final : public LangElement {
public:
    // Only the start of `span` is kept. The end is worked out on demand from the initializer, or
    // from the name when there is none, so the length passed in has no effect.
    StaticVarDecl(syntax::Span span, VariableName name, ast::Expression* initializer)
        : name_(std::move(name)), nameStart_(span.IsValid() ? span.Start() : -1), initializer_(initializer) {}
    const VariableName& Name() const noexcept { return name_; }
    // Offset of the "$", or -1 when the declaration has no position.
    int32_t NameStart() const noexcept { return nameStart_; }
    ast::Expression* Initializer() const noexcept { return initializer_; }
    /// (NameStart, name length + 1): the "$" included.
    syntax::Span NameSpan() const;
    syntax::Span Span() const override;
    // Moves the declaration but cannot resize it: setting (10, 99) on `$count` without initializer
    // still gives a `Span` of (10, 6). An invalid span removes the position, and `Span`,
    // `NameSpan` and `EndBound` then all report none.
    void SetSpan(syntax::Span span) override { nameStart_ = span.IsValid() ? span.Start() : -1; }
    // The name comes first, so the start is a plain offset and no child element has to be asked.
    SpanBound StartBound() const override { return {nullptr, nameStart_}; }
    SpanBound EndBound() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableName name_;
    int32_t nameStart_;
    // Null for a variable without a value, as in `static $x;`; `Span` and `EndBound` choose their
    // result by this.
    ast::Expression* initializer_;
};

// `static $a = 1, $b;` is one statement with two declarations, of which the second has no
// initializer.
class StaticStmt final : public Statement {
public:
    StaticStmt(syntax::Span span, NodeArray<StaticVarDecl> variables) : Statement(span), variables_(variables) {}
    NodeArray<StaticVarDecl> Variables() const noexcept { return variables_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<StaticVarDecl> variables_;
};

// `declare(ticks=1) { ... }`: the directives are name and value pairs, held in the same node type
// as global constants, and the statement is what they are written in front of.
class DeclareStmt final : public Statement {
public:
    // The base must be named `ast::Statement` here, because the accessor `Statement` hides the
    // plain name within the class.
    DeclareStmt(syntax::Span span, NodeArray<GlobalConstantDecl> directives, ast::Statement* statement)
        : ast::Statement(span), directives_(directives), statement_(statement) {}
    NodeArray<GlobalConstantDecl> Directives() const noexcept { return directives_; }
    /// An `EmptyStmt` for `declare(...);`.
    ast::Statement* Statement() const noexcept { return statement_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<GlobalConstantDecl> directives_;
    ast::Statement* statement_;
};

/// `echo` in one of three forms; every form answers its parameters as a sequence.
class EchoStmt : public Statement {
public:
    using Statement::Statement;
    /// The echoed expressions; an index past the end is an index-out-of-range error.
    class ParametersEnumerable {
    public:
        // Only the address and count are kept, and the address points at storage the echo node
        // refers to. The sequence must therefore not be used after that node is gone.
        ParametersEnumerable(ast::Expression* const* items, std::size_t count) noexcept
            : items_(items), count_(count) {}
        std::size_t Count() const noexcept { return count_; }
        // The checked way in; `begin` and `end` serve range loops and check nothing.
        ast::Expression* operator[](std::size_t index) const;
        ast::Expression* const* begin() const noexcept { return items_; }
        ast::Expression* const* end() const noexcept { return items_ + count_; }

    private:
        ast::Expression* const* items_;
        std::size_t count_;
    };
    // Lets a visitor handle the three forms alike, without asking which one it has.
    virtual ParametersEnumerable Parameters() const noexcept = 0;
    void VisitMe(TreeVisitor& visitor) override;

    // The forms are only declared here and defined after the class, because they derive from
    // `EchoStmt` and a base class must be complete.
    class SimpleEcho;
    class MultiEcho;
    class HtmlCode;
};

class EchoStmt::SimpleEcho final : public EchoStmt {
public:
    SimpleEcho(syntax::Span span, ast::Expression* parameter) : EchoStmt(span), parameter_(parameter) {}
    // The address of the single member serves as an array of one, which saves a separate
    // allocation for the common `echo $x;`.
    ParametersEnumerable Parameters() const noexcept override { return {&parameter_, 1}; }

private:
    ast::Expression* parameter_;
};

class EchoStmt::MultiEcho final : public EchoStmt {
public:
    MultiEcho(syntax::Span span, NodeArray<ast::Expression> parameters) : EchoStmt(span), parameters_(parameters) {}
    // `echo $a, $b, $c;` gives a sequence of three over the node's own array, in the order of that
    // array.
    ParametersEnumerable Parameters() const noexcept override { return {parameters_.data(), parameters_.size()}; }

private:
    NodeArray<ast::Expression> parameters_;
};

/// Text outside the PHP tags.
class EchoStmt::HtmlCode final : public EchoStmt {
public:
    HtmlCode(syntax::Span span, StringLiteral* text);
    StringLiteral* Text() const noexcept;
    ParametersEnumerable Parameters() const noexcept override { return {&text_, 1}; }

private:
    // Declared as `Expression*`, not `StringLiteral*`, because `Parameters` hands out its address
    // as an array of `Expression*`, and a pointer to a `StringLiteral*` does not convert to that.
    ast::Expression* text_;
};

/// One `if`, `elseif` or `else` part; not a language element.
class ConditionalStmt final : public AstNode {
public:
    // A new part stands alone with no successor; `SetNext` chains it to the one after it.
    ConditionalStmt(syntax::Span span, ast::Expression* condition, syntax::Span conditionSpan,
                    ast::Statement* statement)
        : span_(span), conditionSpan_(conditionSpan), condition_(condition), statement_(statement) {}
    /// Null for `else`.
    ast::Expression* Condition() const noexcept { return condition_; }
    ast::Statement* Statement() const noexcept { return statement_; }
    syntax::Span Span() const noexcept { return span_; }
    syntax::Span ConditionSpan() const noexcept { return conditionSpan_; }
    ConditionalStmt* Next() const noexcept { return next_; }
    // Links one part only, so a chain is built by calling this on each part but the last. For `if
    // (a) ... elseif (b) ... else ...` that is two calls for three parts.
    void SetNext(ConditionalStmt* next) noexcept { next_ = next; }

private:
    syntax::Span span_;
    syntax::Span conditionSpan_;
    ast::Expression* condition_;
    ast::Statement* statement_;
    // Null marks the end of the chain, so loops over the parts stop on it.
    ConditionalStmt* next_ = nullptr;
};

// The parts are not language elements and have no `VisitMe`, so a visitor walks them itself: start
// at `Conditions`, follow `Next` until null, and expect a null condition on an `else` part.
class IfStmt final : public Statement {
public:
    IfStmt(syntax::Span span, ConditionalStmt* conditions) : Statement(span), conditions_(conditions) {}
    /// The first part; the others follow through `Next`.
    ConditionalStmt* Conditions() const noexcept { return conditions_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ConditionalStmt* conditions_;
};

// Both loop forms in one node. The two constructors take condition and body in the order they are
// written in source, and that order alone selects the overload and with it the loop kind.
class WhileStmt final : public Statement {
public:
    enum class Type : int32_t { While = 0, Do = 1 };
    /// `while (cond) body`.
    WhileStmt(syntax::Span span, ast::Expression* condition, syntax::Span conditionSpan, ast::Statement* body);
    /// `do body while (cond);`.
    WhileStmt(syntax::Span span, ast::Statement* body, ast::Expression* condition, syntax::Span conditionSpan,
              syntax::Span whileKeywordSpan);
    ast::Expression* Condition() const noexcept { return condition_; }
    ast::Statement* Body() const noexcept { return body_; }
    Type LoopKind() const noexcept { return loopKind_; }
    syntax::Span ConditionSpan() const noexcept { return conditionSpan_; }
    // For `while` this is the first five characters of the statement; for `do` it lies behind the
    // body.
    syntax::Span WhileKeywordSpan() const noexcept { return whileKeywordSpan_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* condition_;
    ast::Statement* body_;
    syntax::Span conditionSpan_;
    syntax::Span whileKeywordSpan_;
    Type loopKind_;
};

// Each of the three header parts is a list, as PHP allows commas there: `for ($i = 0, $j = 9; $i <
// $j; ++$i, --$j)` has two initializers, one condition and two steps. In `for (;;)` all three are
// empty, which PHP runs as an endless loop, so an empty condition list must not be read as false.
class ForStmt final : public Statement {
public:
    ForStmt(syntax::Span span, NodeArray<ast::Expression> initializers, NodeArray<ast::Expression> conditions,
            NodeArray<ast::Expression> steps, syntax::Span headerSpan, ast::Statement* body)
        : Statement(span), initializers_(initializers), conditions_(conditions), steps_(steps), headerSpan_(headerSpan),
          body_(body) {}
    NodeArray<ast::Expression> Initializers() const noexcept { return initializers_; }
    NodeArray<ast::Expression> Conditions() const noexcept { return conditions_; }
    NodeArray<ast::Expression> Steps() const noexcept { return steps_; }
    syntax::Span HeaderSpan() const noexcept { return headerSpan_; }
    ast::Statement* Body() const noexcept { return body_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<ast::Expression> initializers_, conditions_, steps_;
    syntax::Span headerSpan_;
    ast::Statement* body_;
};

/// The key or value target of `foreach`; not a language element.
class ForeachVar final : public AstNode {
public:
    /// `target`: a variable, or an array in list form for destructuring.
    ForeachVar(ast::Expression* target, bool isReference) : target_(target), isReference_(isReference) {}
    ast::Expression* Target() const noexcept { return target_; }
    bool IsReference() const noexcept { return isReference_; }
    // Taken from the target and not stored, so the "&" of a reference lies outside it. A missing
    // target gives the invalid span.
    syntax::Span Span() const { return target_ ? target_->Span() : syntax::Span::Invalid(); }

private:
    ast::Expression* target_;
    bool isReference_;
};

// In `foreach ($list as $k => &$v)` the enumeree is `$list`, the key target wraps `$k`, and the
// value target wraps `$v` with `IsReference` true.
class ForeachStmt final : public Statement {
public:
    ForeachStmt(syntax::Span span, ast::Expression* enumeree, ForeachVar* key, ForeachVar* value, ast::Statement* body)
        : Statement(span), enumeree_(enumeree), key_(key), value_(value), body_(body) {}
    ast::Expression* Enumeree() const noexcept { return enumeree_; }
    ForeachVar* KeyTarget() const noexcept { return key_; }
    ForeachVar* ValueTarget() const noexcept { return value_; }
    ast::Statement* Body() const noexcept { return body_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* enumeree_;
    ForeachVar* key_;
    ForeachVar* value_;
    ast::Statement* body_;
};

// What `case` and `default` share: a body. The item is not a statement itself, though it holds
// statements. Falling through is not recorded, so in `case 1: case 2: f();` the first item simply
// has an empty list, and a reader that follows control flow must go on to the next item.
class SwitchItem : public LangElementEntireSpan {
public:
    SwitchItem(syntax::Span span, NodeArray<ast::Statement> statements)
        : LangElementEntireSpan(span), statements_(statements) {}
    NodeArray<ast::Statement> Statements() const noexcept { return statements_; }

private:
    NodeArray<ast::Statement> statements_;
};

class CaseItem final : public SwitchItem {
public:
    CaseItem(syntax::Span span, ast::Expression* caseValue, NodeArray<ast::Statement> statements)
        : SwitchItem(span, statements), caseValue_(caseValue) {}
    ast::Expression* CaseValue() const noexcept { return caseValue_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* caseValue_;
};

// A class of its own, so `default` is told apart by type and not by a null case value.
class DefaultItem final : public SwitchItem {
public:
    using SwitchItem::SwitchItem;
    void VisitMe(TreeVisitor& visitor) override;
};

// Covers the brace form and the `endswitch` form alike; the closing token tells which was written.
class SwitchStmt final : public Statement {
public:
    SwitchStmt(syntax::Span span, ast::Expression* switchValue, syntax::Span valueSpan, NodeArray<SwitchItem> cases,
               Tokens closingToken, syntax::Span closingTokenSpan)
        : Statement(span), switchValue_(switchValue), cases_(cases), valueSpan_(valueSpan),
          closingTokenSpan_(closingTokenSpan), closingToken_(closingToken) {}
    ast::Expression* SwitchValue() const noexcept { return switchValue_; }
    NodeArray<SwitchItem> Cases() const noexcept { return cases_; }
    Tokens ClosingToken() const noexcept { return closingToken_; }
    syntax::Span ValueSpan() const noexcept { return valueSpan_; }
    syntax::Span ClosingTokenSpan() const noexcept { return closingTokenSpan_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* switchValue_;
    NodeArray<SwitchItem> cases_;
    syntax::Span valueSpan_, closingTokenSpan_;
    Tokens closingToken_;
};

// Three jumps in one node, and the meaning of the expression depends on the type: in `return 5;`
// it is the result, in `break 2;` the number of enclosing structures to leave. The level is kept
// as an expression, not as a number, so a reader has to evaluate it.
class JumpStmt final : public Statement {
public:
    enum class Types : int32_t { Return = 0, Continue = 1, Break = 2 };
    JumpStmt(syntax::Span span, Types type, ast::Expression* expression)
        : Statement(span), expression_(expression), type_(type) {}
    ast::Expression* Expression() const noexcept { return expression_; }
    // Must be looked at before `Expression` is interpreted.
    Types Type() const noexcept { return type_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expression_;
    Types type_;
};

// Holds the text of the label, not a link to its `LabelStmt`; finding the target means comparing
// names.
class GotoStmt final : public Statement {
public:
    /// `labelName` must live as long as the tree (an arena or interned text).
    GotoStmt(syntax::Span span, std::u16string_view labelName, syntax::Span labelSpan)
        : Statement(span), labelName_(labelName), labelStart_(labelSpan.IsValid() ? labelSpan.Start() : -1) {}
    std::u16string_view LabelName() const noexcept { return labelName_; }
    // Offset of the label, or -1 without a position. The label's length is that of `LabelName`, so
    // the rest of its span need not be stored.
    int32_t LabelStart() const noexcept { return labelStart_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    std::u16string_view labelName_;
    int32_t labelStart_;
};

class LabelStmt final : public Statement {
public:
    // As with `GotoStmt`, the name is a view that owns no text, so the text must outlive the node.
    // Of `nameSpan` only the start is kept.
    LabelStmt(syntax::Span span, std::u16string_view name, syntax::Span nameSpan)
        : Statement(span), name_(name), nameStart_(nameSpan.IsValid() ? nameSpan.Start() : -1) {}
    std::u16string_view Name() const noexcept { return name_; }
    // -1 when the name has no position; `LabelSpan` turns that into the invalid span.
    int32_t NameStart() const noexcept { return nameStart_; }
    /// (NameStart, name length); invalid when there is no start.
    syntax::Span LabelSpan() const;
    void VisitMe(TreeVisitor& visitor) override;

private:
    std::u16string_view name_;
    int32_t nameStart_;
};

// One `catch` of a `try`. It is a language element but not a statement, and is reached through
// `TryStmt::Catches`.
class CatchItem final : public LangElementEntireSpan {
public:
    CatchItem(syntax::Span span, TypeRef* targetType, DirectVarUse* variable, BlockStmt* body)
        : LangElementEntireSpan(span), targetType_(targetType), variable_(variable), body_(body) {}
    TypeRef* TargetType() const noexcept { return targetType_; }
    /// Null for a catch without variable.
    DirectVarUse* Variable() const noexcept { return variable_; }
    BlockStmt* Body() const noexcept { return body_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    TypeRef* targetType_;
    DirectVarUse* variable_;
    BlockStmt* body_;
};

// Wraps the block so that the `finally` part has a span and a visitor call of its own, apart from
// those of its body.
class FinallyItem final : public LangElementEntireSpan {
public:
    FinallyItem(syntax::Span span, BlockStmt* body) : LangElementEntireSpan(span), body_(body) {}
    BlockStmt* Body() const noexcept { return body_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    BlockStmt* body_;
};

// PHP tries the catches in the order written and the first match wins, so code that rebuilds the
// list must keep its order.
class TryStmt final : public Statement {
public:
    TryStmt(syntax::Span span, BlockStmt* body, NodeArray<CatchItem> catches, ast::FinallyItem* finallyItem)
        : Statement(span), body_(body), catches_(catches), finallyItem_(finallyItem) {}
    BlockStmt* Body() const noexcept { return body_; }
    NodeArray<CatchItem> Catches() const noexcept { return catches_; }
    // The type needs its `ast::` prefix because this accessor has the same name.
    ast::FinallyItem* FinallyItem() const noexcept { return finallyItem_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    BlockStmt* body_;
    NodeArray<CatchItem> catches_;
    ast::FinallyItem* finallyItem_;
};

/// One clause of a `use` statement; not a language element, and visiting it does nothing.
class UseBase : public AstNode, public ITreeNode {
public:
    explicit UseBase(syntax::Span span) noexcept : span_(span) {}
    syntax::Span Span() const override { return span_; }
    void VisitMe(TreeVisitor&) override {}

private:
    syntax::Span span_;
};

// One imported name with its alias. The alias has a span of its own, which is what
// `HasSeparateAlias` compares with the name's.
class SimpleUse final : public UseBase {
public:
    SimpleUse(syntax::Span span, QualifiedNameRef name, NameRef alias)
        : UseBase(span), name_(std::move(name)), alias_(std::move(alias)) {}
    const QualifiedNameRef& Name() const noexcept { return name_; }
    const NameRef& Alias() const noexcept { return alias_; }
    /// True when an `as` alias was written (its span lies outside the name's).
    bool HasSeparateAlias() const noexcept;

private:
    QualifiedNameRef name_;
    NameRef alias_;
};

// `use A\{B, C as D};` is one clause with a shared prefix and two inner uses. The inner list holds
// `SimpleUse` only, so groups cannot nest.
class GroupUse final : public UseBase {
public:
    GroupUse(syntax::Span span, QualifiedNameRef prefix, NodeArray<SimpleUse> uses)
        : UseBase(span), prefix_(std::move(prefix)), uses_(uses) {}
    const QualifiedNameRef& Prefix() const noexcept { return prefix_; }
    NodeArray<SimpleUse> Uses() const noexcept { return uses_; }

private:
    QualifiedNameRef prefix_;
    NodeArray<SimpleUse> uses_;
};

// `use A\B, C\D;` is one statement with two clauses, each a `SimpleUse` or a `GroupUse`; a reader
// has to handle both.
class UseStatement final : public Statement {
public:
    UseStatement(syntax::Span span, NodeArray<UseBase> uses, AliasKind kind)
        : Statement(span), uses_(uses), kind_(kind) {}
    NodeArray<UseBase> Uses() const noexcept { return uses_; }
    // Stored once for the statement; the clause classes have no kind field.
    AliasKind Kind() const noexcept { return kind_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<UseBase> uses_;
    AliasKind kind_;
};

} // namespace quorvale::php::syntax::ast
