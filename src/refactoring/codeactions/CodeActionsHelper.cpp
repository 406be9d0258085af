/*
 * Holds the syntax checks and text building that code actions rest on: which constructs can be
 * converted, when an expression needs parentheses, and how moved lines are indented. DocumentText
 * supplies the source, and Operand joins it with FullSpan and the precedence checks to give text
 * that can stand beside a new operator. Precedence is compared by level: a higher one binds
 * tighter, and AtomLevel marks an expression with no operator on top. For switch conversion,
 * IsSimpleSwitch fills the item list that AllIsReturn and AllIsAssignmentToSameVariable then read.
 */
#include "refactoring/codeactions/CodeActionsHelper.h"

#include "parser/CodeSourceUnit.h"
#include "refactoring/codeactions/ExpressionPrecedence.g.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "types/IHasPhpEnvironment.h"
#include "types/SemanticUtils.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/NameUtils.h"
#include "text/Unicode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvale::php::refactoring::codeactions {

using namespace syntax::ast;
using syntax::Tokens;
using generated::Associativity;

// The token buffer is preferred; without one the text comes from the source unit of the root above
// `element`, and stays empty if there is none. `text_` is only a view, with `storage_` and `held_`
// there to keep its characters alive, so slices returned by Of must not outlive this object.
DocumentText::DocumentText(codesense::parser::TokensBuffer* tokens, const LangElement* element) {
    if (tokens) {
        text_ = tokens->SnapshotText(storage_);
        return;
    }
    for (const LangElement* e = element; e; e = e->ContainingElement())
        if (const auto* root = NodeCast<GlobalCode>(e)) {
            if (const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(root->SourceUnit())) {
                held_ = unit->CodeText();
                if (held_)
                    text_ = *held_;
            }
            break;
        }
}

// A start past the end has to be caught here, since substr would throw inside a noexcept function.
// An end past the text is cut by substr: with 10 characters, a span from 8 of length 5 gives the
// last two.
std::u16string_view DocumentText::Of(syntax::Span span) const noexcept {
    if (!span.IsValid() || span.Start() >= static_cast<int32_t>(text_.size()))
        return {};
    return text_.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
}

std::u16string_view DocumentText::Of(const LangElement* element) const {
    return element ? Of(element->Span()) : std::u16string_view();
}

// True when the call hands on exactly the given parameters in their order: for `($a, $b)`, `f($a,
// $b)` passes and `f($b, $a)` does not. `f(...)` creates a callable instead of calling, so it is
// refused first.
bool CodeActionsHelper::IsForwardCall(std::span<FormalParam* const> parameters, const CallSignature& call) {
    if (call.IsCallableConvert())
        return false;
    const auto arguments = call.Parameters();
    if (arguments.size() != parameters.size())
        return false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const ActualParam& argument = arguments[i];
        const FormalParam* parameter = parameters[i];
        // A missing parameter matches only an argument that has no expression either.
        if (!parameter) {
            if (argument.Expression())
                return false;
            continue;
        }
        // Each of these breaks plain forwarding: spreads and variadics are not one-to-one, a named
        // argument is not bound by position, and a by-reference parameter lets the callee write
        // back.
        if (argument.IsSpread() || argument.Named() || parameter->IsVariadicParam() || parameter->PassedByRef())
            return false;
        if (!controlflow::NameUtils::IsDirectVarUse(argument.Expression(), parameter->Name().View()))
            return false;
    }
    return true;
}

// Unknown counts as allowed: a null project, one without an environment, and a version that cannot
// be compared all give true.
bool CodeActionsHelper::LanguageAllows(const nodes::project::IProject* project, int32_t major, int32_t minor) {
    const auto* environment = dynamic_cast<const controlflow::analysis::tables::IHasPhpEnvironment*>(project);
    const nodes::environments::PhpEnvironmentId* id = environment ? environment->PhpEnvironmentId() : nullptr;
    if (!id)
        return true;
    return controlflow::analysis::helpers::SemanticUtils::IsPhpVersionOrHigher(*id, major, minor).value_or(true);
}

bool CodeActionsHelper::CanConvertArrayMergeToSpreadOperator(const nodes::project::IProject* project,
                                                             const CallSignature& call) {
    if (call.IsCallableConvert())
        return false;
    // PHP 8.1 accepts string keys in a spread, so from there on the arguments need no inspection.
    if (LanguageAllows(project, 8, 1))
        return true;
    if (!LanguageAllows(project, 7, 4))
        return false;
    // From 7.4 up to 8.1 a string key makes the spread fail, so an argument must be an array
    // literal without written keys. `array_merge([1, 2], [3])` passes; `array_merge($a, [3])` does
    // not, as the keys of `$a` are not known from the syntax.
    for (const ActualParam& argument : call.Parameters()) {
        if (argument.IsSpread() || !argument.Expression())
            continue;
        const auto* array = NodeCast<ArrayEx>(argument.Expression());
        if (!array || array->Operation() != Operations::Array)
            return false;
        for (const ArrayItem& item : array->Items())
            if (item.Index())
                return false;
    }
    return true;
}

const ArrayItem* CodeActionsHelper::LastItem(const ArrayEx* array) noexcept {
    if (!array)
        return nullptr;
    const auto items = array->Items();
    // Searched from the back, because an array can end in empty entries that are not real items;
    // null if it has nothing else.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!it->IsEmpty())
            return &*it;
    return nullptr;
}

// ASCII case is ignored, as for PHP keywords, so `Class` matches `class`. The array size is
// written out and must grow with the list; a size larger than the list would add empty entries,
// and those would match an empty name.
bool CodeActionsHelper::IsReservedWord(std::u16string_view name) {
    static constexpr std::array<std::u16string_view, 84> Reserved = {
        u"abstract", u"and", u"array", u"as", u"break", u"callable", u"case", u"catch", u"class", u"clone",
        u"const", u"continue", u"declare", u"default", u"die", u"do", u"echo", u"else", u"elseif", u"empty",
        u"enddeclare", u"endfor", u"endforeach", u"endif", u"endswitch", u"endwhile", u"enum", u"eval", u"exit",
        u"extends", u"final", u"finally", u"fn", u"for", u"foreach", u"function", u"global", u"goto", u"if",
        u"implements", u"include", u"include_once", u"instanceof", u"insteadof", u"interface", u"isset", u"list",
        u"match", u"namespace", u"new", u"or", u"print", u"private", u"protected", u"public", u"readonly",
        u"require", u"require_once", u"return", u"static", u"switch", u"throw", u"trait", u"try", u"unset", u"use",
        u"var", u"while", u"xor", u"yield", u"__halt_compiler", u"__class__", u"__dir__", u"__file__",
        u"__function__", u"__line__", u"__method__", u"__namespace__", u"__trait__", u"__property__", u"self",
        u"parent", u"from", u"mixed"};
    for (std::u16string_view word : Reserved)
        if (text::EqualsIgnoreAsciiCase(word, name))
            return true;
    return false;
}

namespace {

bool HasSideEffect(const LangElement* element) {
    if (NodeCast<FunctionCall>(element) || NodeCast<NewEx>(element) || NodeCast<AssignEx>(element) ||
        NodeCast<IncDecEx>(element) || NodeCast<YieldEx>(element) || NodeCast<YieldFromEx>(element) ||
        NodeCast<IncludingEx>(element) || NodeCast<EvalEx>(element) || NodeCast<ExitEx>(element) ||
        NodeCast<ThrowEx>(element) || NodeCast<ShellEx>(element))
        return true;
    // `print` writes output and `clone` may run a `__clone` method. Other unary operators are
    // judged by their operands, which the caller visits in turn.
    if (const auto* unary = NodeCast<UnaryEx>(element))
        return unary->Operation() == Operations::Print || unary->Operation() == Operations::Clone;
    return false;
}

} // namespace

// Walks the subtree with an explicit stack and stops at the first effect. The judgement is by
// syntax alone: a function call counts as an effect whatever it calls. A null expression has no
// effects.
bool CodeActionsHelper::IsSideEffectFree(const LangElement* expression) {
    if (!expression)
        return true;
    std::vector<LangElement*> pending{const_cast<LangElement*>(expression)};
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        if (HasSideEffect(element))
            return false;
        // A closure's body runs only when called.
        if (NodeCast<LambdaFunctionExpr>(element))
            continue;
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return true;
}

// Widens an element's span to the left over the chain it hangs on. Where the span of a member
// access covers just the `b` of `$a->b`, following the owner moves the start back to `$a`; the end
// stays as it was.
syntax::Span CodeActionsHelper::FullSpan(const LangElement* element) {
    if (!element)
        return syntax::Span::Invalid();
    syntax::Span span = element->Span();
    int32_t start = span.Start();
    const LangElement* current = element;
    // Each link leads to what stands on its left: the owner object, the indexed array or the class
    // reference. Other nodes leave `next` null and end the walk. A link with an invalid span is
    // still followed but does not move the start.
    while (current) {
        const LangElement* next = nullptr;
        if (const auto* use = NodeCast<VarLikeConstructUse>(current); use && use->IsMemberOf())
            next = use->IsMemberOf();
        else if (const auto* item = NodeCast<ItemUse>(current))
            next = item->Array();
        else if (const auto* field = NodeCast<StaticFieldUse>(current))
            next = field->TargetType();
        else if (const auto* call = NodeCast<StaticMtdCall>(current))
            next = call->TargetType();
        else if (const auto* constant = NodeCast<ClassConstUse>(current))
            next = constant->TargetType();
        if (next && next->Span().IsValid())
            start = std::min(start, next->Span().Start());
        current = next;
    }
    return span.IsValid() ? syntax::Span::FromBounds(start, span.End()) : span;
}

namespace {

const generated::PrecedenceRow* RowOf(Tokens token) noexcept {
    for (const generated::PrecedenceRow& row : generated::PrecedenceRows)
        if (row.Token == token)
            return &row;
    return nullptr;
}

Tokens TokenOfUnary(Operations operation) noexcept {
    switch (operation) {
    case Operations::LogicNegation:
        return Tokens::T_EXCLAM;
    case Operations::Print:
        return Tokens::T_PRINT;
    case Operations::Clone:
        return Tokens::T_CLONE;
    case Operations::AtSign:
        return Tokens::T_AT;
    default:
        // Signs, "~" and the casts share one level.
        return Tokens::T_TILDE;
    }
}

/// The operator token at the top of an expression; T_ERROR for an atom.
Tokens TopToken(const Expression* expression) noexcept {
    if (const auto* common = NodeCast<BinaryEx::CommonBinaryEx>(expression))
        return common->Token();
    if (NodeCast<BinaryEx::ConcatBinaryEx>(expression))
        return Tokens::T_DOT;
    if (NodeCast<BinaryEx::IsEqualBinaryEx>(expression))
        return Tokens::T_IS_EQUAL;
    // `=` stands for the whole family of assignment nodes here, since callers need just the level.
    if (NodeCast<AssignEx>(expression))
        return Tokens::T_EQ;
    if (NodeCast<ConditionalEx>(expression))
        return Tokens::T_QUESTION;
    if (const auto* unary = NodeCast<UnaryEx>(expression))
        return TokenOfUnary(unary->Operation());
    if (NodeCast<InstanceOfEx>(expression))
        return Tokens::T_INSTANCEOF;
    if (NodeCast<YieldEx>(expression))
        return Tokens::T_YIELD;
    if (NodeCast<YieldFromEx>(expression))
        return Tokens::T_YIELD_FROM;
    if (NodeCast<ThrowEx>(expression))
        return Tokens::T_THROW;
    if (NodeCast<IncludingEx>(expression))
        return Tokens::T_INCLUDE;
    if (NodeCast<ArrowFunctionExpr>(expression))
        return Tokens::PREC_ARROW_FUNCTION;
    // This relies on the precedence table having no row for T_ERROR, which makes LevelOf answer
    // AtomLevel.
    return Tokens::T_ERROR;
}

/// Equality and ordering chains are errors in PHP, though the grammar nests
/// them to parse on: two of one level always need parentheses.
bool IsComparison(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_IS_EQUAL:
    case Tokens::T_IS_NOT_EQUAL:
    case Tokens::T_IS_IDENTICAL:
    case Tokens::T_IS_NOT_IDENTICAL:
    case Tokens::T_SPACESHIP:
    case Tokens::T_LT:
    case Tokens::T_GT:
    case Tokens::T_IS_SMALLER_OR_EQUAL:
    case Tokens::T_IS_GREATER_OR_EQUAL:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t CodeActionsHelper::LevelOf(Tokens token) {
    const generated::PrecedenceRow* row = RowOf(token);
    return row ? row->Level : AtomLevel;
}

int32_t CodeActionsHelper::LevelOf(const Expression* expression) {
    if (!expression)
        return AtomLevel;
    return LevelOf(TopToken(expression));
}

// Decides by level first and by side second. A looser operand needs parentheses and a tighter one
// does not. At equal level associativity decides: with the left-associative `-`, a right operand
// `a - b` must become `x - (a - b)`, while on the left `a - b - x` already groups as wanted. An
// operator without a row never asks for parentheses.
bool CodeActionsHelper::NeedsParenthesesAsOperand(int32_t level, Tokens op, bool left) {
    const generated::PrecedenceRow* row = RowOf(op);
    if (!row || level >= AtomLevel)
        return false;
    if (level != row->Level)
        return level < row->Level;
    if (IsComparison(op))
        return true;
    switch (row->Assoc) {
    case Associativity::Left:
        return !left;
    case Associativity::Right:
        return left;
    default:
        return true;
    }
}

// Tells whether text of precedence `level` needs parentheses when it stands in the place of
// `element`. The level describes the new text and need not be that of `element`, which serves to
// find the parent and the side.
bool CodeActionsHelper::NeedsParentheses(int32_t level, const LangElement* element) {
    if (level >= AtomLevel || !element)
        return false;
    const LangElement* parent = element->ContainingElement();
    if (!parent)
        return false;
    if (const auto* binary = NodeCast<BinaryEx>(parent)) {
        const bool left = binary->Left() == element;
        return NeedsParenthesesAsOperand(level, TopToken(binary), left);
    }
    if (const auto* conditional = NodeCast<ConditionalEx>(parent)) {
        if (conditional->Condition() == element)
            return NeedsParenthesesAsOperand(level, Tokens::T_QUESTION, true);
        if (conditional->WhenFalse() == element)
            return NeedsParenthesesAsOperand(level, Tokens::T_QUESTION, false);
        // The middle operand is enclosed by `?` and `:` themselves, so it can hold a looser
        // operator without parentheses.
        return false;
    }
    // Assignment groups to the right, so a value of equal level stays bare, as in `$a = $b = 1`.
    if (const auto* assign = NodeCast<AssignEx>(parent))
        return assign->RValue() == element && level < LevelOf(Tokens::T_EQ);
    // The test is strict because prefix operators of one level can follow each other bare, as in
    // `!!$a`.
    if (const auto* unary = NodeCast<UnaryEx>(parent))
        return level < LevelOf(TokenOfUnary(unary->Operation()));
    if (const auto* instance = NodeCast<InstanceOfEx>(parent))
        return instance->Expression() == element;
    // The object of an access or call, the array of an item access: only an
    // atom stands there unbracketed.
    if (const auto* use = NodeCast<VarLikeConstructUse>(parent); use && use->IsMemberOf() == element)
        return true;
    if (const auto* item = NodeCast<ItemUse>(parent); item && item->Array() == element)
        return true;
    if (const auto* call = NodeCast<IndirectFcnCall>(parent); call && call->NameExpr() == element)
        return true;
    return false;
}

std::u16string CodeActionsHelper::Parenthesize(std::u16string_view text, bool needed) {
    if (!needed)
        return std::u16string(text);
    std::u16string result;
    result.reserve(text.size() + 2);
    result += u'(';
    result += text;
    result += u')';
    return result;
}

// FullSpan brings in the object or class in front of a member access, which the operand's own span
// may leave out. `left` matters when operand and operator share a level.
std::u16string CodeActionsHelper::Operand(const DocumentText& text, const Expression* operand, Tokens op, bool left) {
    return Parenthesize(text.Of(FullSpan(operand)), NeedsParenthesesAsOperand(LevelOf(operand), op, left));
}

} // namespace quorvale::php::refactoring::codeactions

namespace quorvale::php::refactoring::codeactions {

namespace {

using text::IsBlank;

bool IsBlankLine(std::u16string_view line) noexcept {
    return std::all_of(line.begin(), line.end(), [](char16_t c) { return text::IsWhiteSpace(c); });
}

/// The lines of `text` with their start offsets; a final line break ends
/// with an empty line, as a split at every break gives.
std::vector<std::pair<int32_t, std::u16string_view>> SplitLines(std::u16string_view text) {
    std::vector<std::pair<int32_t, std::u16string_view>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n' && c != u'\u0085' && c != u'\u2028' && c != u'\u2029')
            continue;
        lines.emplace_back(static_cast<int32_t>(start), text.substr(start, i - start));
        // CR LF counts as one break. For `a`, CR, LF, `b` the result is (0, a) and (3, b); the
        // offsets let AdjustIndent map a line back to its document position.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.emplace_back(static_cast<int32_t>(start), text.substr(start));
    return lines;
}

/// The line break before `position` belongs to a string, heredoc, nowdoc or
/// HTML token, or the line is HTML that begins after the line break a
/// closing tag takes: the line's leading blanks are part of a value.
bool StartsInsideString(codesense::parser::TokensBuffer& tokens, int32_t position) {
    if (position <= 0)
        return false;
    if (const codesense::parser::TokenInfo at = tokens[tokens.FindTokenIndex(position)];
        at.Token == Tokens::T_INLINE_HTML && at.Span.IsValid() && at.Span.Start() == position)
        return true;
    // This is the last character of the line break before the line; the token that holds it tells
    // whether that break is part of a value.
    const int32_t index = tokens.FindTokenIndex(position - 1);
    const codesense::parser::TokenInfo token = tokens[index];
    if (!token.Span.IsValid() || token.Span.Start() > position - 1 || token.Span.End() <= position - 1)
        return false;
    switch (token.Token) {
    case Tokens::T_CONSTANT_ENCAPSED_STRING:
    case Tokens::T_ENCAPSED_AND_WHITESPACE:
    // The token that opens a heredoc takes the line break after its label, so the first content
    // line is recognised through it.
    case Tokens::T_START_HEREDOC:
    case Tokens::T_INLINE_HTML:
        return true;
    default:
        return false;
    }
}

} // namespace

// Moves a block to `indent` and keeps its relative depth by replacing the smallest indentation
// found after the first line. With an indent of 2 and lines at 0, 8 and 4 blanks, the minimum is 4
// and the lines come out at 2, 6 and 2. If `tokens` is given, `textStart` must be the document
// offset of `text`, or the string lookups hit the wrong tokens.
std::u16string CodeActionsHelper::AdjustIndent(std::u16string_view text, std::u16string_view indent,
                                               codesense::parser::TokensBuffer* tokens, int32_t textStart) {
    if (text.empty())
        return {};
    const auto lines = SplitLines(text);
    std::vector<bool> kept(lines.size(), false);
    if (tokens) {
        // Lex the whole range once; the lookups below then find every token.
        (void)tokens->GetTokens(syntax::Span(textStart, static_cast<int32_t>(text.size())));
        for (std::size_t i = 1; i < lines.size(); ++i)
            kept[i] = StartsInsideString(*tokens, textStart + lines[i].first);
    }
    auto leading = [](std::u16string_view line) {
        std::size_t n = 0;
        while (n < line.size() && IsBlank(line[n]))
            ++n;
        return n;
    };
    std::size_t minimum = SIZE_MAX;
    bool first = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i].second) || kept[i])
            continue;
        // Text cut at its first token lacks that line's leading blanks. Counting it would bring
        // the minimum to 0, and the other lines would keep their old indentation on top of the new
        // one.
        if (!first)
            minimum = std::min(minimum, leading(lines[i].second));
        first = false;
    }
    if (minimum == SIZE_MAX)
        minimum = 0;
    std::u16string result;
    bool written = false;
    bool firstWritten = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string_view line = lines[i].second;
        // The break is written before the blank-line test, so a blank line inside the block
        // survives as a bare line feed, while those ahead of the first written line vanish. Other
        // kinds of break become a line feed too.
        if (written)
            result += u'\n';
        // Copied untouched, since re-indenting would change the value. Such a line does not count
        // as the first one written.
        if (kept[i]) {
            result += line;
            written = true;
            continue;
        }
        if (IsBlankLine(line))
            continue;
        written = true;
        result += indent;
        const std::size_t blanks = leading(line);
        // Depth beyond the minimum is kept with its original blanks; the first line gets `indent`
        // alone.
        if (firstWritten && blanks > minimum)
            result += line.substr(minimum, blanks - minimum);
        firstWritten = true;
        std::size_t start = 0;
        while (start < line.size() && text::IsWhiteSpace(line[start]))
            ++start;
        result += line.substr(start);
    }
    return result;
}

// Builds blanks that reach the column of `position`: the line up to there, with each non-blank
// character turned into a space and existing blanks left as they are. In `  $x = f()` position 7
// gives seven spaces. A position past the end is cut to the text's length, and a negative one
// gives an empty string.
std::u16string CodeActionsHelper::IndentStringAt(std::u16string_view text, int32_t position) {
    if (position < 0)
        return {};
    const std::size_t end = std::min(static_cast<std::size_t>(position), text.size());
    std::size_t start = end;
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    std::u16string indent(text.substr(start, end - start));
    for (char16_t& c : indent)
        if (!IsBlank(c))
            c = u' ';
    return indent;
}

std::u16string CodeActionsHelper::IndentStringAt(codesense::parser::TokensBuffer* tokens, int32_t position) {
    if (!tokens)
        return {};
    std::u16string storage;
    return IndentStringAt(tokens->SnapshotText(storage), position);
}

namespace {

/// `break;` or `break 1;`: it leaves the switch and nothing more.
bool IsBreakOfSwitch(const Statement* statement) {
    const auto* jump = NodeCast<JumpStmt>(statement);
    if (!jump || jump->Type() != JumpStmt::Types::Break)
        return false;
    if (!jump->Expression())
        return true;
    // `break 2` fails here because it would also leave the structure around the switch.
    const auto* level = NodeCast<LongIntLiteral>(jump->Expression());
    return level && level->Value() == 1;
}

} // namespace

// Reduces each arm to one return or one assignment, in source order. Items are appended as arms
// pass, so after a false result the list may hold the arms before the failing one. A switch
// without arms gives true and adds nothing; AllIsReturn and AllIsAssignmentToSameVariable refuse
// an empty list.
bool CodeActionsHelper::IsSimpleSwitch(const SwitchStmt& switchStmt, std::vector<SwitchItem>& items) {
    for (const syntax::ast::SwitchItem* arm : switchStmt.Cases()) {
        if (!arm)
            return false;
        NodeArray<Statement> statements = arm->Statements();
        // An arm without statements falls through to the next one and has no result of its own.
        if (statements.empty())
            return false;
        // Unwraps braces around the whole arm, nested ones included: `{ { return 1; } }` is read
        // as `return 1;`.
        while (statements.size() == 1) {
            const auto* block = NodeCast<BlockStmt>(statements[0]);
            if (!block)
                break;
            statements = block->Statements();
        }
        const auto* caseItem = NodeCast<CaseItem>(arm);
        SwitchItem item;
        item.CaseValue = caseItem ? caseItem->CaseValue() : nullptr;
        // A null CaseValue marks the default arm in the item list, so a `case` that lacks its
        // value must not get through.
        if (caseItem && !item.CaseValue)
            return false;
        if (statements.size() == 1) {
            const auto* jump = NodeCast<JumpStmt>(statements[0]);
            if (!jump || jump->Type() != JumpStmt::Types::Return)
                return false;
            // A bare `return;` leaves ReturnValue null, and AllIsReturn then turns the list down.
            item.ReturnValue = jump->Expression();
        } else if (statements.size() == 2) {
            const auto* expression = NodeCast<ExpressionStmt>(statements[0]);
            const auto* assign = expression ? NodeCast<ValueAssignEx>(expression->Expression()) : nullptr;
            // By value only: a reference assignment would lose its reference in `match`.
            if (!assign || assign->Operation() != Operations::AssignValue || !IsBreakOfSwitch(statements[1]))
                return false;
            item.Assignment = assign;
        } else {
            return false;
        }
        items.push_back(item);
    }
    return true;
}

bool CodeActionsHelper::AllIsReturn(const std::vector<SwitchItem>* items) noexcept {
    return items && !items->empty() &&
           std::all_of(items->begin(), items->end(), [](const SwitchItem& item) { return item.ReturnValue; });
}

// The first target becomes the variable and later ones go through the semantic comparer, as each
// arm has its own node for it. Read `variable` only after a true result: a mismatch in a later arm
// leaves it set.
bool CodeActionsHelper::AllIsAssignmentToSameVariable(const std::vector<SwitchItem>* items,
                                                      const Expression*& variable) {
    variable = nullptr;
    if (!items || items->empty())
        return false;
    const auto& comparer = syntax::comparison::SemanticComparer::Default();
    for (const SwitchItem& item : *items) {
        if (!item.Assignment || !item.Assignment->Target())
            return false;
        if (!variable)
            variable = item.Assignment->Target();
        else if (!comparer.Equals(variable, item.Assignment->Target()))
            return false;
    }
    return true;
}

// Only `==` qualifies, which matches the loose comparison of a PHP switch. The sides are taken as
// written, and both outputs are left untouched on false.
bool CodeActionsHelper::IsEqualityComparison(const Expression* condition, const Expression*& compared,
                                             const Expression*& value) noexcept {
    const auto* equal = NodeCast<BinaryEx::IsEqualBinaryEx>(condition);
    if (!equal || !equal->Left() || !equal->Right())
        return false;
    compared = equal->Left();
    value = equal->Right();
    return true;
}

// Each clause with a condition must compare the same left side. `$a == 1` followed by `$a == 2`
// gives `$a` as the subject; `1 == $a` followed by `2 == $a` fails, since the left sides are 1 and
// 2. `subject` is null whenever the result is false.
bool CodeActionsHelper::CanBeConvertedToSwitch(const IfStmt& ifStmt, const Expression*& subject) {
    subject = nullptr;
    const ConditionalStmt* first = ifStmt.Conditions();
    // A lone `if` is refused, while an `else` is enough to count as the second clause.
    if (!first || !first->Next())
        return false;
    const auto& comparer = syntax::comparison::SemanticComparer::Default();
    for (const ConditionalStmt* clause : syntax::SyntaxFacts::FlatternConditions(&ifStmt)) {
        // An `else` has no condition and so puts no demand on the subject.
        if (!clause->Condition())
            continue;
        const Expression* compared = nullptr;
        const Expression* value = nullptr;
        if (!IsEqualityComparison(clause->Condition(), compared, value) ||
            (subject && !comparer.Equals(subject, compared))) {
            subject = nullptr;
            return false;
        }
        if (!subject)
            subject = compared;
    }
    return subject != nullptr;
}

} // namespace quorvale::php::refactoring::codeactions
