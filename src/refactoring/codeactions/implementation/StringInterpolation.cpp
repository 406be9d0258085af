// A concatenation of literals and simple variables as one double-quoted string.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"

#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/printer/StringGenerator.h"
#include "text/Exceptions.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::Tokens;

namespace {

// A property access is a DirectVarUse too, with its object returned by IsMemberOf(), so the null
// test is what tells `$a` from the `a` in `$x->a`.
bool IsPlainVariable(const Expression* expression) {
    const auto* variable = NodeCast<DirectVarUse>(expression);
    return variable && !variable->IsMemberOf();
}

// One level only: the object must itself be plain, so `$a->b` passes and `$a->b->c` does not, its
// object being `$a->b`. AsStringInterpolation depends on this and throws on a deeper object.
bool IsPropertyOfPlainVariable(const Expression* expression) {
    const auto* variable = NodeCast<DirectVarUse>(expression);
    return variable && variable->IsMemberOf() && IsPlainVariable(variable->IsMemberOf());
}

// `$a[0]` passes; `$a[$i]`, `$a['k']`, `$a[0][1]` and the brace form each fail one of the tests.
// AsStringInterpolation writes no other kind of offset.
bool IsIntegerItemOfPlainVariable(const Expression* expression) {
    const auto* item = NodeCast<ItemUse>(expression);
    return item && !item->IsMemberOf() && NodeCast<LongIntLiteral>(item->Index()) && IsPlainVariable(item->Array()) &&
           !item->IsBraces();
}

/// `true`, `false` and `null` are written as constants; they convert like
/// the literals.
bool IsConstantLiteral(const Expression* expression) {
    return NodeCast<GlobalConstUse>(expression) &&
           (syntax::comparison::SemanticEqualityExtensions::IsTrueConstant(expression) ||
            syntax::comparison::SemanticEqualityExtensions::IsFalseConstant(expression) ||
            syntax::comparison::SemanticEqualityExtensions::IsNullConstant(expression));
}

} // namespace

// Accepts a tree only if every node reached through concatenations, parentheses and quoted strings
// has a form that can be written back. The order of the checks does not matter, because one
// refusal settles the result. A null root or operand is a refusal, not an error.
bool IsInterpolableExpr(const Expression* root) {
    // A stack instead of recursion: concatenations nest as deep as they are long.
    std::vector<const Expression*> pending{root};
    while (!pending.empty()) {
        const Expression* expression = pending.back();
        pending.pop_back();
        if (!expression)
            return false;
        if (const auto* literal = NodeCast<Literal>(expression)) {
            // Raw bytes have no text to write back.
            const auto* string = NodeCast<StringLiteral>(literal);
            if (string && string->Contains8bitText())
                return false;
            continue;
        }
        if (const auto* binary = NodeCast<BinaryEx>(expression)) {
            // The result of an operator such as `+` is not computed here, so `"a" . (1 + 2)` is
            // refused as a whole.
            if (binary->Operation() != Operations::Concat)
                return false;
            pending.push_back(binary->Right());
            pending.push_back(binary->Left());
            continue;
        }
        if (IsConstantLiteral(expression) || IsPlainVariable(expression) || IsPropertyOfPlainVariable(expression) ||
            IsIntegerItemOfPlainVariable(expression))
            continue;
        const ConcatEx* parts = NodeCast<ConcatEx>(expression);
        // A double-quoted string is opened up only when it holds a ConcatEx. Its parts then go on
        // the stack and must meet the same rules as outer operands, so a call inside the quotes
        // refuses the whole tree.
        if (const auto* quoted = NodeCast<DoubleQuotedExpression>(expression)) {
            parts = NodeCast<ConcatEx>(quoted->Expression());
            if (!parts)
                return false;
        }
        if (parts) {
            for (const Expression* part : parts->Expressions())
                pending.push_back(part);
            continue;
        }
        if (const auto* parenthesis = NodeCast<ParenthesisExpression>(expression)) {
            pending.push_back(parenthesis->Expression());
            continue;
        }
        return false;
    }
    return true;
}

namespace {

/// Whether an expression ancestor of `concat` is interpolable, provided
/// `concat` itself is. Once one is not, none above it can be: every form needs
/// all of its parts interpolable. So only the parts beside the path up are
/// tested, and a chain of n concatenations costs n steps, not n squared.
bool HasInterpolableAncestor(const BinaryEx& concat) {
    const LangElement* child = &concat;
    for (const LangElement* parent = concat.ContainingElement(); parent && parent->AsExpression();
         child = parent, parent = parent->ContainingElement()) {
        if (const auto* binary = NodeCast<BinaryEx>(parent)) {
            if (binary->Operation() != Operations::Concat)
                return false;
            // `$a . $b . "x"` nests as `($a . $b) . "x"`. Seen from the inner link the other
            // operand is "x", which is interpolable, so the outer link takes over. With `f()` in
            // place of "x" the answer is false and `$a . $b` stands on its own.
            const Expression* other = binary->Left() == child ? binary->Right() : binary->Left();
            if (!IsInterpolableExpr(other))
                return false;
            return true;
        }
        if (NodeCast<ParenthesisExpression>(parent))
            return true;
        if (const auto* parts = NodeCast<ConcatEx>(parent)) {
            for (const Expression* part : parts->Expressions())
                if (part != child && !IsInterpolableExpr(part))
                    return false;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

// Gives the text PHP produces for a float with 14 significant digits, so that folding a number
// into the string keeps the output. 2.50 gives 2.5 and 1.0 gives 1.
std::u16string PhpFloatToString(double value) {
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";
    char buffer[64];
    // %G switches to an exponent below 1E-4 or from 1E+14 on, and drops trailing zeros. What
    // remains different from PHP is the shape of the exponent form, which is mended below.
    std::snprintf(buffer, sizeof buffer, "%.14G", value);
    std::string text(buffer);
    const std::size_t exponent = text.find('E');
    if (exponent != std::string::npos) {
        std::string mantissa = text.substr(0, exponent);
        std::string power = text.substr(exponent + 1);
        if (mantissa.find('.') == std::string::npos)
            mantissa += ".0";
        // %G writes a sign in every exponent, so the first character is always `+` or `-` and the
        // digits begin at index 1.
        const char sign = power[0];
        std::size_t digits = 1;
        // C pads the exponent to two digits and PHP does not: 0.00001 prints as 1E-05 and becomes
        // 1.0E-5. The bound keeps at least one digit, and 1E+25 has no zero to skip and becomes
        // 1.0E+25.
        while (digits + 1 < power.size() && power[digits] == '0')
            ++digits;
        text = mantissa + "E" + sign + power.substr(digits);
    }
    return std::u16string(text.begin(), text.end());
}

namespace {

/// The items of a concatenation in source order, gathered without recursion.
void FlattenConcat(const Expression* root, std::vector<const Expression*>& items) {
    std::vector<const Expression*> pending{root};
    while (!pending.empty()) {
        const Expression* current = pending.back();
        pending.pop_back();
        // The operator is not looked at, so the tree must have passed IsInterpolableExpr first; a
        // sum would be split as if it were a concatenation.
        if (const auto* binary = NodeCast<BinaryEx>(current)) {
            // The right side goes on the stack first so that the left is popped first. For `($a .
            // "b") . $c` the items come out as `$a`, "b", `$c`.
            pending.push_back(binary->Right());
            pending.push_back(binary->Left());
        } else if (const auto* concat = NodeCast<ConcatEx>(current)) {
            const auto parts = concat->Expressions();
            // Pushed backwards for the same reason: the stack reverses the parts once more.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                pending.push_back(*it);
        } else if (const auto* encapsed = NodeCast<EncapsedExpression>(current);
                   encapsed && (encapsed->OpenToken() == Tokens::T_LBRACE ||
                                encapsed->OpenToken() == Tokens::T_DOUBLE_QUOTES ||
                                encapsed->OpenToken() == Tokens::T_DOLLAR_OPEN_CURLY_BRACES ||
                                encapsed->OpenToken() == Tokens::T_LPAREN)) {
            // Quotes, braces and parentheses only wrap an expression, so they are dropped and the
            // content is flattened in their place.
            pending.push_back(encapsed->Expression());
        } else {
            items.push_back(current);
        }
    }
}

std::u16string Decimal(int64_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Does PHP's conversion to string ahead of time: true gives 1, false and null give nothing, and an
// integer its decimal form, so `"n=" . 0x1F` ends as "n=31". String text is escaped for double
// quotes, which the caller adds.
std::u16string LiteralText(const Literal& literal) {
    if (const auto* string = NodeCast<StringLiteral>(&literal)) {
        std::u16string escaped;
        syntax::printer::StringGenerator::AppendAsPhpDoubleQuotedString(&escaped, string->ToString());
        return escaped;
    }
    if (const auto* boolean = NodeCast<BoolLiteral>(&literal))
        return boolean->Value() ? u"1" : u"";
    if (const auto* integer = NodeCast<LongIntLiteral>(&literal))
        return Decimal(integer->Value());
    if (const auto* number = NodeCast<DoubleLiteral>(&literal))
        return PhpFloatToString(number->Value());
    if (NodeCast<NullLiteral>(&literal))
        return u"";
    throw std::logic_error(typeid(literal).name());
}

bool IsLetterOrDigit(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

/// Whether a plain `$name` followed by `rest` would read more than the
/// variable: a name character (PHP takes every character from U+0080 into
/// names), an offset or brace, or a property arrow.
bool NeedsBraces(std::u16string_view rest) noexcept {
    // At the end of the string nothing can be drawn into the name.
    if (rest.empty())
        return false;
    const char16_t c = rest[0];
    // `$a . "b"` must become "{$a}b", as "$ab" would name another variable, while `$a . " b"` can
    // stay "$a b".
    if (IsLetterOrDigit(c) || c == u'_' || c == u'[' || c == u'{' || c >= 0x80)
        return true;
    return rest.starts_with(u"->") || rest.starts_with(u"?->");
}

std::u16string VariableName(const DirectVarUse& variable) { return std::u16string(variable.Variable().View()); }

} // namespace

// Expects a concatenation that IsInterpolableExpr accepts; a form it would refuse ends in a
// logic_error rather than in wrong text. Nothing in the tree is changed.
std::u16string AsStringInterpolation(const BinaryEx& concat, std::u16string_view) {
    std::vector<const Expression*> items;
    FlattenConcat(&concat, items);
    // Literal pieces first; variables are then written from the last to the
    // first, each knowing the text that follows it and the piece before it.
    std::vector<std::u16string> pieces(items.size());
    // Kept apart from `pieces` because an empty piece may equally be a literal with no text, such
    // as null, or a variable still to be written.
    std::vector<bool> isVariable(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Expression* item = items[i];
        if (!item)
            continue;
        if (const auto* literal = NodeCast<Literal>(item))
            pieces[i] = LiteralText(*literal);
        else if (IsConstantLiteral(item))
            pieces[i] = syntax::comparison::SemanticEqualityExtensions::IsTrueConstant(item) ? u"1" : u"";
        else if (NodeCast<DirectVarUse>(item) || NodeCast<ItemUse>(item))
            isVariable[i] = true;
        else
            throw std::logic_error(typeid(*item).name());
    }
    // Empty pieces add no text, so they are passed over: in `$a . "" . "b"` the variable is
    // followed by "b" and needs braces.
    auto following = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            if (!pieces[j].empty())
                return std::u16string_view(pieces[j]);
        return std::u16string_view();
    };
    // A literal `{` right before `$` would open PHP's brace syntax, so `"{" . $a` has to become
    // "{{$a}". Variables before `i` are not written yet and therefore count as empty.
    auto precededByBrace = [&](std::size_t i) {
        for (std::size_t j = i; j-- > 0;)
            if (!pieces[j].empty())
                return !isVariable[j] && pieces[j].back() == u'{';
        return false;
    };
    // Going backwards means that the text after a variable is final when it is examined. In `$a .
    // $b . "c"` the last variable becomes "{$b}" because of the "c", and `$a` then sees a `{` and
    // gets braces as well: "{$a}{$b}c".
    for (std::size_t i = items.size(); i-- > 0;) {
        if (!isVariable[i])
            continue;
        const Expression* item = items[i];
        const bool afterBrace = precededByBrace(i);
        if (const auto* variable = NodeCast<DirectVarUse>(item)) {
            if (!variable->IsMemberOf()) {
                const std::u16string name = u"$" + VariableName(*variable);
                pieces[i] = (afterBrace || NeedsBraces(following(i))) ? u"{" + name + u"}" : name;
            } else if (const auto* object = NodeCast<DirectVarUse>(variable->IsMemberOf()); object && !object->IsMemberOf()) {
                // Always in braces, so neither the text before nor the text after has to be
                // considered.
                pieces[i] = u"{$" + VariableName(*object) + u"->" + VariableName(*variable) + u"}";
            } else {
                throw std::logic_error("(" + std::string(typeid(*variable->IsMemberOf()).name()) + ")->");
            }
        } else {
            const auto* access = NodeCast<ItemUse>(item);
            const auto* array = NodeCast<DirectVarUse>(access->Array());
            const auto* index = NodeCast<LongIntLiteral>(access->Index());
            if (!array || array->IsMemberOf() || access->IsMemberOf() || !index)
                throw std::logic_error("[]");
            // The offset is written in decimal, since PHP reads a hexadecimal offset inside quotes
            // as a string key: `$a[0x10]` becomes `$a[16]`.
            const std::u16string text = u"$" + VariableName(*array) + u"[" + Decimal(index->Value()) + u"]";
            // The following text is not checked here. Without braces PHP takes a single offset, so
            // a "[1]" or "->b" after `$a[0]` stays plain text.
            pieces[i] = afterBrace ? u"{" + text + u"}" : text;
        }
    }
    std::u16string result = u"\"";
    for (const std::u16string& piece : pieces)
        result += piece;
    result += u'"';
    return result;
}

void BinaryExConcatCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*, BinaryEx& concat,
                                            Span) const {
    // The ancestor test first: when it holds, either the concatenation is
    // interpolable and its ancestor gets the action, or it is not and gets
    // none; so the full test runs only for the outermost link of a chain.
    if (concat.Operation() != Operations::Concat || HasInterpolableAncestor(concat) || !IsInterpolableExpr(&concat))
        return;
    // The lambda holds a plain pointer and builds the text only when it runs, so the syntax tree
    // must still be alive at that point.
    const BinaryEx* source = &concat;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert to string interpolation", KnownCodeActions::Get(KnownAction::ToStringInterpolation), concat.Span(),
        [source](TokensBuffer*) { return AsStringInterpolation(*source, {}); }));
}

} // namespace quorvale::php::refactoring::codeactions::implementation
