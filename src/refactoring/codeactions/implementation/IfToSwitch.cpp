// An `if` chain comparing one expression with `==` becomes a `switch`. The
// bodies move one level deeper, so jumps that leave them skip one more
// level, and a case ends with `break;` only where its body can fall through;
// both are read from each body parsed on its own.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/StatementProviders.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Literals.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/SemanticUtils.h"
#include "types/cfg/ControlFlowGraph.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;

namespace {

/// Counts what would stop the text from compiling as written; warnings and
/// notices do not.
class ErrorCounter final : public syntax::IErrorSink<Span> {
public:
    using IErrorSink::Error;
    void Error(Span, const syntax::ErrorInfo& info, std::span<const std::u16string_view>) override {
        if (info.Severity() >= syntax::ErrorSeverity::Error)
            ++Count;
    }
    int32_t Count = 0;
};

/// A body parsed alone, in PHP code from its first character, on the
/// thread's pooled parser; null when it does not parse cleanly.
std::unique_ptr<syntax::CodeSourceUnit> ParseBody(std::u16string_view code) {
    // The text goes in unchanged, so positions in the resulting tree are also positions in `code`;
    // AddEdits depends on that.
    ErrorCounter errors;
    auto unit =
        syntax::CodeSourceUnit::ParseCode(std::u16string(code), u"_", nullptr, &errors,
                                          syntax::LanguageFeatures::PhpLevel84, syntax::LexicalStates::ST_IN_SCRIPTING);
    if (!unit || !unit->Ast() || errors.Count > 0)
        return nullptr;
    return unit;
}

// What `break` and `continue` count as one level. An `if`, a `try` or a plain block isn't among
// them.
bool IsJumpTarget(const LangElement* element) noexcept {
    return NodeCast<ForStmt>(element) || NodeCast<ForeachStmt>(element) || NodeCast<WhileStmt>(element) ||
           NodeCast<SwitchStmt>(element);
}

/// A function, closure or class body starts its own jump context.
bool StartsOwnContext(const LangElement* element) noexcept {
    return NodeCast<FunctionDecl>(element) || NodeCast<LambdaFunctionExpr>(element) || NodeCast<TypeDecl>(element);
}

// A replacement at a position in the untouched text; a zero Length inserts.
struct Edit {
    int32_t Position;
    int32_t Length;
    std::u16string Text;
};

// `depth` is the number of loops and switches between the body and the jump. A bare jump or a
// literal level is raised only if it exceeds that and so leaves the body: `break;` at depth 0
// becomes `break 2;`, and `break 2;` at depth 1 becomes `break 3;`, while `break 1;` at depth 1
// ends a loop that moves along, and stays.
void AddEdits(const JumpStmt& jump, int32_t depth, std::u16string_view code, std::vector<Edit>& edits) {
    const Span span = jump.Span();
    if (!span.IsValid() || span.End() > static_cast<int32_t>(code.size()))
        return;
    // Before the ";" that ends the statement (a closing tag ends it too).
    const int32_t beforeEnd =
        span.Length() > 0 && code[static_cast<std::size_t>(span.End() - 1)] == u';' ? span.End() - 1 : span.End();
    const Expression* level = jump.Expression();
    if (!level) {
        if (depth == 0)
            edits.push_back({beforeEnd, 0, u" 2"});
        return;
    }
    if (const auto* literal = NodeCast<LongIntLiteral>(level)) {
        if (literal->Value() > depth && literal->Span().IsValid()) {
            const std::string raised = std::to_string(literal->Value() + 1);
            edits.push_back(
                {literal->Span().Start(), literal->Span().Length(), std::u16string(raised.begin(), raised.end())});
        }
        return;
    }
    // A level that isn't an integer literal can't be compared with the depth, so it is raised in
    // any case and marked. The line break keeps the `//` from swallowing the code that follows.
    edits.push_back({beforeEnd, 0, u" + 1"});
    edits.push_back({span.End(), 0, u" // TODO: LEVEL\n"});
}

std::u16string ApplyEdits(std::u16string_view code, std::vector<Edit>& edits) {
    // Last position first: a replacement shifts just the text after it, so the positions still to
    // come stay valid.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Position > b.Position; });
    std::u16string result(code);
    for (const Edit& edit : edits)
        result.replace(static_cast<std::size_t>(edit.Position), static_cast<std::size_t>(edit.Length), edit.Text);
    return result;
}

// Walks the body with a stack of its own, each entry carrying its depth. In `while ($a) { break; }
// break;` the first `break` is met at depth 1 and stays, the second at depth 0 and becomes `break
// 2;`.
std::u16string AddBreakLevel(std::u16string_view code, GlobalCode& root) {
    std::vector<Edit> edits;
    std::vector<std::pair<LangElement*, int32_t>> pending;
    for (Statement* statement : root.Statements())
        pending.emplace_back(statement, 0);
    std::reverse(pending.begin(), pending.end());
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        auto [element, depth] = pending.back();
        pending.pop_back();
        // A jump in there can't reach a loop outside, so its count doesn't change.
        if (!element || StartsOwnContext(element))
            continue;
        // `return` counts no levels and goes on to the walk below like other nodes.
        if (const auto* jump = NodeCast<JumpStmt>(element); jump && jump->Type() != JumpStmt::Types::Return) {
            AddEdits(*jump, depth, code, edits);
            continue;
        }
        const int32_t inner = depth + (IsJumpTarget(element) ? 1 : 0);
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, inner);
    }
    if (edits.empty())
        return std::u16string(code);
    return ApplyEdits(code, edits);
}

// Puts a `break` of its own after the body's statements and asks the control flow graph whether it
// is reached: `return 1;` gives false, `if ($a) return 1;` gives true. An empty body gives true.
// The list is a copy, so the tree keeps its own statements.
bool WouldHaveReachableBreak(syntax::CodeSourceUnit& unit) {
    GlobalCode* root = unit.Ast();
    if (!root || root->Statements().empty())
        return true;
    std::vector<Statement*> statements(root->Statements().begin(), root->Statements().end());
    auto* end = unit.Arena().New<JumpStmt>(Span(unit.CodeLength(), 0), JumpStmt::Types::Break, nullptr);
    statements.push_back(end);
    auto graph = controlflow::ControlFlowGraph::Build(statements);
    return controlflow::analysis::helpers::SemanticUtils::IsReachable(graph.get(), *end);
}

/// The text of a branch body: inside braces, all between them but the outer
/// blanks (comments stay with their statements); of an alternative-syntax
/// block, its first to its last statement; else the lone statement's.
/// Invalid without statements or comments.
Span BodySpan(const Statement* statement, std::u16string_view text) {
    if (!statement)
        return Span::Invalid();
    // An alternative-syntax block casts to BlockStmt as well but has no braces to look for, so it
    // is told apart first.
    if (const auto* braced = NodeCast<BlockStmt>(statement); braced && !NodeCast<ColonBlockStmt>(statement)) {
        const Span span = braced->Span();
        if (!span.IsValid() || span.Length() < 2 || span.End() > static_cast<int32_t>(text.size()) ||
            text[static_cast<std::size_t>(span.Start())] != u'{' ||
            text[static_cast<std::size_t>(span.End() - 1)] != u'}')
            return Span::Invalid();
        int32_t start = span.Start() + 1;
        int32_t end = span.End() - 1;
        // Both loops stop when the ends meet: `{ foo(); }` shrinks to `foo();`, and `{ }` to
        // nothing, which is reported as invalid.
        while (start < end && text::IsWhiteSpace(text[static_cast<std::size_t>(start)]))
            ++start;
        while (end > start && text::IsWhiteSpace(text[static_cast<std::size_t>(end - 1)]))
            --end;
        return start < end ? Span::FromBounds(start, end) : Span::Invalid();
    }
    if (const auto* block = NodeCast<BlockStmt>(statement)) {
        const auto statements = block->Statements();
        if (statements.empty())
            return Span::Invalid();
        const Span first = syntax::SyntaxFacts::EntireSpan(statements.front());
        const Span last = syntax::SyntaxFacts::EntireSpan(statements.back());
        if (!first.IsValid() || !last.IsValid())
            return Span::Invalid();
        return Span::FromBounds(first.Start(), last.End());
    }
    return syntax::SyntaxFacts::EntireSpan(statement);
}

} // namespace

// No value means the text didn't parse, which is distinct from text that needed no edits and comes
// back as it was.
std::optional<std::u16string> AddBreakLevel(std::u16string_view code) {
    auto unit = ParseBody(code);
    if (!unit)
        return std::nullopt;
    return AddBreakLevel(code, *unit->Ast());
}

// Text that doesn't parse counts as reaching its end: a needless `break` is merely dead code, a
// missing one would run into the next case.
bool WouldHaveReachableBreak(std::u16string_view code) {
    auto unit = ParseBody(code);
    return !unit || WouldHaveReachableBreak(*unit);
}

// Builds one label per clause. `subject` isn't checked against the conditions here: the caller
// must know that each of them compares that expression, and a condition that is no equality test
// throws. `if ($x == 1) a(); else b();` becomes `switch ($x)` with `case 1:` and `default:`, both
// ending in `break;`.
std::u16string ConvertIfToSwitch(const IfStmt& ifStmt, const Expression& subject, TokensBuffer* tokens) {
    DocumentText document(tokens, &ifStmt);
    const std::u16string indent = CodeActionsHelper::IndentStringAt(document.Text(), ifStmt.Span().Start());
    const std::u16string caseIndent = indent + u"    ";
    const std::u16string bodyIndent = caseIndent + u"    ";
    std::u16string text = u"switch (";
    text += document.Of(CodeActionsHelper::FullSpan(&subject));
    text += u") {\r\n";
    for (const ConditionalStmt* clause : syntax::SyntaxFacts::FlatternConditions(&ifStmt)) {
        // A clause without a condition is the `else`, and turns into `default:`.
        if (const Expression* condition = clause->Condition()) {
            const Expression* compared = nullptr;
            const Expression* value = nullptr;
            if (!CodeActionsHelper::IsEqualityComparison(condition, compared, value))
                throw InvalidOperationException("Unsupported construct " + text::Utf16ToUtf8(document.Of(condition)));
            text += caseIndent + u"case ";
            text += document.Of(CodeActionsHelper::FullSpan(value));
            text += u":\r\n";
        } else {
            text += caseIndent + u"default:\r\n";
        }
        const Span body = BodySpan(clause->Statement(), document.Text());
        // An empty body keeps this value, so its case still gets a `break;`; without one it would
        // fall into the next case, which the `if` never did.
        bool reachable = true;
        if (body.IsValid() && body.Length() > 0) {
            auto moved = AddBreakLevel(document.Of(body));
            // Its jumps cannot be counted: nothing is changed rather than
            // a loop left at the wrong level.
            if (!moved)
                return std::u16string(document.Of(ifStmt.Span()));
            reachable = WouldHaveReachableBreak(*moved);
            // Only the first line gets the new indent; later ones are copied as they stand. The
            // line break also ends a trailing `//` comment, which would otherwise take in the
            // `break;`.
            text += bodyIndent + *moved + u"\r\n";
        }
        if (reachable)
            text += bodyIndent + u"break;\r\n";
    }
    text += indent + u"}";
    return text;
}

} // namespace quorvale::php::refactoring::codeactions::implementation
