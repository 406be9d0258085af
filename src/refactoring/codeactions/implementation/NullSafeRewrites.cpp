// `?->`, `?:` and `??` in place of explicit null and truth tests.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"

#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Statements.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"

#include <vector>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::Tokens;
using syntax::comparison::SemanticComparer;
using syntax::comparison::SemanticEqualityExtensions;

namespace {

// Reduces a condition to the value whose presence it tests: `$a !== null`, `$a != null` and
// `isset($a)` give `$a`. The null must stand on the right, and `isset` must have one argument; a
// condition of another shape comes back as it is, so the caller also sees a bare truth test such
// as `$a`.
const Expression* TestedValue(const Expression* condition) {
    if (const auto* binary = NodeCast<BinaryEx>(condition);
        binary && (binary->Operation() == Operations::NotEqual || binary->Operation() == Operations::NotIdentical) &&
        SemanticEqualityExtensions::IsNullConstant(binary->Right()))
        return binary->Left();
    if (const auto* isset = NodeCast<IssetEx>(condition); isset && isset->VarList().size() == 1)
        return isset->VarList()[0];
    return condition;
}

/// The same expression written twice is evaluated once after the rewrite:
/// only expressions without effects may be merged.
bool SameAndPure(const Expression* a, const Expression* b) {
    // Purity is asked of one side only, because by then the two are known to be semantically
    // equal. The null tests come first so that the comparer gets two real nodes.
    return a && b && SemanticComparer::Default().Equals(a, b) && CodeActionsHelper::IsSideEffectFree(a);
}

} // namespace

// Offers up to three rewrites, tested independently of each other, so one conditional can yield
// more than one action. For example `$a ? $a : null` has no member access and gets no `?->`, but
// it still gets `$a ?: null`.
void ConditionalExCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                           ConditionalEx& conditional, Span) const {
    const Expression* condition = conditional.Condition();
    const Expression* whenTrue = conditional.WhenTrue();
    const Expression* whenFalse = conditional.WhenFalse();
    if (!condition || !whenTrue || !whenFalse)
        return;
    // The lambdas below capture raw node pointers by value and build their text only when the
    // action runs, so the tree has to outlive the actions put into `result`.
    const ConditionalEx* source = &conditional;
    const Span span = conditional.Span();

    // `?->` gives null when its receiver is null, so it can replace the conditional only where the
    // other branch is the null constant.
    if (SemanticEqualityExtensions::IsNullConstant(whenFalse)) {
        const Expression* tested = TestedValue(condition);
        const bool level = CodeActionsHelper::LanguageAllows(project, 8, 0);
        const auto* call = NodeCast<DirectFcnCall>(whenTrue);
        const auto* property = NodeCast<DirectVarUse>(whenTrue);
        // The receiver of the call must be the very value that was tested: `$a !== null ? $b->f()
        // : null` compares `$b` with `$a` and is left alone.
        if (call && call->IsMemberOf() && level && SameAndPure(call->IsMemberOf(), tested)) {
            result.push_back(std::make_shared<SimpleCodeAction>(
                u"Simplify with ?->", KnownCodeActions::Get(KnownAction::SimplifyWithNullSafe), span,
                [source, call](TokensBuffer* tokens) {
                    DocumentText document(tokens, source);
                    std::u16string text(document.Of(CodeActionsHelper::FullSpan(call->IsMemberOf())));
                    text += u"?->";
                    // Copies from the method name to the end of the call, which keeps the argument
                    // list. `$a !== null ? $a->f(1) : null` gives `$a`, then `?->`, then `f(1)`.
                    text += document.Of(Span::FromBounds(call->NameSpan().Start(), call->Span().End()));
                    return text;
                }));
        } else if (property && property->IsMemberOf() && level && SameAndPure(property->IsMemberOf(), tested)) {
            result.push_back(std::make_shared<SimpleCodeAction>(
                u"Simplify with ?->", KnownCodeActions::Get(KnownAction::SimplifyWithNullSafe), span,
                [source, property](TokensBuffer* tokens) {
                    DocumentText document(tokens, source);
                    std::u16string text(document.Of(CodeActionsHelper::FullSpan(property->IsMemberOf())));
                    text += u"?->";
                    // A property has no argument list, so its name is all that follows the
                    // operator: `$a?->p`.
                    text += document.Of(property->NameSpan());
                    return text;
                }));
        }
    }

    // Compares the whole condition, not the value from TestedValue: `?:` tests truth, so `$a !==
    // null ? $a : $b` must not become `$a ?: $b`, which would drop a `0` or an empty string.
    if (SameAndPure(condition, whenTrue)) {
        result.push_back(std::make_shared<SimpleCodeAction>(
            u"Simplify with ?:", KnownCodeActions::Get(KnownAction::SimplifyWithShortTernaryOperator), span,
            [source](TokensBuffer* tokens) {
                DocumentText document(tokens, source);
                // Operand is told the operator and, by its last argument, whether the text goes to
                // the left (true) or right (false) of it, since the two sides bind differently.
                return CodeActionsHelper::Operand(document, source->Condition(), Tokens::T_QUESTION, true) + u" ?: " +
                       CodeActionsHelper::Operand(document, source->WhenFalse(), Tokens::T_QUESTION, false);
            }));
    }

    if (const auto* isset = NodeCast<IssetEx>(condition); isset && isset->VarList().size() == 1 &&
                                                          SameAndPure(isset->VarList()[0], whenTrue) &&
                                                          CodeActionsHelper::LanguageAllows(project, 7, 0)) {
        const Expression* variable = isset->VarList()[0];
        result.push_back(std::make_shared<SimpleCodeAction>(
            u"Simplify with ??", KnownCodeActions::Get(KnownAction::SimplifyWithNullCoalescingOperator), span,
            [source, variable](TokensBuffer* tokens) {
                DocumentText document(tokens, source);
                return CodeActionsHelper::Operand(document, variable, Tokens::T_COALESCE, true) + u" ?? " +
                       CodeActionsHelper::Operand(document, source->WhenFalse(), Tokens::T_COALESCE, false);
            }));
    }
}

namespace {

// Gives the nearest ancestor that is not a pair of parentheses, or null at the top of the tree.
const LangElement* ParentBeyondParentheses(const LangElement* element) {
    const LangElement* parent = element->ContainingElement();
    while (NodeCast<ParenthesisExpression>(parent))
        parent = parent->ContainingElement();
    return parent;
}

// Gives the outermost parentheses around the element, or the element itself when it has none. A
// parent holds a pointer to that outer node, so this is what must be compared with the parent's
// child.
const LangElement* SelfBeyondParentheses(const LangElement* element) {
    const LangElement* self = element;
    while (NodeCast<ParenthesisExpression>(self->ContainingElement()))
        self = self->ContainingElement();
    return self;
}

bool IsAnd(const LangElement* element) {
    const auto* binary = NodeCast<BinaryEx>(element);
    return binary && binary->Operation() == Operations::And;
}

/// The operands of a chain, left to right; an operand that is itself a
/// conjunction gives its own operands.
void FlattenAnd(const BinaryEx& chain, std::vector<const Expression*>& operands) {
    // An explicit stack replaces recursion, so a very long chain does not deepen the call stack.
    std::vector<const Expression*> pending{&chain};
    while (!pending.empty()) {
        const Expression* current = pending.back();
        pending.pop_back();
        if (IsAnd(current)) {
            const auto* binary = NodeCast<BinaryEx>(current);
            // The right side is pushed first so that the left is popped first. For `$a && $b &&
            // $c`, parsed as `($a && $b) && $c`, the operands come out as `$a`, `$b`, `$c`.
            pending.push_back(binary->Right());
            pending.push_back(binary->Left());
        } else {
            operands.push_back(current);
        }
    }
}

/// Whether only the truth of the chain's value is read: the rewrite turns a
/// bool into the last access's own value.
bool IsTruthValueContext(const BinaryEx& chain) {
    const LangElement* self = SelfBeyondParentheses(&chain);
    const LangElement* parent = self->ContainingElement();
    if (!parent)
        return false;
    if (const auto* statement = NodeCast<IfStmt>(parent)) {
        // Walks the `if` and `elseif` clauses, and accepts the chain only as the condition of one
        // of them.
        for (const ConditionalStmt* part = statement->Conditions(); part; part = part->Next())
            if (part->Condition() == self)
                return true;
        return false;
    }
    if (const auto* loop = NodeCast<WhileStmt>(parent))
        return loop->Condition() == self;
    if (const auto* loop = NodeCast<ForStmt>(parent)) {
        for (const Expression* condition : loop->Conditions())
            if (condition == self)
                return true;
        return false;
    }
    // Only the condition slot reads mere truth; in either branch the chain's value becomes the
    // value of the conditional, where a bool and an object differ.
    if (const auto* conditional = NodeCast<ConditionalEx>(parent))
        return conditional->Condition() == self;
    if (const auto* unary = NodeCast<UnaryEx>(parent))
        return unary->Operation() == Operations::LogicNegation || unary->Operation() == Operations::BoolCast;
    // Logical operators turn their operands into bools, so the change of value cannot be seen
    // through them.
    if (const auto* binary = NodeCast<BinaryEx>(parent))
        return binary->Operation() == Operations::And || binary->Operation() == Operations::Or ||
               binary->Operation() == Operations::Xor;
    // Other parents, such as an assignment or an argument, pass the value on and so need the bool.
    return false;
}

// Builds the text from right to left, going from the last access to its object each time. For
// `$a->b->c` it takes `->c`, then `->b?`, then `$a?`, which joined read `$a?->b?->c`.
std::u16string NullSafeChainText(const DocumentText& document, const Expression* last) {
    std::u16string result;
    bool previousNullSafe = false;
    const Expression* current = last;
    while (const auto* use = NodeCast<VarLikeConstructUse>(current)) {
        const Expression* object = use->IsMemberOf();
        std::u16string segment(object ? document.Of(Span::FromBounds(object->Span().End(), use->Span().End()))
                                      : document.Of(CodeActionsHelper::FullSpan(use)));
        // The `?` belongs to the access on the right, whose text is already in `result`. It is
        // left out for the last access, which has nothing after it, and where the access on the
        // right is already `?->`.
        if (!result.empty() && !previousNullSafe)
            segment += u'?';
        result = segment + result;
        previousNullSafe = VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*use);
        current = object;
        if (!object)
            return result;
    }
    // The walk also ends at an object that is not a variable-like use; its text is put in front as
    // written.
    if (current)
        result = std::u16string(document.Of(syntax::SyntaxFacts::EntireSpan(current))) + result;
    return result;
}

} // namespace

void BinaryExAndCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                         BinaryEx& chain, Span) const {
    // Only the outermost `&&` acts, since flattening covers the inner ones and they would offer
    // the same rewrites again.
    if (chain.Operation() != Operations::And || IsAnd(ParentBeyondParentheses(&chain)))
        return;
    if (!CodeActionsHelper::LanguageAllows(project, 8, 0))
        return;
    std::vector<const Expression*> operands;
    FlattenAnd(chain, operands);
    const bool truthValue = IsTruthValueContext(chain);
    const auto& comparer = SemanticComparer::Default();
    std::size_t first = SIZE_MAX;
    std::size_t last = SIZE_MAX;
    // Closes the current run of operands `first` to `last`, where each one is a member access on
    // the one before it, offers the rewrite if the run qualifies, and clears both indexes for the
    // next run.
    auto flush = [&] {
        if (first != SIZE_MAX && last != SIZE_MAX && first != last) {
            bool pure = true;
            // The last operand is left out of the test: it is still evaluated once after the
            // rewrite, while the earlier ones lose their separate evaluation.
            for (std::size_t i = first; i < last && pure; ++i)
                pure = CodeActionsHelper::IsSideEffectFree(operands[i]);
            // If operands remain outside the run, an `&&` is still there to make a bool. In `$x =
            // $a && $a->b` the run is the whole chain and the value is stored, so nothing is
            // offered.
            const bool whole = first == 0 && last + 1 == operands.size();
            if (pure && (!whole || truthValue)) {
                const Expression* tail = operands[last];
                const Span span = Span::FromBounds(CodeActionsHelper::FullSpan(operands[first]).Start(),
                                                   tail->Span().End());
                const BinaryEx* source = &chain;
                result.push_back(std::make_shared<SimpleCodeAction>(
                    u"Simplify with ?->", KnownCodeActions::Get(KnownAction::SimplifyWithNullSafe), span,
                    [source, tail](TokensBuffer* tokens) {
                        DocumentText document(tokens, source);
                        return NullSafeChainText(document, tail);
                    }));
            }
        }
        first = last = SIZE_MAX;
    };
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const auto* use = NodeCast<VarLikeConstructUse>(operands[i]);
        // With `$a && $a->b && $a->b->c && $d`, i = 1 sets the run to 0..1, i = 2 extends it to
        // 0..2, and `$d` at i = 3 flushes it, leaving `$a?->b?->c && $d`.
        if (use && use->IsMemberOf() && comparer.Equals(use->IsMemberOf(), operands[i - 1])) {
            if (first == SIZE_MAX)
                first = i - 1;
            last = i;
        } else {
            flush();
        }
    }
    // A run that reaches the last operand meets no mismatch to close it, so it is flushed here.
    flush();
}

} // namespace quorvale::php::refactoring::codeactions::implementation
