// The tests and text helpers the code action providers share.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expressions.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::refactoring::codeactions {

/// The document's text as one view: the token buffer's snapshot when there
/// is a buffer, else the text the element's tree was parsed from.
class DocumentText {
public:
    DocumentText(codesense::parser::TokensBuffer* tokens, const syntax::ast::LangElement* element);
    std::u16string_view Text() const noexcept { return text_; }
    /// The characters of `span`, clipped to the text; empty for an invalid span.
    std::u16string_view Of(syntax::Span span) const noexcept;
    std::u16string_view Of(const syntax::ast::LangElement* element) const;

private:
    std::u16string storage_;
    std::shared_ptr<const std::u16string> held_;
    std::u16string_view text_;
};

class CodeActionsHelper {
public:
    CodeActionsHelper() = delete;

    /// Whether the call hands the closure's parameters on unchanged: not `f(...)`,
    /// as many arguments as parameters, each the plain variable of its parameter.
    static bool IsForwardCall(std::span<syntax::ast::FormalParam* const> parameters,
                              const syntax::ast::CallSignature& call);
    static bool CanConvertArrayMergeToSpreadOperator(const nodes::project::IProject* project,
                                                     const syntax::ast::CallSignature& call);
    /// The last item with a key or a value; null when none.
    static const syntax::ast::ArrayItem* LastItem(const syntax::ast::ArrayEx* array) noexcept;

    /// The language level allows PHP major.minor: no project, an unknown
    /// answer, or a yes; only a known lower level says no.
    static bool LanguageAllows(const nodes::project::IProject* project, int32_t major, int32_t minor);

    /// Holds no call, `new`, `clone`, assignment, increment or decrement,
    /// `yield`, `include`/`require`, `eval`, `exit`, `print`, `throw` or shell
    /// command, so evaluating it once or twice is the same.
    static bool IsSideEffectFree(const syntax::ast::LangElement* expression);

    /// A keyword, a magic constant, or `self`/`parent`/`from`/`mixed`, in any
    /// ASCII letter case: no constant or class can be written under such a name.
    static bool IsReservedWord(std::u16string_view name);

    /// The element's span extended to the left over the objects, arrays and
    /// classes it is accessed through.
    static syntax::Span FullSpan(const syntax::ast::LangElement* element);

    /// The binding level of the operator at the top of an expression as the
    /// grammar declares it (higher binds tighter); atoms bind tightest.
    static int32_t LevelOf(const syntax::ast::Expression* expression);
    /// The level and associativity of a token's operator.
    static int32_t LevelOf(syntax::Tokens token);
    /// Whether an expression whose top operator has `level` needs parentheses
    /// when written where `element` now stands in its parent.
    static bool NeedsParentheses(int32_t level, const syntax::ast::LangElement* element);
    /// Whether an expression with `level` needs parentheses as the left
    /// (`left`) or right operand of a binary operator `op`.
    static bool NeedsParenthesesAsOperand(int32_t level, syntax::Tokens op, bool left);
    /// `text`, parenthesised when `needed`.
    static std::u16string Parenthesize(std::u16string_view text, bool needed);
    /// The operand text of `operand` as it must be written beside `op`.
    static std::u16string Operand(const DocumentText& text, const syntax::ast::Expression* operand, syntax::Tokens op,
                                  bool left);

    /// Level of an atom: names, literals, calls, member and item accesses.
    static constexpr int32_t AtomLevel = 1000;
};

} // namespace quorvale::php::refactoring::codeactions
