// Facts about PHP syntax the refactorings share: the alternative syntax and
// the loop keywords.
#pragma once

#include "syntax/Tokens.h"
#include "text/Span.h"

#include <string_view>

namespace quorvale::php::syntax::ast {
class Statement;
class SwitchStmt;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring {

class RefactoringFacts {
public:
    RefactoringFacts() = delete;

    /// Whether `statement` is a block closed by `closingToken` (a plain
    /// braced block by "}", an alternative-syntax block by its `end…`
    /// keyword), with the span of that token; a switch is asked for
    /// `T_ENDSWITCH` through the overload below. The invalid span when false.
    static bool IsColonBlock(const syntax::ast::Statement* statement, syntax::Tokens closingToken, syntax::Span& span);
    /// A switch closed by `endswitch`, with the keyword's span.
    static bool IsColonBlock(const syntax::ast::SwitchStmt* statement, syntax::Span& span);

    /// "switch", "endswitch", "for", "endfor", "foreach", "endforeach",
    /// "while", "endwhile" and "do", ignoring ASCII case.
    static bool IsLoopKeyword(std::u16string_view text) noexcept;
};

} // namespace quorvale::php::refactoring
