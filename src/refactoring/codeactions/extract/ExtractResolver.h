// Whether a selection can be extracted, and into what: a function for
// statements or an expression, a constant for a literal or constant array.
// Only the tree is read; the data flow and the texts wait for `Apply`.
#pragma once

#include "refactoring/codeactions/ICodeActionWithPlaceholder.h"
#include "refactoring/codeactions/SimpleCodeAction.h"
#include "text/Span.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::php::syntax::ast {
class Expression;
class GlobalCode;
class LangElement;
class ArrayEx;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring::codeactions::extract {

/// Why a selection of code is not offered for extraction into a function.
enum class ExtractRefusal {
    None,
    /// Nothing extractable: a declaration, a clause, an empty statement, the
    /// branches of one `if`, code that would begin, end or be declared
    /// outside the PHP tags...
    NotExtractable,
    /// A `break` or `continue` that leaves the selection, a `goto` or a label.
    Jump,
    /// A `return` without a value, or a path of the selection that does not return.
    PartialReturn,
    /// Code that sees the routine's own scope or name.
    RoutineScope,
    /// `$this` where the new code would not be a method.
    ThisOutsideMethod,
    /// An expression that stands where only a variable, a literal or a
    /// constant expression may.
    Context,
};

class ExtractResolver {
public:
    ExtractResolver() = delete;

    /// At most one action: walks down from `root` along `selection` once.
    /// `project` (may be null) gives the language level and the callees.
    static bool IsExtractAvailable(syntax::ast::GlobalCode* root, syntax::Span selection,
                                   std::shared_ptr<IExtractCodeAction>& action,
                                   const nodes::project::IProject* project = nullptr,
                                   ExtractRefusal* refusal = nullptr);
    /// The second stage, for candidate elements under a container; `refusal`
    /// tells why nothing is offered.
    static bool IsExtractAvailable(syntax::ast::LangElement* container, std::vector<syntax::ast::LangElement*> elements,
                                   std::shared_ptr<IExtractCodeAction>& action,
                                   const nodes::project::IProject* project = nullptr,
                                   ExtractRefusal* refusal = nullptr);

    /// The expression a single element stands for: an expression statement's,
    /// an assignment's value, a key-less `yield`'s value, `yield from`'s
    /// operand, a `return`'s value; null otherwise.
    static syntax::ast::Expression* SuggestNarrowExpression(syntax::ast::LangElement* element);
    /// Whether a constant is the extraction: `allowed` is false for `null`,
    /// `true`, `false` and inside a constant declaration.
    static bool CanBeConstant(syntax::ast::Expression* expression, bool& allowed);
    static bool IsConstantArray(const syntax::ast::ArrayEx* array);

    /// The actions a code-action request offers for a selection: the function,
    /// or both constant variants.
    static void AddCodeActions(CodeActionList& result, const nodes::project::IProject* project,
                               syntax::ast::GlobalCode* root, syntax::Span selection);
};

} // namespace quorvale::php::refactoring::codeactions::extract
