// `is_null`, `array_merge`, `define` and `json_decode` calls in their modern forms.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"

#include "nodes/AstExtension.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/query/QueryExtensions.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"

#include <array>
#include <vector>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::Tokens;
using syntax::comparison::SemanticEqualityExtensions;
using ICodeActionSink = ICompoundCodeAction::ReplacementSink;

namespace {

// PHP function names ignore ASCII case, so `IS_NULL($x)` matches too. Just the last segment is
// compared: `Foo\define()` passes here and is turned away by IsWrittenWithNamespace.
bool NameIs(const DirectFcnCall& call, std::u16string_view name) {
    return text::EqualsIgnoreAsciiCase(call.SimpleName().Value().View(), name);
}

/// `Foo\bar()` names another function than `bar()`; a leading "\" alone is fine.
bool IsWrittenWithNamespace(const DirectFcnCall& call, const DocumentText& document) {
    std::u16string_view written = document.Of(call.NameSpan());
    // One leading backslash goes before the search: `\define` leaves `define` and gives false,
    // while `\Foo\define` leaves `Foo\define` and gives true.
    if (!written.empty() && written.front() == u'\\')
        written.remove_prefix(1);
    return written.find(u'\\') != std::u16string_view::npos;
}

Span ArgumentExpressionSpan(const ActualParam& argument) {
    return CodeActionsHelper::FullSpan(argument.Expression());
}

// --- is_null -----------------------------------------------------------------

void StrictNullComparison(CodeActionList& result, DirectFcnCall& call) {
    const ActualParam& argument = call.CallSignature().Parameters()[0];
    if (!argument.Expression() || argument.IsSpread())
        return;
    // Climbs from the call through the negations and `== true` tests around it, so the replacement
    // swallows them as well. `!is_null($x) == true` takes one step for `!`, which flips the flag,
    // and one for `== true`, which doesn't, and ends as `$x !== null`; `!!is_null($x)` flips twice
    // and ends as `$x === null`.
    bool negated = false;
    const LangElement* outermost = &call;
    while (const LangElement* parent = outermost->ContainingElement()) {
        const auto* expression = parent->AsExpression();
        if (!expression)
            break;
        if (SemanticEqualityExtensions::IsLogicNegation(expression) == outermost->AsExpression()) {
            negated = !negated;
            outermost = parent;
            continue;
        }
        // Just the form with `true` on the right is absorbed. For `true == is_null($x)` the climb
        // stops, and the call alone is replaced inside the comparison.
        const auto* equal = NodeCast<BinaryEx>(parent);
        if (equal && equal->Operation() == Operations::Equal && equal->Left() == outermost &&
            SemanticEqualityExtensions::IsTrueConstant(equal->Right())) {
            outermost = parent;
            continue;
        }
        break;
    }
    const std::u16string op = negated ? u"!==" : u"===";
    const Expression* value = argument.Expression();
    const LangElement* replaced = outermost;
    const DirectFcnCall* source = &call;
    // The callback keeps bare pointers into the syntax tree, so the tree has to outlive the
    // action; the operator text is captured by value.
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"replace with " + op + u" null", KnownCodeActions::Get(KnownAction::ReplaceWithStrictNullEqual),
        replaced->Span(), [source, value, replaced, op](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            std::u16string text = CodeActionsHelper::Operand(document, value, Tokens::T_IS_IDENTICAL, true);
            text += u' ';
            text += op;
            text += u" null";
            // The comparison binds more loosely than the call it replaces. In `is_null($x) . 'a'`
            // the bare text would compare `$x` with `null . 'a'`, hence the check against the
            // surroundings of the replaced element.
            return CodeActionsHelper::Parenthesize(
                text, CodeActionsHelper::NeedsParentheses(CodeActionsHelper::LevelOf(Tokens::T_IS_IDENTICAL), replaced));
        }));
}

// --- array_merge ---------------------------------------------------------------

bool HasKeyedItem(const ArrayEx& array) {
    for (const ArrayItem& item : array.Items())
        if (item.Index())
            return true;
    return false;
}

Span ItemStart(const ArrayItem& item) {
    const Expression* first = item.Index() ? item.Index() : item.Value();
    return CodeActionsHelper::FullSpan(first);
}

// Sends small edits instead of one new text, so whatever lies between them stays as written; an
// edit without text deletes its span. `array_merge([1, 2], $b)` becomes `[1, 2, ...$b]`:
// `array_merge(` turns into `[`, the inner brackets go, `...` is put before `$b` and `)` turns
// into `]`.
void ArrayMergeToSpread(const DirectFcnCall& call, const ICodeActionSink& sink) {
    const CallSignature& signature = call.CallSignature();
    const Span callSpan = call.Span();
    sink({u"[", Span::FromBounds(CodeActionsHelper::FullSpan(&call).Start(), signature.Span().Start() + 1)});
    const auto arguments = signature.Parameters();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const ActualParam& argument = arguments[i];
        const Span expression = ArgumentExpressionSpan(argument);
        if (argument.Named() && argument.Start() < expression.Start())
            sink({std::nullopt, Span::FromBounds(argument.Start(), expression.Start())});
        const auto* array = NodeCast<ArrayEx>(argument.Expression());
        // Integer keys of an inlined literal would stay as written, where the
        // merge renumbers them: a keyed literal is spread instead.
        if (array && array->Operation() == Operations::Array && !HasKeyedItem(*array)) {
            const auto items = array->Items();
            if (!items.empty() && !items.front().IsEmpty()) {
                // The closing bracket goes with everything after the last value, a trailing comma
                // included. In `array_merge([1, 2,], $b)` that cut takes `,]`; leaving the comma
                // would put two in a row before `...$b`.
                const ArrayItem* last = CodeActionsHelper::LastItem(array);
                // A first item `...$a` loses its dots to this cut, which ends at `$a`, so they are
                // written back.
                sink({items.front().IsSpread() ? std::optional<std::u16string>(u"...") : std::nullopt,
                      Span::FromBounds(array->Span().Start(), ItemStart(items.front()).Start())});
                sink({std::nullopt,
                      Span::FromBounds(CodeActionsHelper::FullSpan(last->Value()).End(), array->Span().End())});
            } else if (i + 1 < arguments.size()) {
                // An empty literal adds nothing and leaves together with the comma after it:
                // `array_merge([], $b)` becomes `[...$b]`.
                sink({std::nullopt, Span::FromBounds(argument.Start(), arguments[i + 1].Start())});
            } else if (i > 0) {
                // With no argument after it, the cut starts at the end of the previous expression
                // and takes the comma before it: `array_merge($a, [])` becomes `[...$a]`.
                sink({std::nullopt,
                      Span::FromBounds(ArgumentExpressionSpan(arguments[i - 1]).End(), expression.End())});
            } else {
                // The sole argument: `array_merge([])` becomes `[]`.
                sink({std::nullopt, Span::FromBounds(argument.Start(), expression.End())});
            }
            continue;
        }
        sink({u"...", Span(expression.Start(), 0)});
    }
    sink({u"]", Span(callSpan.End() - 1, 1)});
}

// --- define --------------------------------------------------------------------

bool IsTopLevel(const ExpressionStmt& statement) {
    // The `const` statement is allowed at the top level only and puts its name into the current
    // namespace, whereas `define('X', 1)` makes a global `X`. So the climb has to reach the file's
    // root through nothing but unnamed namespaces; an `if`, a function or `namespace Foo;` ends it
    // with false.
    for (const LangElement* ancestor = statement.ContainingElement(); ancestor; ancestor = ancestor->ContainingElement()) {
        if (NodeCast<GlobalCode>(ancestor))
            return true;
        if (const auto* ns = NodeCast<NamespaceDecl>(ancestor)) {
            if (!ns->QualifiedName().QualifiedName().Namespaces().empty() ||
                !ns->QualifiedName().QualifiedName().Name().Value().View().empty())
                return false;
            continue;
        }
        // The body of a braced global namespace block.
        if (NodeCast<BlockStmt>(ancestor) && NodeCast<NamespaceDecl>(ancestor->ContainingElement()))
            continue;
        return false;
    }
    return false;
}

std::shared_ptr<ICodeAction> DefineToConst(DirectFcnCall& call) {
    // `define()` yields a value and `const` doesn't, so the call has to be a whole statement.
    const auto* statement = NodeCast<ExpressionStmt>(call.ContainingElement());
    if (!statement || call.CallSignature().IsCallableConvert() || !IsTopLevel(*statement))
        return nullptr;
    const auto arguments = call.CallSignature().Parameters();
    if (arguments.size() < 2 || arguments[0].IsSpread() || arguments[1].IsSpread())
        return nullptr;
    const auto* literal = NodeCast<StringLiteral>(arguments[0].Expression());
    if (!literal || literal->Contains8bitText())
        return nullptr;
    // Labels can swap the arguments. A first one labelled `value:` is turned away, while
    // `constant_name:` passes.
    if (arguments[0].Named() && arguments[0].Name()->Name().View().find(u"name") == std::u16string_view::npos)
        return nullptr;
    const std::u16string name = literal->ToString();
    // `define()` takes names that `const` can't spell: `define('my-const', 1)` stays as it is.
    if (!syntax::SyntaxFacts::IsValidIdentifier(name, false) || CodeActionsHelper::IsReservedWord(name) || nodes::AstExtension::IsReservedConstantName(name))
        return nullptr;
    // `const` needs a constant expression. The test is narrower than that: `time()` fails it, and
    // so does `1 + 2`.
    const Expression* value = arguments[1].Expression();
    if (!NodeCast<Literal>(value) && !NodeCast<GlobalConstUse>(value))
        return nullptr;
    // A third argument other than `false` has no counterpart in `const`.
    if (arguments.size() > 2 && arguments[2].Expression() &&
        !SemanticEqualityExtensions::IsFalseConstant(arguments[2].Expression()))
        return nullptr;
    if (arguments.size() > 3)
        return nullptr;
    const DirectFcnCall* source = &call;
    // Just the call is replaced and the statement's own `;` stays, so the new text has none:
    // `define('LIMIT', 10);` becomes `const LIMIT = 10;`.
    return std::make_shared<SimpleCodeAction>(
        u"const " + name, KnownCodeActions::Get(KnownAction::ReplaceWithConst), call.Span(),
        [source, name, value](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            return u"const " + name + u" = " + std::u16string(document.Of(CodeActionsHelper::FullSpan(value)));
        });
}

// --- json_decode -----------------------------------------------------------------

bool IsGlobalConstant(const Expression* expression, std::u16string_view name) {
    const auto* constant = NodeCast<GlobalConstUse>(expression);
    if (!constant)
        return false;
    const syntax::QualifiedName& written = constant->FullName().UntranslatedName();
    // Case matters here, unlike for functions and classes, because PHP constant names are
    // case-sensitive.
    return written.Namespaces().empty() && written.Name().Value().View() == name;
}

// One matching type is enough, so `catch (Foo | JsonException $e)` qualifies. `Exception` and
// `Throwable` count because a handler for either also receives a JsonException; a name carrying a
// namespace is passed over.
bool CatchesJsonException(const CatchItem& item) {
    std::vector<const TypeRef*> types;
    if (const auto* multiple = NodeCast<MultipleTypeRef>(item.TargetType()))
        types.assign(multiple->MultipleTypes().begin(), multiple->MultipleTypes().end());
    else if (item.TargetType())
        types.push_back(item.TargetType());
    for (const TypeRef* type : types) {
        const std::optional<syntax::QualifiedName> name = type ? type->QualifiedName() : std::nullopt;
        if (!name || !name->Namespaces().empty())
            continue;
        const std::u16string_view base = name->Name().Value().View();
        if (text::EqualsIgnoreAsciiCase(base, u"JsonException") || text::EqualsIgnoreAsciiCase(base, u"Exception") ||
            text::EqualsIgnoreAsciiCase(base, u"Throwable"))
            return true;
    }
    return false;
}

// Any direct use counts, an assignment or one in a nested closure too, unless it is a member of
// another expression. A catch without a variable gives false at once. The walk keeps its own stack
// and leaves the tree unchanged.
bool ReadsVariable(const LangElement* body, const DirectVarUse* variable) {
    if (!variable)
        return false;
    std::vector<LangElement*> pending{const_cast<LangElement*>(body)};
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        if (const auto* use = NodeCast<DirectVarUse>(element);
            use && !use->IsMemberOf() && use->Variable() == variable->Variable())
            return true;
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return false;
}

/// Decoding only to learn whether the text is valid JSON. The flags must be
/// exactly JSON_THROW_ON_ERROR: without it the catch never ran, and
/// json_validate refuses the other flags with a ValueError.
std::shared_ptr<ICodeAction> VoidJsonDecode(const nodes::project::IProject* project, DirectFcnCall& call) {
    const auto* statement = NodeCast<ExpressionStmt>(call.ContainingElement());
    const auto* block = statement ? NodeCast<BlockStmt>(statement->ContainingElement()) : nullptr;
    const auto* attempt = block ? NodeCast<TryStmt>(block->ContainingElement()) : nullptr;
    // The whole `try` is replaced, so it may hold nothing else: a second statement, another catch
    // or a `finally` would be lost.
    if (!attempt || attempt->Body() != block || block->Statements().size() != 1 || attempt->Catches().size() != 1 ||
        attempt->FinallyItem())
        return nullptr;
    // PHP has json_validate() from 8.3 on.
    if (!CodeActionsHelper::LanguageAllows(project, 8, 3) || call.CallSignature().IsCallableConvert())
        return nullptr;
    const auto arguments = call.CallSignature().Parameters();
    const Expression* flags = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].IsSpread())
            return nullptr;
        if (arguments[i].Named() ? arguments[i].Name()->Name().View() == u"flags" : i == 3)
            flags = arguments[i].Expression();
    }
    if (!IsGlobalConstant(flags, u"JSON_THROW_ON_ERROR"))
        return nullptr;
    // The handler's body moves into an `if`, where no exception is caught, so it must not touch
    // the catch variable.
    const CatchItem* handler = attempt->Catches()[0];
    if (!handler || !handler->Body() || !CatchesJsonException(*handler) ||
        ReadsVariable(handler->Body(), handler->Variable()))
        return nullptr;
    const DirectFcnCall* source = &call;
    const bool inNamespace = LookupContainingElement<NamespaceDecl>(&call) != nullptr;
    return std::make_shared<SimpleCodeAction>(
        syntax::QualifiedName(controlflow::NameUtils::SpecialNames::JsonValidate()).ToString(),
        KnownCodeActions::Get(KnownAction::ReplaceWithJsonValidate), attempt->Span(),
        [source, handler, inNamespace](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            std::u16string text = u"if (";
            // The backslash ties the call to the global function, even if the namespace has its
            // own `json_validate`.
            if (inNamespace)
                text += u'\\';
            text += u"json_validate(";
            const auto arguments = source->CallSignature().Parameters();
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                // json_validate() takes the text, the depth and the flags, with no `associative`;
                // the throw flag is left out as well. `json_decode($s, true, 512,
                // JSON_THROW_ON_ERROR)` drops indexes 1 and 3 and gives `json_validate($s, 512)`.
                const bool associative =
                    arguments[i].Named() ? arguments[i].Name()->Name().View() == u"associative" : i == 1;
                if (associative || IsGlobalConstant(arguments[i].Expression(), u"JSON_THROW_ON_ERROR"))
                    continue;
                if (i > 0)
                    text += u", ";
                text += document.Of(Span::FromBounds(arguments[i].Start(), ArgumentExpressionSpan(arguments[i]).End()));
            }
            text += u") === false) ";
            text += document.Of(handler->Body());
            return text;
        });
}

} // namespace

// Picks the rewrite by name. `define` and `json_decode` are handled as whole statements only,
// since their rewrites yield no value; `is_null` and `array_merge` become expressions and may
// stand inside larger ones.
void DirectFcnCallAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                       DirectFcnCall& call, Span) const {
    if (call.IsMemberOf() || call.CallSignature().IsCallableConvert() || NodeCast<DirectFcnCall::CloneFcnCall>(&call))
        return;
    if (!NameIs(call, u"json_decode") && !NameIs(call, u"define") && !NameIs(call, u"is_null") &&
        !NameIs(call, u"array_merge"))
        return;
    // Only now the text: finding it climbs to the root.
    DocumentText document(nullptr, &call);
    if (IsWrittenWithNamespace(call, document))
        return;
    if (NodeCast<ExpressionStmt>(call.ContainingElement())) {
        if (NameIs(call, u"json_decode")) {
            if (auto action = VoidJsonDecode(project, call))
                result.push_back(std::move(action));
        } else if (NameIs(call, u"define")) {
            if (auto action = DefineToConst(call))
                result.push_back(std::move(action));
        }
    }
    const auto arguments = call.CallSignature().Parameters();
    // StrictNullComparison reads argument 0 without checking the count, so it is settled here.
    if (NameIs(call, u"is_null") && arguments.size() == 1) {
        StrictNullComparison(result, call);
    } else if (NameIs(call, u"array_merge") &&
               CodeActionsHelper::CanConvertArrayMergeToSpreadOperator(project, call.CallSignature())) {
        // `array_merge(...$lists)` merges the lists; `[...$lists]` would only
        // list them.
        for (const ActualParam& argument : arguments)
            if (argument.IsSpread() || !argument.Expression())
                return;
        const DirectFcnCall* source = &call;
        result.push_back(std::make_shared<SimpleCompoundCodeAction>(
            u"replace with array spread operator", KnownCodeActions::Get(KnownAction::ReplaceWithSpread), call.Span(),
            [source](TokensBuffer*, const ICodeActionSink& sink) { ArrayMergeToSpread(*source, sink); }));
    }
}

} // namespace quorvale::php::refactoring::codeactions::implementation
