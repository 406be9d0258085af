/*
 * Matches a bracket group that ends at the position and turns its contents into an argument list.
 * TryParse walks left counting nested brackets, cuts the group at its outer commas and hands each
 * token range to TryParseParam. That reads a single literal, constant or variable, or a name
 * followed by ::class. Any other shape gives a null expression, but the argument keeps its place
 * in the list, so later arguments do not shift.
 */
#include "codesense/parser/rules/ParenthesisRule.h"

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "codesense/parser/rules/QualifiedNameRule.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"

#include <algorithm>
#include <vector>

namespace quorvale::php::codesense::parser::rules {

using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;
namespace ast = syntax::ast;

namespace {

using text::EqualsIgnoreAsciiCase;

ast::Expression* SingleTokenExpression(Parser& parser, const TokenInfo& token) {
    ast::NodeArena& arena = parser.Arena();
    const std::u16string_view text = parser.Text(token.Span);
    switch (token.Token) {
    case Tokens::T_DNUMBER:
    case Tokens::T_LNUMBER:
        return ParenthesisRule::NumberLiteral(arena, token.Span, token.Token, text);
    // The words true, false and null arrive as plain T_STRING tokens and are told apart by their
    // text, ignoring ASCII case: TRUE becomes a bool literal, FOO a constant use.
    case Tokens::T_STRING:
        if (EqualsIgnoreAsciiCase(text, u"true") || EqualsIgnoreAsciiCase(text, u"false"))
            return arena.New<ast::BoolLiteral>(token.Span.Start(), EqualsIgnoreAsciiCase(text, u"true"));
        if (EqualsIgnoreAsciiCase(text, u"null"))
            return arena.New<ast::NullLiteral>(token.Span.Start());
        return arena.New<ast::GlobalConstUse>(
            token.Span, syntax::TranslatedQualifiedName(QualifiedNameExtension::MakeQN(text), token.Span));
    case Tokens::T_VARIABLE:
        return ast::DirectVarUse::Create(arena, token.Span, syntax::VariableName(text.substr(1)), nullptr);
    case Tokens::T_CONSTANT_ENCAPSED_STRING: {
        return ast::StringLiteral::Create(arena, token.Span, ParenthesisRule::ParseQuotedString(text));
    }
    default:
        return nullptr;
    }
}

} // namespace

ast::Expression* ParenthesisRule::NumberLiteral(ast::NodeArena& arena, Span span, Tokens token,
                                                std::u16string_view text) {
    switch (token) {
    case Tokens::T_DNUMBER: {
        const uint8_t flags = ast::Literal::DetermineNumberLiteralFlags(text);
        std::optional<double> number = syntax::Lexer::ReadDoubleNumber(text);
        if (!number) {
            // A decimal integer past the 64-bit range is also a T_DNUMBER.
            syntax::Lexer::NumberValue integer = syntax::Lexer::ReadIntegerNumber(text);
            // This branch guarantees a value for the dereference below. 9223372036854775808, one
            // more than the largest signed 64-bit integer, is such a text.
            number = integer.IsDouble ? integer.Double : static_cast<double>(integer.Long);
        }
        return arena.New<ast::DoubleLiteral>(span, *number, flags);
    }
    case Tokens::T_LNUMBER: {
        const uint8_t flags = ast::Literal::DetermineNumberLiteralFlags(text);
        syntax::Lexer::NumberValue number = syntax::Lexer::ReadIntegerNumber(text);
        if (number.IsDouble)
            return arena.New<ast::DoubleLiteral>(span, number.Double, flags);
        return arena.New<ast::LongIntLiteral>(span, number.Long, flags);
    }
    default:
        return nullptr;
    }
}

std::u16string ParenthesisRule::ParseQuotedString(std::u16string_view text) {
    // A text of one character or none is returned unchanged, so size() - 2 cannot wrap around
    // below.
    if (text.size() <= 1)
        return std::u16string(text);
    // Escapes stay as written in a single-quoted text: 'a\'b' gives a\'b.
    if (text.front() == u'\'')
        return std::u16string(text.substr(1, text.size() - 2));
    if (text.front() == u'"') {
        std::u16string out;
        std::u16string_view inner = text.substr(1, text.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            // Just the escaped double quote is decoded; a \n stays a backslash and an n. The bound
            // on i + 1 keeps a backslash at the very end from reading past the text.
            if (inner[i] == u'\\' && i + 1 < inner.size() && inner[i + 1] == u'"') {
                out.push_back(u'"');
                ++i;
            } else {
                out.push_back(inner[i]);
            }
        }
        return out;
    }
    return std::u16string();
}

ast::Expression* ParenthesisRule::TryParseParam(Parser& parser, int32_t from, int32_t to) {
    while (from <= to && parser.Token(from).Category == TokenCategory::WhiteSpace)
        ++from;
    while (to >= from && parser.Token(to).Category == TokenCategory::WhiteSpace)
        --to;
    // Nothing is left for an empty argument, such as the one after a trailing comma.
    if (from > to)
        return nullptr;
    if (from == to)
        return SingleTokenExpression(parser, parser.Token(from));
    // The shortest form, A::class, takes three tokens, hence a distance of at least 2. The "::"
    // must stand directly before the keyword, with no blank between them.
    if (to - from >= 2 && parser.Token(to).Token == Tokens::T_CLASS &&
        parser.Token(to - 1).Token == Tokens::T_DOUBLE_COLON) {
        int32_t nameEnd = to - 2;
        RuleValue name;
        QualifiedNameRule rule;
        // The name rule knows nothing of the argument's bounds. It leaves nameEnd just left of the
        // name, so nameEnd + 1 is the name's first token, and a name that begins before from is
        // refused.
        if (!rule.TryParse(parser, nameEnd, name) || nameEnd + 1 < from)
            return nullptr;
        const QualifiedNameInfo* info = std::get<const QualifiedNameInfo*>(name);
        const syntax::QualifiedName& written = info->QName();
        // An unqualified parent, self or static is kept as written instead of being resolved like
        // an ordinary class name; \self with its leading separator does not count as reserved.
        const bool reserved = written.IsSimpleName() && !written.IsFullyQualifiedName() &&
                              (written.IsParentClassName() || written.IsSelfClassName() || written.IsStaticClassName());
        syntax::QualifiedName className =
            reserved ? written : QualifiedNameExtension::Translate(written, parser.Context().Naming, false);
        auto* type = parser.Arena().New<ast::ClassTypeRef>(info->FullSpan(), std::move(className));
        const Span keyword = parser.Token(to).Span;
        return parser.Arena().New<ast::PseudoClassConstUse>(keyword, type, ast::PseudoClassConstUse::Types::Class,
                                                            keyword);
    }
    return nullptr;
}

bool ParenthesisRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    const int32_t start = index;
    if (static_cast<int32_t>(parser.Token(start).Token) != close_)
        return false;
    // With start at 600 the limit is 88 and the walk fails on reaching it, so 89 to 600 are the
    // 512 tokens allowed. With start at 512 or less the limit is 0, which keeps i from going
    // negative.
    const int32_t limit = std::max(0, start - MaxGroupTokens);
    std::vector<ast::ActualParam> arguments; // right to left
    int32_t depth = 0;
    int32_t boundary = start;
    int32_t i = start;
    for (;; --i) {
        // The group may span at most MaxGroupTokens tokens, its brackets included.
        if (i < start && i <= limit)
            return false;
        const TokenInfo token = parser.Token(i);
        // The brackets and the comma are compared by character code, which serves as the kind of a
        // single-character token.
        const auto kind = static_cast<int32_t>(token.Token);
        if (kind == close_) {
            ++depth;
        } else if (kind == open_) {
            --depth;
        }
        // Depth is updated before this test, so the outer opening bracket is seen at depth 0. In
        // "(1, g(2, 3))" the right comma is met at depth 2 and ignored, the left one at depth 1
        // and cut.
        if ((kind == ',' && depth == 1) || (kind == open_ && depth == 0)) {
            ast::Expression* expression = TryParseParam(parser, i + 1, boundary - 1);
            // For an empty argument boundary - 1 lies left of i + 1, and the maximum picks the
            // delimiter on its right. So "()" gives one argument with a null expression, placed at
            // the closing bracket.
            const int32_t last = std::max(i + 1, boundary - 1);
            arguments.emplace_back(parser.Token(last).Span.Start(), expression);
            boundary = i;
        }
        if (depth < 1)
            break;
    }
    std::reverse(arguments.begin(), arguments.end());
    auto items = parser.Arena().NewArray(std::span<const ast::ActualParam>(arguments));
    value = ArgumentList{items};
    index = i - 1;
    return true;
}

} // namespace quorvale::php::codesense::parser::rules
