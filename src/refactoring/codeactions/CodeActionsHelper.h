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
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::php::syntax::ast {
class IfStmt;
class SwitchStmt;
} // namespace quorvale::php::syntax::ast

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

    // Re-indenting and simple switches, shared with the statement rewrites.

    /// One arm of a simple `switch`: its case value (null for `default`), and
    /// either the returned expression or the assignment followed by `break`.
    struct SwitchItem {
        const syntax::ast::Expression* CaseValue = nullptr;
        const syntax::ast::Expression* ReturnValue = nullptr;
        const syntax::ast::AssignEx* Assignment = nullptr;
    };

    /// Re-indents a block: blank lines before the first written line are
    /// dropped, later ones become empty; every other line gets `indent` and
    /// what its leading blanks exceed the least of the lines after the first.
    /// With `tokens`, `text` is the document's text from `textStart`: a line
    /// that starts inside a string, heredoc or nowdoc keeps its text, since
    /// its leading blanks are part of the value.
    static std::u16string AdjustIndent(std::u16string_view text, std::u16string_view indent,
                                       codesense::parser::TokensBuffer* tokens = nullptr, int32_t textStart = 0);
    /// The text from the start of the position's line to the position, each
    /// character that is not a blank written as a space.
    static std::u16string IndentStringAt(codesense::parser::TokensBuffer* tokens, int32_t position);
    static std::u16string IndentStringAt(std::u16string_view text, int32_t position);

    /// Every arm is a lone `return`, or one assignment by value and a
    /// `break` that leaves only the switch; fills `items` in order.
    static bool IsSimpleSwitch(const syntax::ast::SwitchStmt& switchStmt, std::vector<SwitchItem>& items);
    static bool AllIsReturn(const std::vector<SwitchItem>* items) noexcept;
    /// Every arm assigns, all to semantically equal targets; `variable` is the first.
    static bool AllIsAssignmentToSameVariable(const std::vector<SwitchItem>* items,
                                              const syntax::ast::Expression*& variable);
    /// The chain has an `elseif` or `else`, and every condition is a `==` whose
    /// left operand is semantically equal to the first one, the `subject`.
    static bool CanBeConvertedToSwitch(const syntax::ast::IfStmt& ifStmt, const syntax::ast::Expression*& subject);
    /// `a == b`: the compared expression and the value; false for anything else.
    static bool IsEqualityComparison(const syntax::ast::Expression* condition, const syntax::ast::Expression*& compared,
                                     const syntax::ast::Expression*& value) noexcept;
};

} // namespace quorvale::php::refactoring::codeactions
