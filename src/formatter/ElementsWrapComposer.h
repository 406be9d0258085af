// Breaks lists onto separate lines: arguments, array items, parameters, the
// parts of a for header, implements lists, group uses, method chains and the
// headers of while, if and switch. Only the break is decided here; the new
// line's indentation is left to the indentation composers further in.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::syntax::ast {
class FunctionCall;
}

namespace quorvale::php::formatter {

/// A scope element as a rule sees it. Dummies do not outlive their part, so
/// the declaration of a header is taken while the dummy is alive.
struct WrapScope {
    syntax::ast::LangElement* Element = nullptr;
    visitor::DummyKind Kind = visitor::DummyKind::None;
    syntax::ast::LangElement* Decl = nullptr;

    static WrapScope Of(const visitor::ScopeEntry& entry);
};

/// One kind of list: which element it is, its delimiters and when it breaks.
class IWrapRule {
public:
    virtual ~IWrapRule() = default;
    /// The list element the rule applies to for a scope element, or null.
    virtual syntax::ast::LangElement* IsIn(const WrapScope& scope) = 0;
    virtual bool ShouldWrap(syntax::ast::LangElement* element, syntax::Tokens token, syntax::Span span) = 0;
    virtual syntax::Tokens LeftDelimiter() const = 0;
    virtual syntax::Tokens RightDelimiter() const = 0;
    virtual syntax::Tokens InnerDelimiter() const = 0;
    virtual bool NewLineAfterLeftDelimiter() const = 0;
    virtual bool NewLineBeforeRightDelimiter() const = 0;
    /// Sees every token once, before any question is asked about it; a rule
    /// that follows a stretch of tokens keeps its state here.
    virtual void Observe(syntax::Tokens, syntax::Span) {}
};

class CallParametersWrapOnEveryItem {
public:
    CallParametersWrapOnEveryItem() = delete;
    /// A multi-line list breaks on every item only when some item, or the
    /// closing parenthesis, does not start on the line where the previous
    /// part ended.
    template <class Items, class SpanOf>
    static bool ShouldWrapArgumentsList(const visitor::TreeContext& context, syntax::Span list, const Items& items,
                                        SpanOf&& spanOf) {
        using visitor::TreeContextExtensions;
        if (!list.IsValid() || !TreeContextExtensions::IsMultiline(context, list))
            return false;
        int32_t line = TreeContextExtensions::GetLineFromPosition(context, list.Start());
        for (const auto& item : items) {
            syntax::Span span = spanOf(item);
            if (!span.IsValid())
                continue;
            if (TreeContextExtensions::GetLineFromPosition(context, span.Start()) != line)
                return true;
            line = TreeContextExtensions::GetLineFromPosition(context, int64_t(span.Start()) + span.Length());
        }
        return TreeContextExtensions::GetLineFromPosition(context, int64_t(list.Start()) + list.Length()) != line;
    }
};

class BaseCallLikeWrapOnEveryItem {
public:
    BaseCallLikeWrapOnEveryItem() = delete;
    /// From the first "(" to the last ")" among the element's source tokens;
    /// invalid when either is missing.
    static syntax::Span FindCallSignatureSpan(const syntax::ast::LangElement* element,
                                              codesense::parser::TokensBuffer* tokens);
};

class ChainedMethodCallsWrapAlways {
public:
    ChainedMethodCallsWrapAlways() = delete;
    /// The call is not the object of a further member access.
    static bool IsLastMethodCall(const syntax::ast::FunctionCall& call);
    /// The call's object is not itself a call.
    static bool IsSimpleMethodCall(const syntax::ast::FunctionCall& call);
};

class ElementsWrapComposer final : public WrapperComposer {
public:
    ElementsWrapComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                         std::vector<std::unique_ptr<IWrapRule>> rules);

    /// The rules the settings ask for; the composer exists even without any.
    static std::unique_ptr<ElementsWrapComposer> Create(IFormattingComposer* inner, visitor::TreeContext* context,
                                                        settings::IFormatSettings* settings,
                                                        IWhiteSpaceService* whiteSpace,
                                                        codesense::parser::TokensBuffer* tokens);

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;
    std::size_t RuleCount() const noexcept { return rules_.size(); }

    /// Tests only: recompute every answer about a list instead of keeping it
    /// for the run, so the two forms can be compared.
    static void SetPlainForm(bool plain) noexcept { plainForm_.store(plain, std::memory_order_relaxed); }
    static bool PlainForm() noexcept { return plainForm_.load(std::memory_order_relaxed); }

private:
    void ConsumeNewLine(std::u16string_view text);
    void PrintNewLine(syntax::Tokens token, std::u16string_view text);

    std::vector<std::unique_ptr<IWrapRule>> rules_;
    WrapScope previousScope_;
    syntax::Span previousSpan_ = syntax::Span::Invalid();
    bool pendingBreak_ = false;
    static inline std::atomic<bool> plainForm_{false};
};

} // namespace quorvale::php::formatter
