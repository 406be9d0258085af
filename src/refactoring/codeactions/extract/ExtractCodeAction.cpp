/*
 * Turns selected PHP code into a new function or constant and passes the edits to a sink, the
 * declaration first and the use after it. For a function, the owner of the surrounding body feeds
 * a flow analysis whose inputs and outputs decide the parameters, the returned value and the form
 * of the call, while the named owner decides the insertion point and whether a private method is
 * written. For a constant, a walk up the tree finds the insertion point and scope, and an optional
 * walk down that scope replaces equal expressions. All offsets refer to the text before the edits;
 * none is shifted for the inserted declaration.
 */
#include "refactoring/codeactions/extract/ExtractCodeAction.h"

#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

namespace quorvale::php::refactoring::codeactions::extract {

using namespace syntax::ast;
using syntax::Span;

// Only ASCII letters change case, and each capital after the first character starts a new word, so
// a run of capitals is split too: "ABc" becomes "A bc". An empty id gives an empty title.
std::u16string TitleFromId(std::u16string_view id) {
    std::u16string title;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char16_t c = id[i];
        const bool upper = c >= u'A' && c <= u'Z';
        if (upper && i > 0)
            title += u' ';
        title += upper ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    if (!title.empty() && title[0] >= u'a' && title[0] <= u'z')
        title[0] = static_cast<char16_t>(title[0] - u'a' + u'A');
    return title;
}

namespace {

// The lambda test is a `dynamic_cast` so that it also accepts the derived arrow function node.
bool IsFunctionLike(const LangElement* element) {
    return NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) ||
           dynamic_cast<const LambdaFunctionExpr*>(element) || NodeCast<PropertyHookDecl>(element);
}

/// A statement of the file's or a namespace's own list: a function declared
/// before it is declared unconditionally, once.
bool IsTopLevelStatement(const LangElement* element) {
    // An element without a parent counts as top level, which lets callers stop climbing there.
    const LangElement* parent = element->ContainingElement();
    if (!parent || NodeCast<GlobalCode>(parent))
        return true;
    // A namespace keeps its statements in a block directly under its declaration, so that one
    // block is looked through while any other block means nesting.
    return dynamic_cast<const BlockStmt*>(parent) && NodeCast<NamespaceDecl>(parent->ContainingElement());
}

// Climbs from `element` and keeps the last statement seen until it is a top-level one. In
// `namespace A; if ($x) { f(); }`, starting at the call, the result is the `if`; the namespace and
// its body block are passed over, since code put before them would land outside the namespace.
// Null when no statement holds the element.
LangElement* OutermostStatement(LangElement* element) {
    LangElement* outermost = nullptr;
    for (LangElement* at = element; at; at = at->ContainingElement()) {
        if (at->AsStatement() && !NodeCast<NamespaceDecl>(at) &&
            !(dynamic_cast<BlockStmt*>(at) && NodeCast<NamespaceDecl>(at->ContainingElement())))
            outermost = at;
        if (outermost && IsTopLevelStatement(outermost))
            break;
    }
    return outermost;
}

// The indentation of the line holding `position`, as a view into `text`, so it must not outlive
// that text. Positions outside the text are clamped to its ends. For "a\n  b" and position 4 the
// scan goes back to 2, then forward to 4, and gives the two spaces.
std::u16string_view LeadingBlanksOfLine(std::u16string_view text, int32_t position) {
    std::size_t start = std::min(static_cast<std::size_t>(std::max(position, 0)), text.size());
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r')
        --start;
    std::size_t end = start;
    while (end < text.size() && text::IsBlank(text[end]))
        ++end;
    return text.substr(start, end - start);
}

} // namespace

// Functions.

ExtractFunctionCodeAction::ExtractFunctionCodeAction(LangElement* container, std::vector<LangElement*> elements,
                                                     ExtractFlowAnalysis::ByRefTest byRef)
    : ExtractCodeAction(KnownCodeActions::Get(KnownAction::ExtractFunction), std::u16string(PlaceholderName), u"foo"),
      container_(container), elements_(std::move(elements)), byRef_(std::move(byRef)) {}

Span ExtractFunctionCodeAction::ElementsSpan() const {
    // `front()` and `back()` below need at least one element.
    if (elements_.empty())
        return Span::Invalid();
    return Span::FromBounds(Extent(elements_.front()).Start(), Extent(elements_.back()).End());
}

Span ExtractFunctionCodeAction::Extent(const LangElement* element) {
    const Span span = syntax::SyntaxFacts::EntireSpan(element);
    // The rest concerns `if` statements; other elements, and an `if` without a valid span, keep
    // their plain extent.
    const auto* statement = NodeCast<IfStmt>(element);
    if (!statement || !span.IsValid())
        return span;
    // `endif` closes the whole chain, so it is the last branch (`elseif` or `else` included) whose
    // block tells whether the colon form was used.
    ConditionalStmt* last = statement->Conditions();
    while (last && last->Next())
        last = last->Next();
    const auto* block = last ? NodeCast<ColonBlockStmt>(last->Statement()) : nullptr;
    if (!block || block->ClosingToken() != syntax::Tokens::T_ENDIF || !block->Span().IsValid())
        return span;
    const DocumentText document(nullptr, element);
    const std::u16string_view text = document.Text();
    constexpr std::u16string_view keyword = u"endif";
    // The keyword is expected exactly at the later of the two ends. If other text stands there,
    // the plain span is returned rather than a guess.
    auto at = static_cast<std::size_t>(std::max(span.End(), block->Span().End()));
    if (at + keyword.size() > text.size() ||
        !::quorvale::text::EqualsIgnoreAsciiCase(text.substr(at, keyword.size()), keyword))
        return span;
    at += keyword.size();
    std::size_t end = at;
    // Blanks and line breaks may stand between `endif` and its terminator. With `endif ;` starting
    // at 10, the keyword ends at 15, the `;` is found at 16 and the extent ends at 17. Without a
    // terminator the extent ends at 15 and the skipped blanks stay outside.
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t' || text[end] == u'\r' || text[end] == u'\n'))
        ++end;
    if (end < text.size() && text[end] == u';')
        at = end + 1;
    else if (text.substr(end, 2) == u"?>")
        at = end + 2;
    return Span::FromBounds(span.Start(), static_cast<int32_t>(at));
}

// The owner bounds the flow analysis, because these nodes have variables of their own. The search
// includes `element` itself.
LangElement* ExtractFunctionCodeAction::BodyOwner(LangElement* element) {
    LangElement* last = element;
    for (LangElement* at = element; at; at = at->ContainingElement()) {
        if (IsFunctionLike(at))
            return at;
        last = at;
    }
    // `last` is now the root of the tree; the result is null when that root is not global code.
    return NodeCast<GlobalCode>(last);
}

// Unlike `BodyOwner`, this passes over closures, arrow functions and property hooks: code in a
// closure inside a method belongs to the method, next to which the new one can be declared.
LangElement* ExtractFunctionCodeAction::NamedOwner(LangElement* element) {
    for (LangElement* at = element; at; at = at->ContainingElement())
        if (NodeCast<FunctionDecl>(at) || NodeCast<MethodDecl>(at))
            return at;
    return nullptr;
}

// The named owner is looked up from the container, the fallback statement from the first element.
// `Apply` turns -1 into an exception.
int32_t ExtractFunctionCodeAction::InsertionPoint() const {
    if (elements_.empty())
        return -1;
    if (LangElement* namedOwner = NamedOwner(container_))
        return syntax::SyntaxFacts::EntireSpan(namedOwner).Start();
    if (LangElement* outermost = OutermostStatement(elements_.front()))
        return syntax::SyntaxFacts::EntireSpan(outermost).Start();
    return -1;
}

void ExtractFunctionCodeAction::Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) {
    if (elements_.empty())
        return;
    const DocumentText document(tokens, elements_.front());
    // The two owners can differ. For a closure inside a method, the method gives the position and
    // the modifiers, and the closure gives the body whose later reads are analysed.
    LangElement* namedOwner = NamedOwner(container_);
    LangElement* bodyOwner = BodyOwner(container_);
    auto* method = NodeCast<MethodDecl>(namedOwner);
    bool isStatic =
        method && (method->Modifiers() & syntax::PhpMemberAttributes::Static) == syntax::PhpMemberAttributes::Static;
    // A static closure in an instance method has no `$this` to call through.
    if (auto* lambda = dynamic_cast<LambdaFunctionExpr*>(bodyOwner); method && lambda && lambda->IsStatic())
        isStatic = true;
    // A lone expression becomes a returned value, and its call stays part of the surrounding
    // statement; everything else is moved as statements.
    const bool isExpression = elements_.size() == 1 && elements_[0]->AsExpression();

    // `inputs` and `outputs` refer to sets the analysis owns, and `parameters` below holds views
    // of their names, so `analysis` must stay undisposed until the texts are built.
    auto analysis = ExtractFlowAnalysis::Build(elements_, bodyOwner, byRef_);
    const OrderedNameSet& inputs = analysis->Inputs();
    const OrderedNameSet& outputs = analysis->Outputs();
    const std::u16string& name = Placeholder();
    // A lone output is returned only when the moved code writes it on every
    // path or takes its old value in; otherwise a path that leaves it alone
    // must leave the caller's value, which a reference parameter does.
    const bool singleOutput =
        !isExpression && !analysis->HasReturn() && !analysis->HasYield() && outputs.Size() == 1 &&
        (inputs.Contains(outputs.Names().front()) || !analysis->MayLeaveUnwritten(outputs.Names().front()));

    // Inputs come first in the order they were found, then outputs that are not inputs, so a name
    // that is both appears once.
    std::vector<std::u16string_view> parameters(inputs.Names().begin(), inputs.Names().end());
    if (!singleOutput)
        for (const std::u16string& output : outputs.Names())
            if (!inputs.Contains(output))
                parameters.push_back(output);
    std::u16string declarations, arguments;
    for (std::u16string_view parameter : parameters) {
        if (!declarations.empty()) {
            declarations += u", ";
            arguments += u", ";
        }
        // With inputs a, b and outputs b, c the declaration reads `$a, &$b, &$c` and the call
        // passes `$a, $b, $c`. If c were the single output, b would be by value and c would not be
        // a parameter at all.
        if (!singleOutput && outputs.Contains(parameter))
            declarations += u'&';
        declarations += u'$';
        declarations += parameter;
        arguments += u'$';
        arguments += parameter;
    }
    std::u16string call = name + u"(" + arguments + u")";
    // A method needs a receiver in the call; `self::` is used where `$this` is not available.
    if (method)
        call = (isStatic ? u"self::" : u"$this->") + call;
    std::u16string head = u"function " + name + u"(" + declarations + u")";
    if (method)
        head = (isStatic ? u"private static " : u"private ") + head;

    const Span elementsSpan = ElementsSpan();
    const int32_t insertion = InsertionPoint();
    // Checked before the first `sink` call, so a failure leaves no half-finished extraction
    // behind.
    if (insertion < 0)
        throw ArgumentOutOfRangeException("start");
    const std::u16string indent = tokens ? CodeActionsHelper::IndentStringAt(tokens, insertion)
                                         : CodeActionsHelper::IndentStringAt(document.Text(), insertion);
    const std::u16string bodyIndent = indent + u"    ";
    std::u16string body =
        CodeActionsHelper::AdjustIndent(document.Of(elementsSpan), bodyIndent, tokens, elementsSpan.Start());
    std::u16string epilogue;
    if (isExpression) {
        // `return ` goes behind the indentation of the first line, which is taken to be
        // `bodyIndent` long; `min` keeps the insert within a shorter body.
        body.insert(std::min(bodyIndent.size(), body.size()), u"return ");
        body += u';';
        // The value of a generator's own `return` is what `yield from` gives.
        if (analysis->HasYield())
            call = u"(yield from " + call + u")";
    } else {
        // The call stands for whole statements and so needs its own semicolon, unlike the
        // expression case. The prefixes below are put in front of the finished call.
        call += u';';
        // With `total` as the single output and `items` as input, the body ends in `return
        // $total;` and the selection becomes `$total = __new_func_name__($items);`.
        if (singleOutput) {
            const std::u16string& variable = outputs.Names().front();
            epilogue = u"return $" + variable + u";";
            call = u"$" + variable + u" = " + call;
        } else if (analysis->HasYield()) {
            // The generator's returned value is what `yield from` evaluates to.
            call = (analysis->HasReturn() ? u"return yield from " : u"yield from ") + call;
        } else if (analysis->HasReturn()) {
            // Outputs are reference parameters in this branch, which leaves the return value free
            // to carry the moved code's own `return` out of the caller.
            call = u"return " + call;
        }
    }
    if (!epilogue.empty())
        body += u"\n" + bodyIndent + epilogue;
    // The pooled sets go back here, so `inputs`, `outputs` and `parameters` must not be used below
    // this line.
    analysis->Dispose();

    // The insertion point already stands behind its line's indentation, so `head` is written
    // without any. The trailing `indent` restores it for the declaration or statement that is
    // pushed down.
    sink(TextReplacement{head + u" {\n" + body + u"\n" + indent + u"}\n\n" + indent, Span(insertion, 0)});
    sink(TextReplacement{call, elementsSpan});
}

// Constants.

ExtractConstantCodeAction::ExtractConstantCodeAction(Expression* expression, bool replaceAll)
    : ExtractCodeAction(
          KnownCodeActions::Get(replaceAll ? KnownAction::ExtractConstantAndReplace : KnownAction::ExtractConstant),
          std::u16string(PlaceholderName), u"Constant"),
      expression_(expression), replaceAll_(replaceAll) {
    if (!expression)
        throw ArgumentNullException("expression");
}

Span ExtractConstantCodeAction::AppliableSpan() const {
    return syntax::SyntaxFacts::EntireSpan(expression_);
}

// A new action over the same expression; this one keeps its own mode.
std::shared_ptr<IExtractConstantCodeAction> ExtractConstantCodeAction::WithReplaceAllInScope() const {
    return std::make_shared<ExtractConstantCodeAction>(expression_, true);
}

std::shared_ptr<IExtractConstantCodeAction> ExtractConstantCodeAction::WithReplaceOnlyExpression() const {
    return std::make_shared<ExtractConstantCodeAction>(expression_, false);
}

// Walks up from the expression until a type or the global code decides the placement. The
// innermost type wins, since `self::` in the expression's place refers to that type.
ExtractConstantCodeAction::Placement ExtractConstantCodeAction::ResolveConstantPlacement(Expression* expression) {
    Placement placement;
    LangElement* outermost = nullptr;
    for (LangElement* at = expression; at; at = at->ContainingElement()) {
        // Overwritten at each level, so the outermost function or member below the stopping point
        // remains: for a closure in a method the scope is the method.
        if (IsFunctionLike(at) || dynamic_cast<TypeMemberDecl*>(at))
            placement.Scope = at;
        if (auto* type = dynamic_cast<TypeDecl*>(at)) {
            placement.IsClassConstant = true;
            placement.ReferencePrefix = u"self::";
            placement.LinePosition = type->Span().Start();
            // One past the start of the body's span, so the constant goes in ahead of the members.
            // `LinePosition` stays at the type itself, whose line supplies the base indentation.
            placement.InsertionPoint = type->BodySpan().Start() + 1;
            break;
        }
        if (auto* global = NodeCast<GlobalCode>(at)) {
            // Without a statement to stand before, the insertion point stays -1 and the check
            // after the loop throws.
            if (!outermost)
                break;
            placement.InsertionPoint = placement.LinePosition = syntax::SyntaxFacts::EntireSpan(outermost).Start();
            // The global code is the scope only when no function or member was met on the way up.
            if (!placement.Scope)
                placement.Scope = global;
            break;
        }
        // Inside a namespace the constant goes before the namespace body's
        // statement, never before the `namespace` line.
        if (at->AsStatement() && !NodeCast<NamespaceDecl>(at) &&
            !(dynamic_cast<BlockStmt*>(at) && NodeCast<NamespaceDecl>(at->ContainingElement())) &&
            !(outermost && IsTopLevelStatement(outermost)))
            outermost = at;
    }
    if (placement.InsertionPoint < 0)
        throw InvalidOperationException("Cannot find suitable position for new constant.");
    return placement;
}

namespace {

/// Places where a constant cannot stand for the literal: `break`/`continue`
/// levels, `declare` values, the text parts of interpolated strings, enum
/// case values; and, for a class constant, code of a nested class, where
/// `self` is another class.
bool KeepsLiteral(const LangElement* element, const LangElement* scope, bool classConstant) {
    const LangElement* parent = element->ContainingElement();
    if (!parent)
        return false;
    // `break 2` must keep its number, while the value of a `return` may become a constant.
    if (auto* jump = NodeCast<JumpStmt>(parent); jump && jump->Type() != JumpStmt::Types::Return)
        return true;
    if (NodeCast<EnumCaseDecl>(parent))
        return true;
    // The scope itself is not tested, so a scope that is a type does not block its own code.
    for (const LangElement* at = parent; at && at != scope; at = at->ContainingElement()) {
        if (NodeCast<ConcatEx>(at) && dynamic_cast<const StringEncapsedExpression*>(at->ContainingElement()))
            return true;
        if (NodeCast<GlobalConstantDecl>(at) && NodeCast<DeclareStmt>(at->ContainingElement()))
            return true;
        if (classConstant && dynamic_cast<const TypeDecl*>(at))
            return true;
    }
    return false;
}

} // namespace

void ExtractConstantCodeAction::Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) {
    const DocumentText document(tokens, expression_);
    const Placement placement = ResolveConstantPlacement(expression_);
    std::u16string indent(LeadingBlanksOfLine(document.Text(), placement.LinePosition));
    // A member stands one level deeper than its type. A tab is added if the type's line starts
    // with one, otherwise four spaces, also when that line has no indentation.
    if (placement.IsClassConstant)
        indent += !indent.empty() && indent[0] == u'\t' ? u"\t" : u"    ";
    const std::u16string reference = std::u16string(placement.ReferencePrefix) + Placeholder();
    const Span span = syntax::SyntaxFacts::EntireSpan(expression_);
    // The value is the selected source text copied as written. For the literal `42` in an
    // unindented class this inserts an empty-line break, then `    const __new_const_name__ = 42;`
    // and a line end.
    sink(TextReplacement{u"\n" + indent + u"const " + Placeholder() + u" = " + std::u16string(document.Of(span)) +
                             u";\n",
                         Span(placement.InsertionPoint, 0)});
    if (!replaceAll_) {
        sink(TextReplacement{reference, span});
        return;
    }
    // From here on the selected expression gets no edit of its own; the walk finds it like any
    // other match.
    LangElement* scope = placement.Scope;
    // Global code inside a namespace: a name written there resolves in that
    // namespace, so only its own code refers to the new constant.
    if (NodeCast<GlobalCode>(scope))
        if (auto* ns = LookupContainingElement<NamespaceDecl>(expression_))
            scope = const_cast<NamespaceDecl*>(ns);
    const auto& comparer = syntax::comparison::SemanticComparer::Default();
    // An explicit stack instead of recursion, so deeply nested code does not use up the call
    // stack.
    std::vector<LangElement*> pending{scope};
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        // The scope or a child may be null.
        if (!element)
            continue;
        const Span at = element->Span();
        // Equal expressions that start before the declaration keep their literal, as the constant
        // is not yet declared there when global code runs.
        if (element != scope && at.IsValid() && at.Start() > placement.InsertionPoint && element->AsExpression() &&
            comparer.Equals(element, expression_) && !KeepsLiteral(element, scope, placement.IsClassConstant)) {
            sink(TextReplacement{reference, syntax::SyntaxFacts::EntireSpan(element)});
            // The children of a replaced expression are not visited, so no second replacement can
            // fall inside the first.
            continue;
        }
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        // Pushed in reverse so that they are popped in the listed order: for a, b, c the stack
        // receives c, b, a and a comes off first, with its whole subtree handled before b.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

} // namespace quorvale::php::refactoring::codeactions::extract
