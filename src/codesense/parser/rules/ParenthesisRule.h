// A balanced bracket group ending at the position, read as an argument list.
#pragma once

#include "codesense/parser/rules/BaseRule.h"
#include "syntax/Tokens.h"
#include "text/Span.h"

#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class Expression;
class NodeArena;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::parser::rules {

class ParenthesisRule final : public BaseRule {
public:
    /// How far left the opening bracket is searched.
    static constexpr int32_t MaxGroupTokens = 512;

    ParenthesisRule(char16_t open, char16_t close) : open_(open), close_(close) {}

    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;

    /// The expression of the argument of tokens [from, to], or null when the
    /// argument is not one of the simple shapes the grammar reads.
    static syntax::ast::Expression* TryParseParam(Parser& parser, int32_t from, int32_t to);
    /// The value of a quoted literal's text: between the quotes, with "\""
    /// unescaped in a double-quoted one; another text gives the empty string.
    static std::u16string ParseQuotedString(std::u16string_view text);
    /// The literal of a `T_LNUMBER` or `T_DNUMBER` token's text, read as the
    /// lexer reads it (an integer past the 64-bit range is a float); null for
    /// any other token.
    static syntax::ast::Expression* NumberLiteral(syntax::ast::NodeArena& arena, syntax::Span span,
                                                  syntax::Tokens token, std::u16string_view text);

    int32_t Open() const noexcept { return open_; }
    int32_t Close() const noexcept { return close_; }

private:
    int32_t open_;
    int32_t close_;
};

} // namespace quorvale::php::codesense::parser::rules
