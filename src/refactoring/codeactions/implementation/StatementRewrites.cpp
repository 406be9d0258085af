// Typed class constants, the closing and short open tags, closures to arrow
// functions or callables, simple namespaces, `switch` to `match` and
// `if`/`else` to `?:`.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/StatementProviders.h"

#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "parser/CodeSourceUnit.h"
#include "refactoring/helpers/AstUtils.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextSnap.h"
#include "text/Unicode.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::Tokens;

namespace {

// Copies the text into a string of its own, so that callers can join pieces with `+`.
std::u16string TextOf(const DocumentText& document, const LangElement* element) {
    return std::u16string(document.Of(CodeActionsHelper::FullSpan(element)));
}

} // namespace

// Typed class constants.

void ConstDeclListAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                       ConstDeclList& declaration, Span) const {
    // One type written before the name applies to the whole declaration, so a list of several
    // constants is refused, as is one that already has a type. Typed class constants need PHP 8.3.
    if (declaration.Type() || declaration.Constants().size() != 1 || !CodeActionsHelper::LanguageAllows(project, 8, 3))
        return;
    const ClassConstantDecl* constant = declaration.Constants()[0];
    if (!constant)
        return;
    // Without a type name for the initializer there is nothing to write, and the action is not
    // offered.
    const auto type = nodes::AstHelpers::GetExpressionTypeName(constant->Initializer());
    const Span nameSpan = constant->NameSpan();
    if (!type || !nameSpan.IsValid())
        return;
    const std::u16string typed = std::u16string(*type) + u" " + std::u16string(constant->Name().View());
    // Only the name is replaced, so modifiers and value stay untouched: in `const A = 1` the span
    // of `A` receives `int A`. The text is ready before the action runs, hence the unused token
    // buffer.
    result.push_back(std::make_shared<SimpleCodeAction>(u"Typed constant " + typed,
                                                        KnownCodeActions::Get(KnownAction::AddConstType), nameSpan,
                                                        [typed](TokensBuffer*) { return typed; }));
}

// The closing and the short open tag.

namespace {

// Gives null when the source unit is of another kind; callers then have to find the length of the
// text in another way.
const syntax::CodeSourceUnit* CodeUnitOf(const GlobalCode& root) {
    return dynamic_cast<const syntax::CodeSourceUnit*>(root.SourceUnit());
}

// An empty text counts as blank, so a tag at the very end of the text passes.
bool IsBlankText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return text::IsWhiteSpace(c); });
}

/// For a projected document: the PHP text starts the source, and only white
/// space follows its closing tag there. A test that cannot be made passes.
bool ProjectionAllows(const languageserver::projection::ITextProjection& projection, Span open, Span close) {
    using languageserver::projection::TextProjectionExtensions;
    int32_t start = -1;
    // A position one character inside the tag is mapped, so an opening tag at the start of the
    // source maps to 1; anything greater means that text stands before it.
    if (TextProjectionExtensions::TryMapToSource(projection, open.Start() + 1, true, start) && start > 1)
        return false;
    int32_t end = -1;
    std::shared_ptr<const text::snapshot::ITextSnap> source;
    // Both the mapped end of the tag and the source text are needed to look at what follows. If
    // either is missing, the test is skipped and passes.
    if (!TextProjectionExtensions::TryMapToSource(projection, close.End(), true, end) ||
        !TextProjectionExtensions::HasSourceSnapshot(projection, source))
        return true;
    const auto* snap = dynamic_cast<const text::snapshot::TextSnap*>(source.get());
    // The mapped end is checked against the snapshot before it is used as a span bound.
    if (!snap || end < 0 || end > snap->TextLength())
        return true;
    return IsBlankText(snap->GetText(Span::FromBounds(end, snap->TextLength())));
}

/// The statement the closing tag ends stays ended once the tag is gone.
std::u16string ClosingTagReplacement(std::u16string_view text, int32_t tagStart) {
    // White space before the tag is dropped from the view only, to find the last meaningful
    // character.
    std::u16string_view before = text.substr(0, static_cast<std::size_t>(tagStart));
    while (!before.empty() && text::IsWhiteSpace(before.back()))
        before.remove_suffix(1);
    // A statement that already ends in `;` needs nothing in place of the tag, and this answer
    // avoids a parse.
    if (before.ends_with(u';'))
        return {};
    // A `}` may end a block or a closure; only the parser knows. Without the
    // tag the text must parse as it did with it.
    auto unit = syntax::CodeSourceUnit::ParseCode(std::u16string(text.substr(0, static_cast<std::size_t>(tagStart))),
                                                  u"_", nullptr, nullptr, syntax::LanguageFeatures::PhpLevel84);
    // `echo 1 ?>` does not parse once cut before the tag, so the tag becomes `;`. `if ($a) { } ?>`
    // does parse, so the tag simply goes.
    return unit && unit->Ast() ? std::u16string() : std::u16string(u";");
}

} // namespace

// `span` is written only when the result is true. A projected document is judged by its source
// text, any other by its own text.
bool GlobalCodeCodeAction::HasRedundantClosingTag(const GlobalCode& root, Span& span) {
    const syntax::SourceUnit* unit = root.SourceUnit();
    const auto& regions = nodes::AstHelpers::GetCodeComments(unit)->PhpRegions();
    // With more than one region, text between them is output, so the closing tag has work to do.
    if (regions.size() != 1)
        return false;
    const auto [open, close] = regions.front();
    // An empty closing span means that the region runs to the end of the text without a tag.
    if (!open.IsValid() || !close.IsValid() || close.Length() == 0)
        return false;
    const auto* code = CodeUnitOf(root);
    const int32_t length = code ? code->CodeLength() : root.Span().End();
    const auto* projection = dynamic_cast<const languageserver::projection::ITextProjection*>(unit);
    if (projection && projection->ProjectionMapping()) {
        if (!ProjectionAllows(*projection, open, close))
            return false;
    } else {
        // Text before the opening tag would be output, so the tag must stand at offset 0.
        if (open.Start() != 0)
            return false;
        // The text decides, not the last top-level statement: HTML after the
        // tag may sit in the body of a simple namespace. Without the text
        // nothing is known.
        const DocumentText document(nullptr, &root);
        const std::u16string_view text = document.Text();
        // `substr` throws when its start lies beyond the end, so the start is capped at the text's
        // size; the rest is then empty and counts as blank.
        if (text.empty() || !IsBlankText(text.substr(std::min(text.size(), static_cast<std::size_t>(close.End())))))
            return false;
    }
    // The span takes in the white space after the tag, so that it goes too. The maximum keeps the
    // end from falling before the tag's own end.
    span = Span::FromBounds(close.Start(), std::max(length, close.End()));
    return true;
}

// Makes two independent offers: removing the closing tag, and spelling out each short opening tag.
// Each is made only where its own span touches the requested one.
void GlobalCodeCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*, GlobalCode& root,
                                        Span requested) const {
    Span closing;
    if (HasRedundantClosingTag(root, closing) && CodeActionsHelper::Touches(closing, requested)) {
        const GlobalCode* file = &root;
        // The start of the tag is all that the replacement needs, because only the text before it
        // decides between nothing and `;`.
        const int32_t tagStart = closing.Start();
        result.push_back(std::make_shared<SimpleCodeAction>(
            u"Remove redundant closing tag ?>", KnownCodeActions::Get(KnownAction::RemoveRedundantClosingTag), closing,
            [file, tagStart](TokensBuffer* tokens) {
                DocumentText document(tokens, file);
                return ClosingTagReplacement(document.Text(), tagStart);
            }));
    }
    for (const auto& [open, close] : nodes::AstHelpers::GetCodeComments(root.SourceUnit())->PhpRegions()) {
        // A length of 2 picks out `<?`; `<?=` has 3 characters and `<?php` has 5, so neither is
        // touched.
        if (!open.IsValid() || open.Length() != 2 || !CodeActionsHelper::Touches(open, requested))
            continue;
        const GlobalCode* file = &root;
        const Span tag = open;
        result.push_back(std::make_shared<SimpleCodeAction>(
            u"Replace shorthand syntax <?", KnownCodeActions::Get(KnownAction::ReplaceShorthandOpeningTag), tag,
            [file, tag](TokensBuffer* tokens) {
                DocumentText document(tokens, file);
                const std::u16string_view text = document.Text();
                const auto end = static_cast<std::size_t>(tag.End());
                // `<?php` must be followed by white space or the end of the text. `<?foo()` would
                // otherwise turn into `<?phpfoo()`, so a space is added there.
                if (end >= text.size() || text::IsWhiteSpace(text[end]))
                    return std::u16string(u"<?php");
                return std::u16string(u"<?php ");
            }));
    }
}

// Closures to arrow functions and to callables.

namespace {

/// A static closure in a constant expression (an attribute argument, a
/// constant's or enum case's value, a parameter or property default), where
/// no arrow function may stand.
bool InConstantExpression(const LambdaFunctionExpr& closure) {
    // Climbs from the closure and lets the first ancestor that fits either test decide.
    for (const LangElement* e = closure.ContainingElement(); e; e = e->ContainingElement()) {
        // These kinds are tested before the ones below, so a declaration that also counts as a
        // statement is still taken as a constant context.
        if (NodeCast<FormalParam>(e) || NodeCast<ConstantDecl>(e) || NodeCast<ConstDeclList>(e) ||
            NodeCast<GlobalConstDeclList>(e) || NodeCast<AttributeElement>(e) || NodeCast<FieldDecl>(e) ||
            NodeCast<EnumCaseDecl>(e))
            return true;
        // A statement or routine reached first means that the closure sits in ordinary code,
        // whatever encloses that code.
        if (NodeCast<Statement>(e) || NodeCast<FunctionDecl>(e) || NodeCast<MethodDecl>(e))
            return false;
    }
    return false;
}

// Decides which names count as readable from any scope. `HTTP_RAW_POST_DATA` is taken out of the
// lexer's list, so it must be a parameter or `use` item like other variables.
bool IsSuperGlobal(std::u16string_view name) {
    return name != u"HTTP_RAW_POST_DATA" && syntax::VariableName::IsAutoGlobalVariableName(name);
}

// These functions work on the variables or arguments of the function that calls them, so moving
// such a call into another scope changes its result. PHP function names ignore case, and so does
// the test.
bool IsScopeReadingFunction(const DirectFcnCall& call) {
    const std::u16string_view name = call.SimpleName().View();
    for (std::u16string_view reader : {u"compact", u"extract", u"get_defined_vars", u"func_get_args", u"func_get_arg",
                                       u"func_num_args", u"parse_str"})
        if (text::EqualsIgnoreAsciiCase(name, reader))
            return true;
    return false;
}

/// The arrow function sees the outer scope where the closure saw only its
/// parameters and `use` items: every variable the expression reads must be
/// one of those, `$this` or a superglobal, and nothing may read the scope
/// as a whole.
bool ReadsOnlyKnownVariables(const Expression* expression, const LambdaFunctionExpr& closure) {
    // In `function ($a) use ($b) { return $a + $b + $c; }` the known names are `a` and `b`. `$c`
    // is undefined in the closure, but an arrow function would pick it up from outside, so the
    // answer is false.
    std::vector<std::u16string_view> known;
    for (const FormalParam* parameter : closure.Signature().Parameters)
        if (parameter)
            known.push_back(parameter->Name().View());
    for (const FormalParam* item : closure.UseVariables())
        if (item)
            known.push_back(item->Name().View());
    const auto isKnown = [&](std::u16string_view name) {
        return name == u"this" || IsSuperGlobal(name) || std::find(known.begin(), known.end(), name) != known.end();
    };
    // Each pending element carries the parameters of the nested arrow functions around it. Every
    // child gets its own copy, so names from one nested function are not accepted in its siblings.
    std::vector<std::pair<LangElement*, std::vector<std::u16string_view>>> pending;
    pending.push_back({const_cast<Expression*>(expression), {}});
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        auto [element, own] = std::move(pending.back());
        pending.pop_back();
        if (!element)
            continue;
        // `$$name`, `include` and `eval` can reach variables that their text does not name, so no
        // check by name would do. A `yield` is refused as well.
        if (NodeCast<IndirectVarUse>(element) || NodeCast<IncludingEx>(element) || NodeCast<EvalEx>(element) ||
            NodeCast<YieldEx>(element) || NodeCast<YieldFromEx>(element))
            return false;
        // A method that happens to be called `compact` is not the scope-reading function, hence
        // the test for an object.
        if (const auto* call = NodeCast<DirectFcnCall>(element);
            call && !call->IsMemberOf() && IsScopeReadingFunction(*call))
            return false;
        // `$a->b` is also a variable use, but `b` names a property there. Its object `$a` is
        // reached later as a child and checked then.
        if (const auto* variable = NodeCast<DirectVarUse>(element); variable && !variable->IsMemberOf()) {
            const std::u16string_view name = variable->Variable().View();
            if (!isKnown(name) && std::find(own.begin(), own.end(), name) == own.end())
                return false;
        }
        if (const auto* nested = NodeCast<LambdaFunctionExpr>(element)) {
            if (!NodeCast<ArrowFunctionExpr>(element)) {
                // A closure reads only its `use` items from here.
                for (const FormalParam* item : nested->UseVariables())
                    if (item && !isKnown(item->Name().View()) &&
                        std::find(own.begin(), own.end(), item->Name().View()) == own.end())
                        return false;
                // The body of a nested closure has its own scope, so its variables say nothing
                // about this one and its children are not walked.
                continue;
            }
            // A nested arrow function sees the outer scope too, so its body is walked with its
            // parameters added: in `fn($x) => $x + $y`, `$x` is accepted and `$y` must be known.
            for (const FormalParam* parameter : nested->Signature().Parameters)
                if (parameter)
                    own.push_back(parameter->Name().View());
        }
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        for (LangElement* child : children)
            pending.push_back({child, own});
    }
    return true;
}

Span TypeSpan(const TypeRef* type) {
    return type ? syntax::SyntaxFacts::EntireSpan(type) : Span::Invalid();
}

// `static function ($a) use ($b): int { return $a + $b; }` becomes `static fn($a): int => $a +
// $b`. The `use` list is dropped, because an arrow function captures by value what it reads. The
// parentheses come from the signature's span.
std::u16string ArrowFunctionText(const DocumentText& document, const LambdaFunctionExpr& closure,
                                 const Expression& returned) {
    std::u16string text = closure.IsStatic() ? u"static fn" : u"fn";
    if (closure.Signature().ReturnsByReference)
        text += u'&';
    text += document.Of(closure.Signature().Span);
    if (const TypeRef* type = closure.ReturnType()) {
        text += u": ";
        text += document.Of(TypeSpan(type));
    }
    text += u" => ";
    text += document.Of(syntax::SyntaxFacts::EntireSpan(&returned));
    return text;
}

// Finds the `return` of a body that consists of nothing else. A bare `return;` gives null, since
// there is no expression to carry over.
const JumpStmt* LoneReturn(const LambdaFunctionExpr& closure) {
    const auto* body = NodeCast<BlockStmt>(closure.Body());
    if (!body || body->Statements().size() != 1)
        return nullptr;
    const auto* jump = NodeCast<JumpStmt>(body->Statements()[0]);
    return jump && jump->Type() == JumpStmt::Types::Return && jump->Expression() ? jump : nullptr;
}

// These two return types promise that no value comes back, so such a call can stand where the
// closure gave null.
bool IsVoidOrNever(const TypeRef* type) {
    const auto* primitive = NodeCast<PrimitiveTypeRef>(type);
    return primitive && (primitive->Type() == PrimitiveTypeRef::PrimitiveType::Void ||
                         primitive->Type() == PrimitiveTypeRef::PrimitiveType::Never);
}

// Starts at the element itself, and gives null if no root lies above it.
const GlobalCode* RootOf(const LangElement* element) {
    for (const LangElement* e = element; e; e = e->ContainingElement())
        if (const auto* root = NodeCast<GlobalCode>(e))
            return root;
    return nullptr;
}

/// The declared return type of the routine the call reaches, when this file
/// declares it: a function of that name, or a method of the closure's own
/// class called on `$this`, `self` or `static`. Null when unknown.
const TypeRef* CalleeReturnType(const FunctionCall& call, const LambdaFunctionExpr& closure) {
    if (const auto* direct = NodeCast<DirectFcnCall>(&call)) {
        const std::u16string_view name = direct->SimpleName().View();
        if (!direct->IsMemberOf()) {
            const GlobalCode* root = RootOf(&closure);
            if (!root)
                return nullptr;
            const TypeRef* found = nullptr;
            int32_t count = 0;
            // Matching declarations are counted instead of stopping at the first one, so that a
            // name declared twice can be told apart from a single one.
            for (const FunctionDecl* function : nodes::AstHelpers::GetDeclaredFunctions(root))
                if (function && text::EqualsIgnoreAsciiCase(function->Name().Name().View(), name)) {
                    found = function->ReturnType();
                    ++count;
                }
            // Two declarations of one name (conditional ones) may differ.
            return count == 1 ? found : nullptr;
        }
        const auto* receiver = NodeCast<DirectVarUse>(direct->IsMemberOf());
        // Only `$this` itself is accepted: the class of another receiver is not known here, and in
        // `$x->this->f()` the name `this` is a property.
        if (!receiver || receiver->IsMemberOf() || receiver->Variable().View() != u"this")
            return nullptr;
    } else if (const auto* staticCall = NodeCast<DirectStMtdCall>(&call)) {
        // Methods reached through `parent` belong to another class, so searching the closure's own
        // class would find the wrong declaration or none.
        if (!NodeCast<ReservedTypeRef>(staticCall->TargetType()) ||
            NodeCast<ReservedTypeRef>(staticCall->TargetType())->Type() == ReservedTypeRef::ReservedType::Parent)
            return nullptr;
    } else {
        return nullptr;
    }
    const TypeDecl* type = closure.ContainingType();
    if (!type)
        return nullptr;
    std::u16string_view method;
    if (const auto* direct = NodeCast<DirectFcnCall>(&call))
        method = direct->SimpleName().View();
    else
        method = NodeCast<DirectStMtdCall>(&call)->MethodName().Name().View();
    // Only methods written in the class body are searched, so an inherited one stays unknown and
    // gives null. Method names ignore case, as in PHP.
    for (const TypeMemberDecl* member : type->Members())
        if (const auto* declared = NodeCast<MethodDecl>(member);
            declared && text::EqualsIgnoreAsciiCase(declared->Name().View(), method))
            return declared->ReturnType();
    return nullptr;
}

/// Making `f(...)` evaluates the receiver at once, so it must be `$this` or
/// a by-value `use` item (a closure sees no other outer variable), or a
/// class name; a call of the closure's own parameter cannot be made early.
bool HasStableReceiver(const FunctionCall& call, const LambdaFunctionExpr& closure) {
    const auto isCapturedVariable = [&](const Expression* expression) {
        const auto* variable = NodeCast<DirectVarUse>(expression);
        if (!variable || variable->IsMemberOf())
            return false;
        if (variable->Variable().View() == u"this")
            return true;
        // A `use` item taken by reference may hold another value by the time the closure is
        // called, while the callable would fix the value now.
        for (const FormalParam* item : closure.UseVariables())
            if (item && !item->PassedByRef() && item->Name() == variable->Variable())
                return true;
        return false;
    };
    // A plain function has no receiver to evaluate, while for `$o->f()` the object `$o` has to be
    // captured.
    if (const auto* direct = NodeCast<DirectFcnCall>(&call))
        return !direct->IsMemberOf() || isCapturedVariable(direct->IsMemberOf());
    // For `$f()` the variable that holds the callee plays the part of the receiver. A dynamic
    // method name such as `$o->$m()` is refused.
    if (const auto* indirect = NodeCast<IndirectFcnCall>(&call))
        return !indirect->IsMemberOf() && isCapturedVariable(indirect->NameExpr());
    // `A::f()` names its class outright, whereas the class in `$c::f()` depends on a variable read
    // at call time.
    if (const auto* staticCall = NodeCast<DirectStMtdCall>(&call))
        return !NodeCast<IndirectTypeRef>(staticCall->TargetType());
    return false;
}

/// The closure adds nothing around the call: no declared or by-reference
/// return, and parameters that neither convert nor default their values.
bool IsPlainWrapper(const LambdaFunctionExpr& closure) {
    // A declared return type may convert or reject the callee's value, and a direct callable would
    // skip that step.
    if (closure.Signature().ReturnsByReference || closure.ReturnType())
        return false;
    // A type hint may convert or reject an argument, and a default supplies one that the callee
    // might demand, so either makes the closure more than a pass-through.
    for (const FormalParam* parameter : closure.Signature().Parameters)
        if (parameter && (parameter->TypeHint() || parameter->DefaultValue()))
            return false;
    return true;
}

} // namespace

// Offers two separate rewrites. The first turns a lone `return` into an arrow function; the second
// turns a body that is only a forwarding call into `f(...)`. A closure such as `function ($a) {
// return strlen($a); }` can get both.
void LambdaFunctionCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                            LambdaFunctionExpr& closure, Span requested) const {
    // An arrow function is a kind of closure node too, but it has no block body to rewrite.
    if (NodeCast<ArrowFunctionExpr>(&closure))
        return;
    const LambdaFunctionExpr* source = &closure;
    if (const JumpStmt* jump = LoneReturn(closure); jump && CodeActionsHelper::LanguageAllows(project, 7, 4)) {
        const Expression* returned = jump->Expression();
        // The offer is made from the `function` keyword up to the returned expression, not inside
        // that expression, where a nested closure may have offers of its own.
        const Span head = Span::FromBounds(closure.Span().Start(), syntax::SyntaxFacts::EntireSpan(returned).Start());
        // Arrow functions capture by value only, so a by-reference item would lose its link to the
        // outer variable.
        const bool byReferenceUse = std::any_of(closure.UseVariables().begin(), closure.UseVariables().end(),
                                                [](const FormalParam* item) { return item && item->PassedByRef(); });
        if (CodeActionsHelper::Touches(head, requested) && !(closure.IsStatic() && InConstantExpression(closure)) &&
            !byReferenceUse && ReadsOnlyKnownVariables(returned, closure))
            result.push_back(std::make_shared<SimpleCodeAction>(
                u"Convert to arrow function", KnownCodeActions::Get(KnownAction::ReplaceWithArrowFn), closure.Span(),
                [source, returned](TokensBuffer* tokens) {
                    return ArrowFunctionText(DocumentText(tokens, source), *source, *returned);
                }));
    }

    const auto* body = NodeCast<BlockStmt>(closure.Body());
    if (!body || body->Statements().size() != 1 || !CodeActionsHelper::LanguageAllows(project, 8, 1))
        return;
    const FunctionCall* call = nullptr;
    // Remembers whether the closure handed the call's value on; the callable does so in any case,
    // which matters for the test of the callee's return type below.
    bool returnsValue = false;
    if (const auto* statement = NodeCast<ExpressionStmt>(body->Statements()[0])) {
        call = NodeCast<FunctionCall>(statement->Expression());
    } else if (const JumpStmt* jump = LoneReturn(closure)) {
        call = NodeCast<FunctionCall>(jump->Expression());
        returnsValue = true;
    }
    // Functions that read their caller's scope refuse to be called dynamically.
    if (const auto* direct = NodeCast<DirectFcnCall>(call);
        direct && !direct->IsMemberOf() && IsScopeReadingFunction(*direct))
        return;
    // Besides a forwarding call, a stable receiver and a plain wrapper, this asks for a valid
    // argument span, because the callee's text is cut off where that span starts.
    if (!call || !CodeActionsHelper::IsForwardCall(closure.Signature().Parameters, call->CallSignature()) ||
        !call->CallSignature().Span().IsValid() || !HasStableReceiver(*call, closure) || !IsPlainWrapper(closure))
        return;
    // The closure returned null where the callable returns the callee's value.
    if (!returnsValue && !IsVoidOrNever(CalleeReturnType(*call, closure)))
        return;
    // Takes in everything before the argument list, so `$this->run($a)` gives `$this->run`, to
    // which `(...)` is added.
    const Span callee =
        Span::FromBounds(CodeActionsHelper::FullSpan(call).Start(), call->CallSignature().Span().Start());
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert to callable syntax", KnownCodeActions::Get(KnownAction::ReplaceWithCallableSyntax), closure.Span(),
        [source, callee](TokensBuffer* tokens) {
            return std::u16string(DocumentText(tokens, source).Of(callee)) + u"(...)";
        }));
}

// Simple namespaces.

void NamespaceDeclCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*,
                                           NamespaceDecl& declaration, Span requested) const {
    const BlockStmt* body = declaration.Body();
    const Span name = declaration.QualifiedName().Span();
    // The body must have room for its two braces, which are cut off by offset below. A namespace
    // without a name is refused, as PHP has no simple form for it.
    if (declaration.IsUnbracketed() || !body || !body->Span().IsValid() || body->Span().Length() < 2 ||
        !name.IsValid() || !CodeActionsHelper::Touches(name, requested))
        return;
    // Braced and simple declarations may not mix in one file.
    const GlobalCode* root = RootOf(&declaration);
    if (!root)
        return;
    const auto statements = root->Statements();
    // Exactly one namespace declaration may stand at the top level, because converting one of
    // several would leave the two forms side by side.
    if (std::count_if(statements.begin(), statements.end(),
                      [](const Statement* statement) { return NodeCast<NamespaceDecl>(statement) != nullptr; }) != 1)
        return;
    const NamespaceDecl* source = &declaration;
    const Span block = body->Span();
    result.push_back(std::make_shared<SimpleCompoundCodeAction>(
        u"Convert to simple namespace syntax", KnownCodeActions::Get(KnownAction::ReplaceWithSimpleNamespace),
        declaration.Span(),
        [source, name, block](TokensBuffer* tokens, const ICompoundCodeAction::ReplacementSink& sink) {
            DocumentText document(tokens, source);
            // The three replacements use neighbouring spans that do not overlap. In `namespace A {
            // echo 1; }` the name ends at 11 and the block is 12 to 23: `;` replaces 11 to 13, the
            // brace at 22 is deleted, and the body is 13 to 22.
            sink({u";", Span::FromBounds(name.End(), block.Start() + 1)});
            sink({u"", Span(block.End() - 1, 1)});
            const Span inner = Span::FromBounds(block.Start() + 1, block.End() - 1);
            // The body is brought to the indent of the `namespace` line itself, since it no longer
            // sits inside a block.
            const std::u16string indent = CodeActionsHelper::IndentStringAt(document.Text(), source->Span().Start());
            // Without the editor's tokens the text is lexed here: string
            // lines must be known either way.
            std::unique_ptr<TokensBuffer> local;
            // `local` is declared outside this branch so that the buffer `tokens` points to still
            // lives when AdjustIndent reads it.
            if (!tokens) {
                local = std::make_unique<TokensBuffer>(
                    std::make_shared<text::snapshot::TextSnap>(nullptr, std::u16string(document.Text()), 0),
                    syntax::LanguageFeatures::PhpLevel85);
                tokens = local.get();
            }
            sink({CodeActionsHelper::AdjustIndent(document.Of(inner), indent, tokens, inner.Start()), inner});
        }));
}

// Switch to match.

namespace {

/// A numeric string compares with `==` as a number, so only the others
/// compare alike under `==` and `===`.
bool IsNumericString(std::u16string_view text) {
    const auto isSpace = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    // Reads, in order, optional white space, a sign, digits with an optional fraction, an exponent
    // and trailing white space. Two such strings can be equal under `==` and differ under `===`:
    // "1e3" and "1000" are both one thousand.
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Digits on both sides of the point share one count, so ".5" and "5." are numeric while "."
    // and "-" are not.
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i, ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is read ahead with `at`, and `i` moves only if digits were found. In "1e"
        // `i` stays on the `e`, so the string is not taken as numeric.
        std::size_t at = i + 1;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        std::size_t exponent = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            ++at, ++exponent;
        if (exponent > 0)
            i = at;
    }
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // Anything left over, as in "12abc", makes the string non-numeric.
    return i == text.size();
}

/// Analysis types the subject as `int` alone, as `string` alone, or as one
/// class alone (`enumName`).
enum class SubjectType { Other, Int, String, Class };

// `className` is written only when the result is `Class`. Failed, mixed or empty inference gives
// `Other`, which no arm can match later.
SubjectType TypeOfSubject(const Expression* subject, syntax::QualifiedName& className) {
    nodes::AstExtension::InferedType type;
    if (!nodes::AstExtension::TryInferType(subject, type, true) || !type.Context || type.Mask.IsMixed())
        return SubjectType::Other;
    using controlflow::typeref::TypeRefMask;
    const uint64_t bits = type.Mask.Value & TypeRefMask::TypeBitsMask;
    if (bits == 0)
        return SubjectType::Other;
    // The mask must hold a single type whose bits all belong to objects, so neither a union of
    // classes nor a nullable class qualifies.
    if (const auto types = type.Context->GetTypes(type.Mask);
        types.Count() == 1 && (bits & type.Context->ObjectsMask().Value) == bits) {
        const auto& entry = *types.begin();
        if (entry.IsObject() && !entry.IsPrimitive() && !entry.IsLambda() && !entry.IsTemplate()) {
            className = entry.QualifiedName();
            return SubjectType::Class;
        }
    }
    TypeRefMask selected;
    // Comparing the selected bits with all bits rules out unions: for `int|string` the number part
    // covers only some of them. Doubles are refused separately, because they are numbers too.
    if (type.Context->IsNumber(type.Mask, selected) && (selected.Value & TypeRefMask::TypeBitsMask) == bits &&
        !type.Context->IsDouble(type.Mask))
        return SubjectType::Int;
    if (type.Context->IsString(type.Mask, selected) && (selected.Value & TypeRefMask::TypeBitsMask) == bits)
        return SubjectType::String;
    return SubjectType::Other;
}

// Without a project, its tables or the class in them, the answer is no, and the `switch` is kept.
bool IsEnum(const nodes::project::IProject* project, const syntax::QualifiedName& name) {
    const auto tables = project ? project->Tables() : nullptr;
    const auto type = tables ? tables->GetClass(name) : nullptr;
    return type && type->IsEnum();
}

/// `==` of the switch and `===` of the match agree on every arm: int
/// literals on an int, non-numeric string literals on a string, or the
/// constants of one enum on a value of that enum (enum values equal only
/// themselves).
bool ComparesAlike(const nodes::project::IProject* project, const Expression* subject,
                   const std::vector<CodeActionsHelper::SwitchItem>& items) {
    syntax::QualifiedName className;
    const SubjectType type = TypeOfSubject(subject, className);
    // Each flag starts out true and is cleared by the first case value that does not fit; a
    // `default` arm has no value and clears none. A mix such as `1` and `'a'` clears them all.
    bool ints = true;
    bool strings = true;
    bool enumCases = type == SubjectType::Class;
    for (const auto& item : items) {
        if (!item.CaseValue)
            continue;
        ints = ints && NodeCast<LongIntLiteral>(item.CaseValue);
        const auto* literal = NodeCast<StringLiteral>(item.CaseValue);
        std::u16string holder;
        strings = strings && literal && !IsNumericString(helpers::AstUtils::TextOf(*literal, holder));
        const auto* constant = NodeCast<ClassConstUse>(item.CaseValue);
        // The class named in the case must be the subject's own, so a constant of another class
        // keeps the enum rule from applying.
        const auto name = constant && constant->TargetType() ? constant->TargetType()->QualifiedName() : std::nullopt;
        enumCases = enumCases && name && *name == className;
    }
    // The literals alone are not enough: `case 1` on a string subject matches "1" under `==` but
    // not under `===`, so the type of the subject has to agree as well.
    return (ints && type == SubjectType::Int) || (strings && type == SubjectType::String) ||
           (enumCases && IsEnum(project, className));
}

} // namespace

void SwitchStmtCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                        SwitchStmt& switchStmt, Span) const {
    // `match` needs PHP 8.0.
    if (switchStmt.Cases().empty() || !switchStmt.SwitchValue() || !CodeActionsHelper::LanguageAllows(project, 8, 0))
        return;
    std::vector<CodeActionsHelper::SwitchItem> items;
    if (!CodeActionsHelper::IsSimpleSwitch(switchStmt, items))
        return;
    // A value no case takes passes a switch but makes a match throw.
    if (std::none_of(items.begin(), items.end(), [](const auto& item) { return !item.CaseValue; }))
        return;
    const Expression* target = nullptr;
    // All arms must return, or all must assign to the same variable, as the single `match` yields
    // one value. `target` stays null in the first case, and that later chooses between `return
    // match` and `$x = match`.
    const bool returns = CodeActionsHelper::AllIsReturn(&items);
    if (!returns && !CodeActionsHelper::AllIsAssignmentToSameVariable(&items, target))
        return;
    if (!ComparesAlike(project, switchStmt.SwitchValue(), items))
        return;
    const SwitchStmt* source = &switchStmt;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert switch to match", KnownCodeActions::Get(KnownAction::SwitchToMatch), switchStmt.Span(),
        [source, items = std::move(items), target](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            const std::u16string indent = CodeActionsHelper::IndentStringAt(document.Text(), source->Span().Start());
            std::u16string text = target ? TextOf(document, target) + u" = match (" : u"return match (";
            text += TextOf(document, source->SwitchValue());
            text += u") {\r\n";
            // Arms keep the order of the cases. For `$a` with case 1 assigning `'a'` to `$x` and a
            // default assigning `'b'`, the text is `$x = match ($a) {`, `1 => 'a',`, `default =>
            // 'b',` and `};`.
            for (const auto& item : items) {
                text += indent + u"  ";
                text += item.CaseValue ? TextOf(document, item.CaseValue) : u"default";
                text += u" => ";
                text += TextOf(document, target ? item.Assignment->RValue() : item.ReturnValue);
                text += u",\r\n";
            }
            text += indent + u"};";
            return text;
        }));
}

// `if`/`else` to `?:`, and `if` chains to `switch`.

namespace {

/// The lone expression of an expression statement, or of a block holding one.
const Expression* SingleExpression(const Statement* statement) {
    // Unwraps one level of braces, so `{ $x = 1; }` and `$x = 1;` are treated alike; an empty
    // block or one with several statements gives null.
    if (const auto* block = NodeCast<BlockStmt>(statement)) {
        if (block->Statements().size() != 1)
            return nullptr;
        statement = block->Statements()[0];
    }
    const auto* expression = NodeCast<ExpressionStmt>(statement);
    return expression ? expression->Expression() : nullptr;
}

// Accepts only `=`. A compound operator such as `.=` also reads its target, and the rewrite writes
// a plain `=`.
const ValueAssignEx* PlainAssignment(const Statement* statement) {
    const auto* assign = NodeCast<ValueAssignEx>(SingleExpression(statement));
    return assign && assign->Operation() == Operations::AssignValue && assign->Target() && assign->RValue() ? assign
                                                                                                            : nullptr;
}

void AddConditionalExpression(CodeActionList& result, IfStmt& ifStmt) {
    const ConditionalStmt* first = ifStmt.Conditions();
    const ConditionalStmt* second = first ? first->Next() : nullptr;
    // Requires exactly an `if` and an `else`: a second clause with a condition is an `elseif`, and
    // a nested `if` under the `else` is an `else if`.
    if (!second || second->Next() || second->Condition() || !first->Condition() ||
        NodeCast<IfStmt>(second->Statement()))
        return;
    const Span condition = syntax::SyntaxFacts::EntireSpan(first->Condition());
    // Conditions of 128 characters or more are not offered, which keeps the resulting single line
    // readable.
    if (!condition.IsValid() || condition.Length() >= 128)
        return;
    const ValueAssignEx* whenTrue = PlainAssignment(first->Statement());
    const ValueAssignEx* whenFalse = PlainAssignment(second->Statement());
    // Both branches must assign to the same target, since it is written only once in the result.
    if (!whenTrue || !whenFalse ||
        !syntax::comparison::SemanticComparer::Default().Equals(whenTrue->Target(), whenFalse->Target()))
        return;
    // Written once, the target is evaluated before the condition.
    if (!CodeActionsHelper::IsSideEffectFree(whenTrue->Target()))
        return;
    const Expression* tested = first->Condition();
    // The condition's own parentheses are removed here because the new text adds a pair: `if ($a)`
    // with `$x = 1` and `$x = 2` gives `$x = ($a) ? 1 : 2;` and not `(($a))`.
    if (const auto* parenthesised = NodeCast<EncapsedExpression>(tested); parenthesised && parenthesised->Expression())
        tested = parenthesised->Expression();
    const IfStmt* source = &ifStmt;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Replace with ?:", KnownCodeActions::Get(KnownAction::ReplaceWithConditionalExpression), ifStmt.Span(),
        [source, tested, whenTrue, whenFalse](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            std::u16string text = TextOf(document, whenTrue->Target());
            text += u" = (";
            text += document.Of(syntax::SyntaxFacts::EntireSpan(tested));
            text += u") ? ";
            // The middle value is enclosed by `?` and `:`, so it needs no operand treatment,
            // unlike the last one.
            text += TextOf(document, whenTrue->RValue());
            text += u" : ";
            // `$x = $c ? 1 : $y ?: 2` does not compile, nor does an
            // assignment there read as one.
            text += CodeActionsHelper::Operand(document, whenFalse->RValue(), Tokens::T_QUESTION, false);
            text += u";";
            return text;
        }));
}

void AddSwitch(CodeActionList& result, IfStmt& ifStmt, Span requested) {
    const ConditionalStmt* first = ifStmt.Conditions();
    // The offer is tied to the header of the first clause, so it does not appear from inside the
    // branches.
    if (!first || !first->Condition() || !CodeActionsHelper::Touches(syntax::SyntaxFacts::HeaderSpan(first), requested))
        return;
    // `else if`: the outer chain offers the action.
    if (const auto* outer = NodeCast<IfStmt>(ifStmt.ContainingElement())) {
        // Finds the outer statement's last clause. This `if` counts as an `else if` only when it
        // is that clause's direct statement; inside braces the containing element is a block and
        // it gets its own offer.
        const ConditionalStmt* last = outer->Conditions();
        while (last && last->Next())
            last = last->Next();
        if (last && last->Statement() == &ifStmt)
            return;
    }
    const Expression* subject = nullptr;
    // `subject` receives the value that the conditions compare; without one common value there is
    // nothing to switch on.
    if (!CodeActionsHelper::CanBeConvertedToSwitch(ifStmt, subject) || !subject)
        return;
    // Evaluated once instead of once per condition.
    if (!CodeActionsHelper::IsSideEffectFree(subject))
        return;
    const IfStmt* source = &ifStmt;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert to switch", KnownCodeActions::Get(KnownAction::ReplaceWithSwitch), ifStmt.Span(),
        [source, subject](TokensBuffer* tokens) { return ConvertIfToSwitch(*source, *subject, tokens); }));
}

/// The alternative syntax: the statement's span ends before its `endif;`,
/// which a rewrite of the span would leave behind.
bool HasColonBlocks(const IfStmt& ifStmt) {
    // One clause in colon form is enough to rule the whole statement out.
    for (const ConditionalStmt* clause = ifStmt.Conditions(); clause; clause = clause->Next())
        if (NodeCast<ColonBlockStmt>(clause->Statement()))
            return true;
    return false;
}

} // namespace

void IfStmtCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*, IfStmt& ifStmt,
                                    Span requested) const {
    // This guard has to come before both offers, as each of them replaces the span of the whole
    // `if`.
    if (HasColonBlocks(ifStmt))
        return;
    AddConditionalExpression(result, ifStmt);
    AddSwitch(result, ifStmt, requested);
}

void MethodDeclCodeAction::ResolveTyped(CodeActionList&, const nodes::project::IProject*, MethodDecl&, Span) const {}

void FormalParamCodeAction::ResolveTyped(CodeActionList&, const nodes::project::IProject*, FormalParam&, Span) const {}

} // namespace quorvale::php::refactoring::codeactions::implementation
