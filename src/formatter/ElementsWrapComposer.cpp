/*
 * Breaks lists such as arrays, arguments, parameters, headers, implements lists and call chains
 * over several lines. Create turns the settings into rules; each names its delimiters, finds its
 * element in a scope with IsIn and decides with ShouldWrap. ConsumeToken asks the rules about the
 * token at hand and the one before it, using the scope and span saved from the previous call. A
 * wanted break is only noted in pendingBreak_ and printed before the next token that is neither
 * white space nor a comment, unless the text supplies a line break first.
 */
#include "formatter/ElementsWrapComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/Wrap.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using settings::Wrap;
using syntax::Span;
using syntax::Tokens;
using visitor::DummyKind;
using visitor::TreeContextExtensions;

// The cast relies on the kind, so it is made only for the three header kinds. For other entries
// Decl stays null, and a rule that looks for a declaration there finds none.
WrapScope WrapScope::Of(const visitor::ScopeEntry& entry) {
    WrapScope scope{entry.Element, entry.Kind, nullptr};
    if (entry.Kind == DummyKind::FunctionDeclHeader || entry.Kind == DummyKind::MethodDeclHeader ||
        entry.Kind == DummyKind::TypeDeclHeader)
        scope.Decl = static_cast<visitor::DummyDeclHeader*>(entry.Node)->Decl();
    return scope;
}

// Runs from the first "(" to the end of the last ")" inside the element, so nested parentheses are
// covered: for "isset($a[f(1)])" the span starts after "isset" and ends with the final ")".
// Without a token buffer, a valid element span or a pair of parentheses the result is invalid.
Span BaseCallLikeWrapOnEveryItem::FindCallSignatureSpan(const LangElement* element,
                                                        codesense::parser::TokensBuffer* tokens) {
    Span whole = element ? element->Span() : Span::Invalid();
    if (!tokens || !whole.IsValid())
        return Span::Invalid();
    int64_t open = -1, close = -1;
    for (const auto& token : tokens->GetTokens(whole)) {
        // A token reaching past either end of the element is ignored, so a parenthesis of the
        // surrounding code is not taken for one of its own.
        if (token.Span.Start() < whole.Start() || SpanUtils::End(token.Span) > SpanUtils::End(whole))
            continue;
        if (token.Token == Tokens::T_LPAREN && open < 0)
            open = token.Span.Start();
        else if (token.Token == Tokens::T_RPAREN)
            close = SpanUtils::End(token.Span);
    }
    if (open < 0 || close <= open)
        return Span::Invalid();
    return SpanUtils::FromBounds(open, close);
}

// In "$a->b()->c()" the call b() is what c() is a member of, so b() gives false; c() has no
// further call on its result and gives true.
bool ChainedMethodCallsWrapAlways::IsLastMethodCall(const FunctionCall& call) {
    auto* use = NodeCast<VarLikeConstructUse>(call.ContainingElement());
    return !use || use->IsMemberOf() != &call;
}

// Simple means not made on the result of another call: b() in "$a->b()" is simple, c() in
// "$a->b()->c()" is not.
bool ChainedMethodCallsWrapAlways::IsSimpleMethodCall(const FunctionCall& call) {
    return NodeCast<FunctionCall>(call.IsMemberOf()) == nullptr;
}

namespace {

// No token is ever handed over with this code.
constexpr Tokens NoDelimiter = static_cast<Tokens>(-1);

// The two flags switch the breaks at the ends of a list. The break after Inner has no flag and
// depends on ShouldWrap alone.
struct Delimiters {
    Tokens Left, Right, Inner;
    bool AfterLeft, BeforeRight;
};

// Answers the delimiter questions from stored values, so a derived rule adds only the questions
// about the tree. The context is borrowed and must outlive the rule.
class RuleBase : public IWrapRule {
public:
    RuleBase(visitor::TreeContext* context, Delimiters delimiters) : context_(context), delimiters_(delimiters) {}
    Tokens LeftDelimiter() const override { return delimiters_.Left; }
    Tokens RightDelimiter() const override { return delimiters_.Right; }
    Tokens InnerDelimiter() const override { return delimiters_.Inner; }
    bool NewLineAfterLeftDelimiter() const override { return delimiters_.AfterLeft; }
    bool NewLineBeforeRightDelimiter() const override { return delimiters_.BeforeRight; }

protected:
    bool Multiline(Span span) const { return TreeContextExtensions::IsMultiline(*context_, span); }
    visitor::TreeContext& Context() const { return *context_; }

private:
    visitor::TreeContext* context_;
    Delimiters delimiters_;
};

/// A rule for the list that is the scope element itself.
template <class T>
class ElementsWrapOnEveryItemRule : public RuleBase {
public:
    using RuleBase::RuleBase;
    LangElement* IsIn(const WrapScope& scope) override { return NodeCast<T>(scope.Element) ? scope.Element : nullptr; }
    bool ShouldWrap(LangElement* element, Tokens token, Span span) override {
        if (T* typed = NodeCast<T>(element))
            return ShouldWrapElement(*typed, token, span);
        return element && Multiline(element->Span());
    }

protected:
    // The default keeps the choice made in the source: a list on one line stays there, and one
    // that already spans several lines gets its break at each delimiter.
    virtual bool ShouldWrapElement(T& element, Tokens, Span) { return Multiline(element.Span()); }
};

/// A list's answer, kept for the run unless the plain form is asked for.
class ListAnswers {
public:
    // A list is asked about at each of its delimiters, so a call with 100 arguments would
    // otherwise work out the same answer some hundred times. The key is the node's address, so the
    // nodes must stay alive and unchanged while the answers are in use.
    template <class Compute>
    bool Get(const LangElement* element, Compute&& compute) {
        if (ElementsWrapComposer::PlainForm())
            return compute();
        auto found = answers_.find(element);
        if (found != answers_.end())
            return found->second;
        bool answer = compute();
        answers_.emplace(element, answer);
        return answer;
    }

private:
    std::unordered_map<const LangElement*, bool> answers_;
};

/// A trailing "," is kept in the tree as an empty last entry.
template <class List, class IsEmpty>
std::size_t CountWithoutTrailingEmpty(const List& list, IsEmpty&& isEmpty) {
    // "[1, 2, ]" has three entries, the last one empty, and counts as 2. The loop stops at the
    // last real entry, so a gap further to the front is still counted.
    std::size_t count = list.size();
    while (count > 0 && isEmpty(list[count - 1]))
        --count;
    return count;
}

// A rule has just one pair of delimiters, so brackets and "array(...)" need a rule each; Short
// selects the syntax and Always the way the answer is found.
template <bool Short, bool Always>
class ArrayRule final : public ElementsWrapOnEveryItemRule<ArrayEx> {
public:
    using ElementsWrapOnEveryItemRule::ElementsWrapOnEveryItemRule;
    // Without the syntax check, both rules would claim the same array, and the one for
    // "array(...)" would react to parentheses and commas belonging to a bracket array.
    LangElement* IsIn(const WrapScope& scope) override {
        auto* array = NodeCast<ArrayEx>(scope.Element);
        return array && array->IsShortSyntax() == Short ? array : nullptr;
    }

protected:
    // Always goes by the number of items and ignores the layout: "[1, ]" counts 1 and is not
    // broken by this rule, while "[1, 2]" is broken even if written on one line. The other form
    // looks at the layout only.
    bool ShouldWrapElement(ArrayEx& array, Tokens, Span) override {
        if constexpr (Always)
            return CountWithoutTrailingEmpty(array.Items(), [](const ArrayItem& item) { return item.IsEmpty(); }) >= 2;
        else
            return Multiline(array.Span());
    }
};

using ArrayInitializersWrapOnEveryItem = ArrayRule<false, false>;
using BracketsArrayInitializersWrapOnEveryItem = ArrayRule<true, false>;
using ArrayInitializersWrapAlways = ArrayRule<false, true>;
using BracketsArrayInitializersWrapAlways = ArrayRule<true, true>;

/// Calls and `new` (their argument lists) and `unset`, `isset`, `empty`
/// (their variables between the parentheses of their source tokens).
template <class T, bool Always>
class CallLikeRule final : public ElementsWrapOnEveryItemRule<T> {
public:
    // The token buffer serves unset, isset and empty, whose parentheses are looked up in the
    // tokens; calls and "new" take the span from their signature.
    CallLikeRule(visitor::TreeContext* context, Delimiters delimiters, codesense::parser::TokensBuffer* tokens)
        : ElementsWrapOnEveryItemRule<T>(context, delimiters), tokens_(tokens) {}

protected:
    // With Always, "f(1, 2)" is broken in any case and "f(1)" only if its parentheses already span
    // several lines. Without it, the shared test for argument lists decides from the signature and
    // the spans of the arguments.
    bool ShouldWrapElement(T& element, Tokens, Span) override {
        if constexpr (std::is_same_v<T, FunctionCall> || std::is_same_v<T, NewEx>) {
            const CallSignature& signature = element.CallSignature();
            auto parameters = signature.Parameters();
            // A placeholder has no expression either, but it is a real argument, so it must not be
            // cut off together with the empty entry left by a trailing comma.
            std::size_t count = CountWithoutTrailingEmpty(
                parameters, [](const ActualParam& p) { return !p.Expression() && !p.IsPlaceholder(); });
            if constexpr (Always)
                return count >= 2 || (count == 1 && this->Multiline(signature.Span()));
            else
                return answers_.Get(&element, [&] {
                    // Only the first count parameters are passed, which keeps the empty entry of a
                    // trailing comma out of the test.
                    return CallParametersWrapOnEveryItem::ShouldWrapArgumentsList(
                        this->Context(), signature.Span(), parameters.first(count),
                        [](const ActualParam& p) { return p.Span(); });
                });
        } else {
            // The variables of the node itself: a copy per question would make
            // a long list quadratic.
            Expression* single = nullptr;
            NodeArray<Expression> variables;
            if constexpr (std::is_same_v<T, EmptyEx>) {
                // EmptyEx has one expression and no list, so a view of one element is laid over
                // the local pointer. The pointer is declared outside this block because the view
                // is still read in the lambda below.
                single = element.Expression();
                variables = NodeArray<Expression>(&single, single ? 1 : 0);
            } else {
                variables = element.VarList();
            }
            if (variables.empty())
                return false;
            if constexpr (Always)
                if (variables.size() >= 2)
                    return true;
            // With Always, only a single variable gets this far: two or more have returned true
            // without a scan of the tokens.
            return answers_.Get(&element, [&] {
                Span signature = BaseCallLikeWrapOnEveryItem::FindCallSignatureSpan(&element, tokens_);
                if constexpr (Always)
                    return this->Multiline(signature);
                else
                    return CallParametersWrapOnEveryItem::ShouldWrapArgumentsList(
                        this->Context(), signature, variables,
                        [](const Expression* e) { return e ? e->Span() : Span::Invalid(); });
            });
        }
    }

private:
    codesense::parser::TokensBuffer* tokens_;
    ListAnswers answers_;
};

using CallParametersWrapOnEveryItemRule = CallLikeRule<FunctionCall, false>;
using CallParametersWrapAlways = CallLikeRule<FunctionCall, true>;
using ConstructorParametersWrapOnEveryItem = CallLikeRule<NewEx, false>;
using ConstructorParametersWrapAlways = CallLikeRule<NewEx, true>;
using UnsetWrapOnEveryItem = CallLikeRule<UnsetStmt, false>;
using UnsetWrapAlways = CallLikeRule<UnsetStmt, true>;
using IssetWrapOnEveryItem = CallLikeRule<IssetEx, false>;
using IssetWrapAlways = CallLikeRule<IssetEx, true>;
using EmptyWrapOnEveryItem = CallLikeRule<EmptyEx, false>;
using EmptyWrapAlways = CallLikeRule<EmptyEx, true>;

/// The parameters of a function or method, seen from its header or from a
/// parameter.
template <class T, bool Always>
class DeclParametersRule final : public RuleBase {
public:
    using RuleBase::RuleBase;
    // At the parentheses the scope is the header, which names its declaration; within a parameter
    // it is the FormalParam, whose container is the declaration. Both ways lead to the same node,
    // so the delimiters of one list get the same answer.
    LangElement* IsIn(const WrapScope& scope) override {
        if ((scope.Kind == DummyKind::FunctionDeclHeader || scope.Kind == DummyKind::MethodDeclHeader) &&
            NodeCast<T>(scope.Decl))
            return scope.Decl;
        if (NodeCast<FormalParam>(scope.Element) && NodeCast<T>(scope.Element->ContainingElement()))
            return scope.Element->ContainingElement();
        return nullptr;
    }
    // Always does not count the parameters, unlike the rules for arrays and calls. Otherwise the
    // heading alone is measured, so a body of many lines does not break a header written on one.
    bool ShouldWrap(LangElement* element, Tokens, Span) override {
        T* declaration = NodeCast<T>(element);
        if (!declaration)
            return false;
        return Always || Multiline(declaration->HeadingSpan());
    }
};

using FuncDeclParametersWrapOnEveryItem = DeclParametersRule<FunctionDecl, false>;
using FuncDeclParametersWrapAlways = DeclParametersRule<FunctionDecl, true>;
using MethodDeclParametersWrapOnEveryItem = DeclParametersRule<MethodDecl, false>;
using MethodDeclParametersWrapAlways = DeclParametersRule<MethodDecl, true>;

template <bool Always>
class ForRule final : public ElementsWrapOnEveryItemRule<ForStmt> {
public:
    using ElementsWrapOnEveryItemRule::ElementsWrapOnEveryItemRule;

protected:
    // Measures the header, not the statement: a loop whose body spans several lines would
    // otherwise have its one-line header broken up.
    bool ShouldWrapElement(ForStmt& statement, Tokens, Span) override {
        return Always || Multiline(statement.HeaderSpan());
    }
};

using ForWrapOnEveryItem = ForRule<false>;
using ForWrapAlways = ForRule<true>;

/// Follows the stretch from `implements` to the end of the type's header.
template <bool Always>
class ImplementsRule final : public RuleBase {
public:
    using RuleBase::RuleBase;
    // An anonymous class may have no enclosing TypeDecl, so the "new" expression is the fallback.
    // Which node comes back does not matter, since ShouldWrap ignores it; null alone would silence
    // the rule.
    LangElement* IsIn(const WrapScope&) override {
        if (TypeDecl* type = TreeContextExtensions::Get<TypeDecl>(Context()))
            return type;
        return TreeContextExtensions::Get<NewEx>(Context());
    }
    // ConsumeToken calls this on the rules before it asks them anything, so the state already fits
    // the current token: on from "implements", off at the first token outside the type's header.
    void Observe(Tokens token, Span span) override {
        Span header;
        if (token == Tokens::T_IMPLEMENTS) {
            tracking_ = true;
            implements_ = span;
        } else if (tracking_ &&
                   !TreeContextExtensions::IsInDeclHeader<visitor::DummyTypeDeclHeader>(Context(), header)) {
            tracking_ = false;
        }
    }
    // Both the state and the present position must agree. Tracking alone would not do for the last
    // token of a header, and the header alone would also cover what stands before "implements".
    bool ShouldWrap(LangElement*, Tokens, Span) override {
        Span header;
        if (!tracking_ || !TreeContextExtensions::IsInDeclHeader<visitor::DummyTypeDeclHeader>(Context(), header))
            return false;
        // Always breaks only this list: every other "," of the type stays.
        if constexpr (Always)
            return true;
        else
            return implements_.IsValid() && header.IsValid() &&
                   Multiline(SpanUtils::FromBounds(implements_.Start(), SpanUtils::End(header)));
    }

private:
    bool tracking_ = false;
    Span implements_ = Span::Invalid();
};

using ImplementsWrapOnEveryItem = ImplementsRule<false>;
using ImplementsWrapAlways = ImplementsRule<true>;

// Works without a left delimiter. The ")" of a call acts as the inner one, so the break falls
// between it and the "->" of the next call, and the ";" is the right one, used only when the
// semicolon is to stand on its own line.
class ChainedMethodCallsRule final : public RuleBase {
public:
    ChainedMethodCallsRule(visitor::TreeContext* context, bool semicolonOnNewLine)
        : RuleBase(context, {NoDelimiter, Tokens::T_SEMI, Tokens::T_RPAREN, false, semicolonOnNewLine}),
          semicolonOnNewLine_(semicolonOnNewLine) {}
    // A plain "f()" is a member of nothing and gives null, so its ")" starts no line.
    LangElement* IsIn(const WrapScope& scope) override {
        auto* call = NodeCast<FunctionCall>(scope.Element);
        return call && call->IsMemberOf() ? call : nullptr;
    }
    // In "$a->b()->c();" the ")" of b() answers true and "->c()" moves to a new line. The ")" of
    // c() ends the chain and answers false, except for a ";" that is to have its own line.
    bool ShouldWrap(LangElement* element, Tokens token, Span) override {
        auto* call = NodeCast<FunctionCall>(element);
        if (!call)
            return false;
        if (!ChainedMethodCallsWrapAlways::IsLastMethodCall(*call))
            return true;
        // "$a->b();" on one line keeps its semicolon. It moves when the call spans several lines,
        // or when it is made on another call's result, because then this rule breaks the chain
        // even if the source had it on one line.
        if (semicolonOnNewLine_ && token == Tokens::T_SEMI)
            return Multiline(call->Span()) || !ChainedMethodCallsWrapAlways::IsSimpleMethodCall(*call);
        return false;
    }

private:
    bool semicolonOnNewLine_;
};

template <bool Always>
class GroupUseRule final : public RuleBase {
public:
    using RuleBase::RuleBase;
    // The scope argument is not used, so a question about the previous token is also answered from
    // the present position in the tree.
    LangElement* IsIn(const WrapScope&) override { return TreeContextExtensions::Get<UseStatement>(Context()); }
    // The first entry decides: in "use A, B;" it is no GroupUse and the commas stay as they are,
    // while in "use A\{B, C};" it is the group whose braces and commas are meant.
    bool ShouldWrap(LangElement* element, Tokens, Span) override {
        auto* statement = NodeCast<UseStatement>(element);
        if (!statement || statement->Uses().empty())
            return false;
        auto* group = dynamic_cast<GroupUse*>(statement->Uses()[0]);
        return group && (Always || Multiline(group->Span()));
    }
};

using GroupUseWrapOnEveryItem = GroupUseRule<false>;
using GroupUseWrapAlways = GroupUseRule<true>;

class WhileHeaderNewLines final : public ElementsWrapOnEveryItemRule<WhileStmt> {
public:
    using ElementsWrapOnEveryItemRule::ElementsWrapOnEveryItemRule;

protected:
    // Only the condition is measured, so a loop body of several lines leaves a one-line header
    // alone.
    bool ShouldWrapElement(WhileStmt& statement, Tokens, Span) override { return Multiline(statement.ConditionSpan()); }
};

class SwitchWrapOnEveryItem final : public ElementsWrapOnEveryItemRule<SwitchStmt> {
public:
    using ElementsWrapOnEveryItemRule::ElementsWrapOnEveryItemRule;

protected:
    // Only the value in the parentheses is measured; the whole statement would nearly always be
    // multi-line because of its cases.
    bool ShouldWrapElement(SwitchStmt& statement, Tokens, Span) override { return Multiline(statement.ValueSpan()); }
};

/// The header tokens of an if are handed over inside its branch.
class IfHeaderWrapOnEveryItem final : public RuleBase {
public:
    using RuleBase::RuleBase;
    // In a branch the scope entry is the conditional and not the if, so the enclosing statement is
    // looked up. The cast gives null if that statement is of another type, and the rule then stays
    // out.
    LangElement* IsIn(const WrapScope& scope) override {
        if (NodeCast<IfStmt>(scope.Element))
            return scope.Element;
        if (scope.Kind == DummyKind::Conditional)
            return NodeCast<IfStmt>(TreeContextExtensions::Get<Statement>(Context()));
        return nullptr;
    }
    // The token's span selects the header, not the element, since one if statement can have
    // several conditions. A multi-line elseif header can thus be broken while the if header above
    // it stays on one line.
    bool ShouldWrap(LangElement*, Tokens, Span span) override {
        Span header;
        return TreeContextExtensions::IsInConditionHeader(Context(), span, header) && Multiline(header);
    }
};

template <class Rule, class... Args>
void Add(std::vector<std::unique_ptr<IWrapRule>>& rules, Args&&... args) {
    rules.push_back(std::make_unique<Rule>(std::forward<Args>(args)...));
}

} // namespace

ElementsWrapComposer::ElementsWrapComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                           IWhiteSpaceService* whiteSpace,
                                           std::vector<std::unique_ptr<IWrapRule>> rules)
    : WrapperComposer(context, inner, whiteSpace), rules_(std::move(rules)) {}

// Reads the settings once, so later changes to them do not reach the composer made here. A Wrap
// value other than the ones tested adds no rule for that kind of list. The while, if and switch
// rules are added in any case; with both flags off they still react to a comma that belongs
// directly to the header.
std::unique_ptr<ElementsWrapComposer> ElementsWrapComposer::Create(IFormattingComposer* inner,
                                                                   visitor::TreeContext* context,
                                                                   settings::IFormatSettings* settings,
                                                                   IWhiteSpaceService* whiteSpace,
                                                                   codesense::parser::TokensBuffer* tokens) {
    auto read = [&](const auto& definition) {
        return FormatSettingExtensions2::GetSettingValue(*settings, definition);
    };
    std::vector<std::unique_ptr<IWrapRule>> rules;

    Wrap arrays = read(KnownSettings::ArrayInitializersWrap);
    bool firstElement = read(KnownSettings::ArrayInitializersNewLineBeforeFirstElement);
    bool lastElement = read(KnownSettings::ArrayInitializersNewLineAfterLastElement);
    Delimiters longArray{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA, firstElement, lastElement};
    Delimiters shortArray{Tokens::T_LBRACKET, Tokens::T_RBRACKET, Tokens::T_COMMA, firstElement, lastElement};
    if (arrays == Wrap::OnEveryItem) {
        Add<BracketsArrayInitializersWrapOnEveryItem>(rules, context, shortArray);
        Add<ArrayInitializersWrapOnEveryItem>(rules, context, longArray);
    } else if (arrays == Wrap::Always) {
        Add<BracketsArrayInitializersWrapAlways>(rules, context, shortArray);
        Add<ArrayInitializersWrapAlways>(rules, context, longArray);
    }

    Wrap calls = read(KnownSettings::CallParametersWrap);
    // One set of delimiters and flags serves calls, "new", unset, isset and empty, so these five
    // cannot be set apart from each other.
    Delimiters arguments{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA,
                         read(KnownSettings::CallParametersNewLineAfterLeftParen),
                         read(KnownSettings::CallParametersNewLineBeforeRightParen)};
    if (calls == Wrap::OnEveryItem) {
        Add<CallParametersWrapOnEveryItemRule>(rules, context, arguments, tokens);
        Add<ConstructorParametersWrapOnEveryItem>(rules, context, arguments, tokens);
        Add<UnsetWrapOnEveryItem>(rules, context, arguments, tokens);
        Add<IssetWrapOnEveryItem>(rules, context, arguments, tokens);
        Add<EmptyWrapOnEveryItem>(rules, context, arguments, tokens);
    } else if (calls == Wrap::Always) {
        Add<CallParametersWrapAlways>(rules, context, arguments, tokens);
        Add<ConstructorParametersWrapAlways>(rules, context, arguments, tokens);
        Add<UnsetWrapAlways>(rules, context, arguments, tokens);
        Add<IssetWrapAlways>(rules, context, arguments, tokens);
        Add<EmptyWrapAlways>(rules, context, arguments, tokens);
    }

    Wrap declarations = read(KnownSettings::DeclParametersWrap);
    Delimiters parameters{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA,
                          read(KnownSettings::DeclParametersNewLineAfterLeftParen),
                          read(KnownSettings::DeclParametersNewLineBeforeRightParen)};
    if (declarations == Wrap::OnEveryItem) {
        Add<FuncDeclParametersWrapOnEveryItem>(rules, context, parameters);
        Add<MethodDeclParametersWrapOnEveryItem>(rules, context, parameters);
    } else if (declarations == Wrap::Always) {
        Add<FuncDeclParametersWrapAlways>(rules, context, parameters);
        Add<MethodDeclParametersWrapAlways>(rules, context, parameters);
    }

    Wrap loops = read(KnownSettings::ForStatementWrap);
    // The inner delimiter is ";", so the header is split into its three parts, and the comma in
    // "$i = 0, $j = 1" starts no line through this rule.
    Delimiters forHeader{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_SEMI,
                         read(KnownSettings::ForStatementNewLineAfterLeftParen),
                         read(KnownSettings::ForStatementNewLineBeforeRightParen)};
    if (loops == Wrap::OnEveryItem)
        Add<ForWrapOnEveryItem>(rules, context, forHeader);
    else if (loops == Wrap::Always)
        Add<ForWrapAlways>(rules, context, forHeader);

    Wrap implements = read(KnownSettings::ImplementsListWrap);
    // The list has no opening bracket, so the keyword takes the place of the left delimiter. With
    // the last flag false, the right delimiter given here starts no line.
    Delimiters implementsList{Tokens::T_IMPLEMENTS, Tokens::T_RBRACE, Tokens::T_COMMA,
                              read(KnownSettings::NewLineAfterImplements), false};
    if (implements == Wrap::OnEveryItem)
        Add<ImplementsWrapOnEveryItem>(rules, context, implementsList);
    else if (implements == Wrap::Always)
        Add<ImplementsWrapAlways>(rules, context, implementsList);

    // OnEveryItem has no rule for chains: it acts as Off.
    if (read(KnownSettings::ChainedMethodCallsWrap) == Wrap::Always)
        Add<ChainedMethodCallsRule>(rules, context, read(KnownSettings::ChainedMethodCallsSemicolonOnNewLine));

    Wrap groupUse = read(KnownSettings::GroupUseWrap);
    // The break before the closing brace is fixed and not read from a setting; it still depends on
    // ShouldWrap.
    Delimiters group{Tokens::T_LBRACE, Tokens::T_RBRACE, Tokens::T_COMMA,
                     read(KnownSettings::GroupUseNewLineBeforeFirstDeclaration), true};
    if (groupUse == Wrap::OnEveryItem)
        Add<GroupUseWrapOnEveryItem>(rules, context, group);
    else if (groupUse == Wrap::Always)
        Add<GroupUseWrapAlways>(rules, context, group);

    Add<WhileHeaderNewLines>(rules, context,
                             Delimiters{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA,
                                        read(KnownSettings::WhileStatementNewLineAfterLeftParen),
                                        read(KnownSettings::WhileStatementNewLineBeforeRightParen)});
    Add<IfHeaderWrapOnEveryItem>(rules, context,
                                 Delimiters{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA,
                                            read(KnownSettings::IfStatementNewLineAfterLeftParen),
                                            read(KnownSettings::IfStatementNewLineBeforeRightParen)});
    Add<SwitchWrapOnEveryItem>(rules, context,
                               Delimiters{Tokens::T_LPAREN, Tokens::T_RPAREN, Tokens::T_COMMA,
                                          read(KnownSettings::SwitchStatementNewLineAfterLeftParen),
                                          read(KnownSettings::SwitchStatementNewLineBeforeRightParen)});
    return std::make_unique<ElementsWrapComposer>(context, inner, whiteSpace, std::move(rules));
}

// For "[1, 2]" with both array flags on and the array to be wrapped, the token after "[" brings
// the first break, the one after "," the second, and "]" itself the third. Breaks after a
// delimiter are thus decided one token late, and the new token is passed on last.
void ElementsWrapComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    const auto& stack = Context()->Scope();
    WrapScope current = stack.Count() > 0 ? WrapScope::Of(stack[0]) : WrapScope{};
    Tokens previous = LastToken();
    for (auto& rule : rules_)
        rule->Observe(token, span);
    // The cheap token tests come first; the list questions only when they pass.
    for (auto& rule : rules_) {
        // The right delimiter is the token at hand, so the current scope and span apply.
        if (token == rule->RightDelimiter() && rule->NewLineBeforeRightDelimiter())
            if (LangElement* x = rule->IsIn(current); x && rule->ShouldWrap(x, token, span))
                ConsumeNewLine(text);
        // The scope and span are those of the delimiter. By now the scope may be that of the first
        // item, a nested array for example, and the outer list would not be found.
        if (previous == rule->LeftDelimiter() && rule->NewLineAfterLeftDelimiter())
            if (LangElement* y = rule->IsIn(previousScope_); y && rule->ShouldWrap(y, previous, previousSpan_))
                ConsumeNewLine(text);
        // The scope is that of the delimiter, but the token and span are the current ones; the
        // rule for call chains needs them to see that a ";" follows the ")".
        if (previous == rule->InnerDelimiter())
            if (LangElement* z = rule->IsIn(previousScope_); z && rule->ShouldWrap(z, token, span))
                ConsumeNewLine(text);
    }
    // Saved after the rules have been asked and before the token leaves; saving earlier would make
    // the questions about the previous token look at this one.
    previousSpan_ = span;
    previousScope_ = current;
    PrintNewLine(token, text);
    WrapperComposer::ConsumeToken(token, text, span);
}

// Asks for nothing where the output is already at a line start or its last token ends the line,
// nor where the text brings its own line break. Several rules may agree on the same spot; the flag
// is set again and still yields one break.
void ElementsWrapComposer::ConsumeNewLine(std::u16string_view text) {
    if (AtLineStart() || helpers::TokenExtensions::IsEndLine(LastToken(), LastText()))
        return;
    if (text.find(u'\n') == std::u16string_view::npos)
        pendingBreak_ = true;
}

// A break asked for at a blank or comment stays pending over several calls, until a later token
// takes it or a line break in the text makes it needless.
void ElementsWrapComposer::PrintNewLine(Tokens token, std::u16string_view text) {
    if (!pendingBreak_)
        return;
    // A break the source already has satisfies the pending one.
    if (text.find(u'\n') != std::u16string_view::npos) {
        pendingBreak_ = false;
        return;
    }
    // Waiting past these tokens keeps a comment written after a comma on the line of the item it
    // follows; the break then comes before the next item.
    if (token == Tokens::T_WHITESPACE || token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT)
        return;
    WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1), Span::Invalid());
    pendingBreak_ = false;
}

} // namespace quorvale::php::formatter
