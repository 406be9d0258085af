// The questions composers ask of the tree context; every walk goes from the
// innermost element outwards and stops at the first match.
#pragma once

#include "formatter/visitor/TreeContext.h"
#include "text/Exceptions.h"

#include <functional>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::syntax::ast {
class Expression;
class MatchArm;
class VarLikeConstructUse;
class FieldDecl;
class FunctionCall;
class TypeRef;
// The fixed underlying type lets Operations be passed by value without its full definition, and it
// must agree with that definition.
enum class Operations : int32_t;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::formatter::visitor {

// Groups stateless queries. The templated lookups differ mainly in how far out they go: Get may
// reach the bottom of the stack, GetLambdaLimited stops at the innermost block inside, and
// IsInStmt stops at a closure body or an anonymous class.
class TreeContextExtensions {
public:
    TreeContextExtensions() = delete;
    using Span = syntax::Span;
    using LangElement = syntax::ast::LangElement;

    /// The innermost T, or null.
    template <class T>
    static T* Get(const TreeContext& context) {
        // Chosen at compile time by the exact type. Statement has a list, but ForStmt does not, so
        // Get<ForStmt> walks outwards past nearer statements of other kinds. Casting the result of
        // Get<Statement> tests the innermost statement alone.
        constexpr auto category = TreeContext::CategoryOf<T>();
        if constexpr (category != TreeContext::Category::Count_) {
            if (context.CategoryCount(category) == 0)
                return nullptr;
            // Only one entry is tried, so the categories set by Push must agree with what As<T>()
            // accepts; a mismatch would give null even if a match lay further out.
            return context.Scope()[context.CategoryIndex(category, 0)].template As<T>();
        } else {
            const auto& stack = context.Scope();
            for (int32_t i = 0; i < stack.Count(); ++i)
                if (T* found = stack[i].template As<T>())
                    return found;
            return nullptr;
        }
    }
    template <class T, class Pred>
    static T* Get(const TreeContext& context, Pred&& predicate) {
        // The category lists cannot shorten this search, since the innermost T may fail the
        // predicate while one further out passes.
        const auto& stack = context.Scope();
        for (int32_t i = 0; i < stack.Count(); ++i)
            if (T* found = stack[i].template As<T>(); found && predicate(*found))
                return found;
        return nullptr;
    }
    /// Like `Get`, but never from outside the current block.
    template <class T>
    static T* GetLambdaLimited(const TreeContext& context) {
        const auto& stack = context.Scope();
        // Without a block inside, the limit is the stack size, which i never reaches, so the whole
        // stack is searched.
        int32_t limit = context.CategoryCount(TreeContext::Category::InsideBlock)
                            ? context.CategoryIndex(TreeContext::Category::InsideBlock, 0)
                            : stack.Count();
        for (int32_t i = 0; i < stack.Count(); ++i) {
            if (T* found = stack[i].template As<T>())
                return found;
            // Tested after the match, so the entry at the limit is still a candidate: with the
            // limit at 2, entries 0, 1 and 2 are tried and entry 3 is not.
            if (i >= limit)
                return nullptr;
        }
        return nullptr;
    }
    template <class T>
    static bool IsIn(const TreeContext& context) {
        return Get<T>(context) != nullptr;
    }
    template <class T>
    static bool IsIn(const TreeContext& context, T*& found) {
        found = Get<T>(context);
        return found != nullptr;
    }
    template <class T>
    static bool IsInDeclHeader(const TreeContext& context, Span& span) {
        // Success depends on the header entry alone; the span it reports may still be invalid.
        if (T* header = Get<T>(context)) {
            span = header->HeaderSpan();
            return true;
        }
        span = Span::Invalid();
        return false;
    }
    // The predicate sees dummies and branches too, so it must cope with an entry whose Element is
    // null.
    template <class Pred>
    static int32_t Count(const TreeContext& context, Pred&& predicate) {
        int32_t count = 0;
        const auto& stack = context.Scope();
        for (int32_t i = 0; i < stack.Count(); ++i)
            if (predicate(stack[i]))
                ++count;
        return count;
    }

    /// The innermost T with its span (true when valid), not looking past a
    /// closure's body or the inside of an anonymous class.
    template <class T>
    static bool IsInStmt(const TreeContext& context, Span& span) {
        span = Span::Invalid();
        const auto& stack = context.Scope();
        for (int32_t i = 0; i < stack.Count(); ++i) {
            // The match comes before the boundary test, so a closure's body block can itself be
            // the result. The first T found settles the answer: if its span is invalid the search
            // fails and does not try one further out.
            if (T* found = stack[i].template As<T>()) {
                span = found->Span();
                return span.IsValid();
            }
            if (LeavesScope(stack, i))
                return false;
        }
        return false;
    }

    /// The entry directly inside `element`; null when it is absent or innermost.
    static const ScopeEntry* GetElementAfter(const TreeContext* context, const syntax::ast::AstNode* element);
    static bool IsAtFunctionDeclHeaderBounds(const TreeContext& context);
    static bool IsInAnonymousClassStatement(const TreeContext& context, Span& span);

    static bool IsInEncapsedExpression(const TreeContext& context);
    static bool IsInSingleLineExpression(const TreeContext& context);
    static bool IsColonBlock(const LangElement* element);
    static bool IsInColonBlock(const TreeContext& context);
    static int32_t GetLineFromPosition(const TreeContext& context, int64_t position);
    static bool IsMultiline(const TreeContext& context, Span span);
    static bool IsMemberOf(LangElement* element, LangElement*& target);
    static bool HasTargetType(LangElement* element, syntax::ast::TypeRef*& target);
    static bool IsChainedMemberOf(LangElement* a, LangElement* b);
    static bool IsInMemberUse(const TreeContext& context, syntax::ast::VarLikeConstructUse*& use);
    // The pointers in the vector refer to nodes of the tree and do not own them.
    static std::vector<syntax::ast::Expression*> GetVarList(LangElement* element);
    static LangElement* GetPreviousSibling(LangElement* element);
    static bool IsInLambdaFunctionHeader(const TreeContext& context);
    /// The block nesting depth: the number of block-inside dummies.
    static int32_t ContextLevel(const TreeContext& context) {
        return context.CategoryCount(TreeContext::Category::InsideBlock);
    }
    static bool IsInAnonymousType(const TreeContext& context, Span& span);
    static bool IsInAttributeGroup(const TreeContext& context, Span& span);
    // The for, while, foreach and switch tests take no token span: true says only that the
    // innermost statement is of that kind, and the caller must compare its own position with the
    // span returned.
    static bool IsInForHeader(const TreeContext& context, Span& span);
    static bool IsInWhileHeader(const TreeContext& context, Span& span);
    static bool IsInForeachHeader(const TreeContext& context, Span& span);
    // The condition and catch tests take the token's span, because one statement can have several
    // such headers and the right one has to be picked.
    static bool IsInConditionHeader(const TreeContext& context, Span span, Span& header);
    static bool IsInSwitchHeader(const TreeContext& context, Span& span);
    static bool IsInCatchHeader(const TreeContext& context, Span span, Span& header);
    // True can come from either sort of test, so for loops and switches the returned header still
    // has to be compared with span.
    static bool IsInStmntHeader(const TreeContext& context, Span span, Span& header);
    static Span GetFunctionCallRPart(const syntax::ast::FunctionCall& call);
    static Span GetFullLValueSpan(const LangElement* node);
    static Span GetFieldModifierSpan(const syntax::ast::FieldDecl& property, codesense::parser::TokensBuffer* tokens);
    static int32_t GetFullLValueLength(const syntax::ast::MatchArm& arm, const TreeContext& context);
    static int32_t GetOperatorLength(syntax::ast::Operations operation);

private:
    /// Whether entry i is a closure's body block or an anonymous class's inside.
    static bool LeavesScope(const ScopeStack<ScopeEntry>& stack, int32_t i);
};

} // namespace quorvale::php::formatter::visitor
