// Short arrays, callable syntax, string casts, letter casing of `::class`
// and magic constants, class-name strings and compound assignments.
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"

#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "types/NameUtils.h"
#include "types/TypeRefContext.h"

#include <string>

namespace quorvale::php::refactoring::codeactions::implementation {

using namespace syntax::ast;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::Tokens;

namespace {

/// Every `list(...)` of the destructuring `array` belongs to, itself included.
void CollectLists(const ArrayEx* array, std::vector<const ArrayEx*>& lists) {
    // An explicit stack replaces recursion, so lists come out in no source order: for `[list($a),
    // [$b]]` the result is the outer one, then `[$b]`, then `list($a)`. Callers may rely on
    // membership only. Array values that are not themselves destructuring are not followed.
    std::vector<const ArrayEx*> pending{array};
    while (!pending.empty()) {
        const ArrayEx* current = pending.back();
        pending.pop_back();
        lists.push_back(current);
        for (const ArrayItem& item : current->Items())
            if (const auto* nested = NodeCast<ArrayEx>(item.Value()); nested && nested->Operation() == Operations::List)
                pending.push_back(nested);
    }
}

/// Mixing `[...]` and `list(...)` in one destructuring does not compile, so
/// a `list` is rewritten only when it is the last long one of its nest.
bool IsLastLongList(const ArrayEx& array) {
    // The climb has to come first, because a long `list` may sit in a sibling branch that is not
    // reachable downwards from `array`. It stops at the first container that is not a
    // destructuring array.
    const ArrayEx* outermost = &array;
    while (const auto* parent = NodeCast<ArrayEx>(outermost->ContainingElement()))
        if (parent->Operation() == Operations::List)
            outermost = parent;
        else
            break;
    std::vector<const ArrayEx*> lists;
    CollectLists(outermost, lists);
    // Nodes are compared by address, so `array` itself never counts against itself. In `[list($a),
    // $b]` the inner list is the one long form and passes; in `list(list($a), $b)` each sees the
    // other and neither passes.
    for (const ArrayEx* list : lists)
        if (list != &array && !list->IsShortSyntax())
            return false;
    return true;
}

// Builds the bracketed text by lexing only as far as the opening parenthesis and copying the rest
// verbatim, so nested `array(...)` values keep their long form. Throws InvalidOperationException
// when the tokens do not match the node, rather than returning damaged text.
std::u16string ShortArrayText(TokensBuffer* buffer, const ArrayEx& array) {
    DocumentText document(buffer, &array);
    // Declared outside the `if` because `buffer` points into it until the function returns.
    std::unique_ptr<TokensBuffer> local;
    if (!buffer) {
        local = std::make_unique<TokensBuffer>(
            std::make_shared<text::snapshot::TextSnap>(nullptr, std::u16string(document.Text()), 0),
            syntax::LanguageFeatures::PhpLevel85);
        buffer = local.get();
    }
    const Span span = array.Span();
    // Only the element's own tokens are needed: the buffer lexes no further.
    auto tokens = buffer->GetTokens(span);
    // Tokens may begin before the array, so those ending at or before its start are skipped. The
    // next one must start exactly there and be the keyword.
    std::size_t at = 0;
    while (at < tokens.size() && tokens[at].Span.End() <= span.Start())
        ++at;
    if (at >= tokens.size() || tokens[at].Span.Start() != span.Start() ||
        (tokens[at].Token != Tokens::T_ARRAY && tokens[at].Token != Tokens::T_LIST))
        throw InvalidOperationException("Unexpected token at " + std::to_string(span.Start()) + ", canceled.");
    std::u16string result;
    for (++at; at < tokens.size(); ++at) {
        const auto category = tokens[at].Category;
        if (category != syntax::TokenCategory::Comment && category != syntax::TokenCategory::LineComment &&
            category != syntax::TokenCategory::WhiteSpace)
            break;
        result += document.Of(tokens[at].Span);
    }
    if (at >= tokens.size() || tokens[at].Token != Tokens::T_LPAREN)
        throw InvalidOperationException("Unexpected token in array() syntax.");
    // The `- 1` drops the closing parenthesis, which relies on the node's span ending right after
    // it. For `array(1, 2)` at offset 0 the span ends at 11 and `inner` is 6, so the characters
    // from 6 up to 10, `1, 2`, are copied.
    const int32_t inner = tokens[at].Span.End();
    result += u'[';
    result += document.Of(Span::FromBounds(inner, span.End() - 1));
    result += u']';
    return result;
}

} // namespace

void ArrayExCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project, ArrayEx& array,
                                     Span requested) const {
    if (array.IsShortSyntax())
        return;
    const Span span = array.Span();
    if (!span.IsValid())
        return;
    // Five is the length of `array`; for `list` it reaches one character further. With an array
    // spanning 20 to 31, a caret from 20 to 25 or at 31 gets the action, and a caret at 28 inside
    // the elements does not.
    const bool onKeyword = requested.End() >= span.Start() && span.Start() + 5 >= requested.Start();
    const bool onEnd = requested.Start() <= span.End() && span.End() <= requested.End();
    if (!onKeyword && !onEnd)
        return;
    // Short destructuring came with 7.1, short arrays with 5.4.
    if (array.Operation() == Operations::List && (!CodeActionsHelper::LanguageAllows(project, 7, 1) || !IsLastLongList(array)))
        return;
    if (!CodeActionsHelper::LanguageAllows(project, 5, 4))
        return;
    // The action borrows the node by raw pointer and makes its text only when invoked, so the tree
    // has to outlive the action. The same holds for the other lambdas here that capture a node.
    const ArrayEx* target = &array;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Short array syntax []", KnownCodeActions::Get(KnownAction::ShortArraySyntax), span,
        [target](TokensBuffer* tokens) { return ShortArrayText(tokens, *target); }));
}

namespace {

/// Creating `f(...)` evaluates its receiver at once, where the arrow function
/// evaluated it at each call: only receivers whose evaluation cannot differ
/// or fail qualify. A receiver that is one of the arrow function's own
/// parameters does not exist yet when the callable is made.
bool IsOuterVariable(const Expression* expression, const ArrowFunctionExpr& arrow) {
    // A property such as `$this->service` is refused as well, since reading it once instead of at
    // each call could give another object.
    const auto* variable = NodeCast<DirectVarUse>(expression);
    if (!variable || variable->IsMemberOf())
        return false;
    for (const FormalParam* parameter : arrow.Signature().Parameters)
        if (parameter && parameter->Name() == variable->Variable())
            return false;
    return true;
}

// Accepts `strlen($x)`, `$obj->run($x)`, `$f($x)` and `Foo::bar($x)`, with the variables subject
// to IsOuterVariable. A member whose name is computed, a static call on a computed class and any
// other kind of call give false, so a new call form is refused until it is added here.
bool HasStableReceiver(const FunctionCall& call, const ArrowFunctionExpr& arrow) {
    if (NodeCast<DirectFcnCall>(&call)) {
        const Expression* receiver = call.IsMemberOf();
        return !receiver || IsOuterVariable(receiver, arrow);
    }
    if (const auto* indirect = NodeCast<IndirectFcnCall>(&call))
        return !indirect->IsMemberOf() && IsOuterVariable(indirect->NameExpr(), arrow);
    if (const auto* staticCall = NodeCast<DirectStMtdCall>(&call))
        return !NodeCast<IndirectTypeRef>(staticCall->TargetType());
    return false;
}

} // namespace

void ArrowFunctionCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                           ArrowFunctionExpr& arrow, Span) const {
    const auto* call = NodeCast<FunctionCall>(arrow.Result());
    if (!call || !CodeActionsHelper::LanguageAllows(project, 8, 1))
        return;
    // The replacement drops both the parameter list and the argument list, so it is right only if
    // the call passes the parameters straight on.
    if (!CodeActionsHelper::IsForwardCall(arrow.Signature().Parameters, call->CallSignature()))
        return;
    if (!HasStableReceiver(*call, arrow) || !call->CallSignature().Span().IsValid())
        return;
    // The callee is cut off where the argument list starts, which is why the signature's span had
    // to be valid. In `fn($x) => strlen($x)` it is `strlen`, and the whole arrow function becomes
    // `strlen(...)`.
    const Span callee = Span::FromBounds(CodeActionsHelper::FullSpan(call).Start(), call->CallSignature().Span().Start());
    const ArrowFunctionExpr* source = &arrow;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert to callable syntax", KnownCodeActions::Get(KnownAction::ReplaceWithCallableSyntax), arrow.Span(),
        [source, callee](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            return std::u16string(document.Of(callee)) + u"(...)";
        }));
}

void ConcatExCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*, ConcatEx& concat,
                                      Span) const {
    // Any literal text beside the variable would be a second part, and a cast of the variable
    // alone would lose it.
    if (concat.Expressions().size() != 1)
        return;
    const auto* quoted = NodeCast<DoubleQuotedExpression>(concat.ContainingElement());
    const auto* variable = NodeCast<DirectVarUse>(concat.Expressions()[0]);
    if (!quoted || !variable)
        return;
    // At most one member step from a plain variable is accepted: `"$a->b"` qualifies,
    // `"{$a->b->c}"` does not.
    if (const Expression* object = variable->IsMemberOf()) {
        const auto* base = NodeCast<DirectVarUse>(object);
        if (!base || base->IsMemberOf())
            return;
    }
    const DoubleQuotedExpression* string = quoted;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Convert to string cast", KnownCodeActions::Get(KnownAction::ToStringCast), quoted->Span(),
        [string, variable](TokensBuffer* tokens) {
            DocumentText document(tokens, string);
            std::u16string cast = u"(string) ";
            cast += document.Of(CodeActionsHelper::FullSpan(variable));
            // The quoted string was a single operand, while a cast is an operator. Parentheses are
            // added where the code around the string would otherwise bind to the cast differently.
            return CodeActionsHelper::Parenthesize(
                cast, CodeActionsHelper::NeedsParentheses(CodeActionsHelper::LevelOf(Tokens::T_STRING_CAST), string));
        }));
}

// Replaces just the last five characters, relying on the span ending with the keyword.
// `Foo::CLASS` at 10 to 20 has 15 to 20 replaced, and `Foo::` stays as written. The length check
// keeps the start of that range inside the node.
void PseudoClassConstCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*,
                                              PseudoClassConstUse& use, Span requested) const {
    const Span span = use.Span();
    if (!nodes::InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(&use) || !CodeActionsHelper::Touches(span, requested) ||
        span.Length() < 5)
        return;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Replace with lowercased ::class", KnownCodeActions::Get(KnownAction::LowercaseClassPseudoConst),
        Span(span.End() - 5, 5), [](TokensBuffer*) { return std::u16string(u"class"); }));
}

void PseudoConstUseCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*,
                                            PseudoConstUse& use, Span requested) const {
    if (!nodes::InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(&use) || !CodeActionsHelper::Touches(use.Span(), requested))
        return;
    Tokens token{};
    if (!syntax::SyntaxFacts::TryGetPseudoConstUseToken(use.Type(), token))
        return;
    // The text is an owned string captured by value, so this action does not read the tree when it
    // runs.
    std::u16string canonical(syntax::SyntaxFacts::GetTokenText(token));
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Uppercase magic constant " + canonical, KnownCodeActions::Get(KnownAction::UppercaseMagicConstant),
        use.Span(), [canonical](TokensBuffer*) { return canonical; }));
}

namespace {

// Only ASCII letters count. PHP also permits other characters in names, but strings containing
// them are not taken for class names here.
bool IsAsciiIdentifierStart(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool IsAsciiIdentifierPart(char16_t c) noexcept { return IsAsciiIdentifierStart(c) || (c >= u'0' && c <= u'9'); }

} // namespace

// True for two or more identifiers joined by single backslashes. `App\User` passes; `User` has one
// segment, `\App\User` starts with a separator, and `App\` and the empty string run out where a
// segment must begin, so all four fail. The minimum of two keeps ordinary words from being offered
// as classes.
bool IsQNF(std::u16string_view value) noexcept {
    int32_t segments = 0;
    std::size_t at = 0;
    while (true) {
        if (at >= value.size() || !IsAsciiIdentifierStart(value[at]))
            return false;
        while (at < value.size() && IsAsciiIdentifierPart(value[at]))
            ++at;
        ++segments;
        if (at == value.size())
            return segments >= 2;
        if (value[at] != u'\\')
            return false;
        ++at;
    }
}

void StringLiteralCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject*,
                                           StringLiteral& literal, Span) const {
    // A literal part of an interpolated string or heredoc is no stand-alone
    // string: `::class` cannot be written inside the quotes.
    if (NodeCast<ConcatEx>(literal.ContainingElement()) || literal.Contains8bitText())
        return;
    // The test runs on the string's value, not its spelling, so `'App\User'` and `'App\\User'` are
    // treated alike.
    const std::u16string value = literal.ToString();
    if (!IsQNF(value))
        return;
    // Only now the text: finding it climbs to the root.
    const Span span = literal.Span();
    const std::optional<std::u16string_view> source = literal.SourceText();
    DocumentText document(nullptr, &literal);
    const std::u16string_view written = document.Text().empty() ? source.value_or(u"") : document.Of(span);
    // The source must open and close with the same quote, which leaves out heredoc text and
    // prefixed strings. The size check comes first because a lone quote would match itself.
    if (written.size() < 2 || (written.front() != u'\'' && written.front() != u'"') || written.back() != written.front())
        return;
    // PHP resolves a class name held in a string from the global namespace, while `::class`
    // follows the namespace and imports at its place. The naming context of the literal is
    // therefore needed to pick the spelling, for example `User` under `use App\User;`.
    const syntax::QualifiedName name = syntax::QualifiedName::Parse(value, true);
    const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(&literal);
    std::u16string shortName = controlflow::NameUtils::ToShortString(name, syntax::AliasKind::Type, &naming);
    // A short name that is a keyword (`List::class`) does not parse, and
    // `Static::class` is late static binding: such names stay fully qualified.
    if (shortName.find(u'\\') == std::u16string::npos && CodeActionsHelper::IsReservedWord(shortName))
        shortName = u"\\" + value;
    std::u16string text = shortName + u"::class";
    result.push_back(std::make_shared<SimpleCodeAction>(
        text, KnownCodeActions::Get(KnownAction::ReplaceWithClassPseudoConst), span,
        [text](TokensBuffer*) { return text; }));
}

namespace {

// Depends on the order of the enum: everything from ShiftLeft to Concat must have a compound form.
// A value inserted into that range is accepted without further checks.
bool IsCompoundOperation(Operations operation) noexcept {
    const auto value = static_cast<int32_t>(operation);
    return (value >= static_cast<int32_t>(Operations::ShiftLeft) && value <= static_cast<int32_t>(Operations::Concat)) ||
           operation == Operations::Coalesce;
}

// Expects an operation that passed IsCompoundOperation. Any binary node other than a
// CommonBinaryEx is taken to be a concatenation.
std::u16string OperatorText(const BinaryEx& binary) {
    if (const auto* common = NodeCast<BinaryEx::CommonBinaryEx>(&binary))
        return std::u16string(syntax::SyntaxFacts::GetTokenText(common->Token()));
    return u".";
}

/// `++` and `--` differ from `+ 1` and `- 1` on null, bools and strings, so
/// only a target analysis types as a number qualifies.
bool IsNumber(const Expression* expression) {
    nodes::AstExtension::InferedType type;
    if (!nodes::AstExtension::TryInferType(expression, type, true) || !type.Context)
        return false;
    // The equality demands that nothing but numbers is possible. A value typed as int or null has
    // a type bit outside `numbers` and is refused.
    controlflow::typeref::TypeRefMask numbers;
    return type.Context->IsNumber(type.Mask, numbers) &&
           (type.Mask.Value & controlflow::typeref::TypeRefMask::TypeBitsMask) == numbers.Value;
}

// False is the cautious answer: it selects the prefix form, which is correct whether or not the
// value is used. Only a whole statement or a step of a `for` gives true; its initialisers do not.
bool IsValueUnused(const ValueAssignEx& assign) {
    const LangElement* parent = assign.ContainingElement();
    if (NodeCast<ExpressionStmt>(parent))
        return true;
    if (const auto* loop = NodeCast<ForStmt>(parent))
        for (const Expression* step : loop->Steps())
            if (step == &assign)
                return true;
    return false;
}

} // namespace

void ValueAssignExCodeAction::ResolveTyped(CodeActionList& result, const nodes::project::IProject* project,
                                           ValueAssignEx& assign, Span) const {
    const auto* binary = NodeCast<BinaryEx>(assign.RValue());
    // The assignment must be a plain `=`; one that is already compound is left alone.
    if (assign.Operation() != Operations::AssignValue || !binary || !IsCompoundOperation(binary->Operation()))
        return;
    const auto& comparer = syntax::comparison::SemanticComparer::Default();
    // Only the left operand is compared. `$a = $b + $a` gets no action, nor does `$a = $a + $b +
    // 1`, whose left operand is `$a + $b`.
    if (!comparer.Equals(binary->Left(), assign.Target()))
        return;
    // The compound form evaluates its target once where the original did
    // twice; a destructuring target has no compound form.
    if (!CodeActionsHelper::IsSideEffectFree(assign.Target()) || NodeCast<ArrayEx>(assign.Target()))
        return;
    const std::u16string op = OperatorText(*binary);
    const ValueAssignEx* source = &assign;
    int64_t one = 0;
    // The right side must be a literal `1`, not just something that evaluates to it. Type
    // inference stands last, so it runs only for candidates that fit otherwise.
    if ((binary->Operation() == Operations::Add || binary->Operation() == Operations::Sub) &&
        syntax::comparison::SemanticEqualityExtensions::IsInteger(binary->Right(), one) && one == 1 &&
        NodeCast<LongIntLiteral>(binary->Right()) && IsNumber(binary->Left())) {
        // As a statement `$i = $i + 1;` becomes `$i++`. Where the value is read it becomes `++$i`,
        // because an assignment yields the new value and the postfix form would yield the old one.
        const bool post = IsValueUnused(assign);
        result.push_back(std::make_shared<SimpleCodeAction>(
            u"Simplify with " + op + op, KnownCodeActions::Get(KnownAction::SimplifyWithIncDec), assign.Span(),
            [source, op, post](TokensBuffer* tokens) {
                DocumentText document(tokens, source);
                const std::u16string target(document.Of(CodeActionsHelper::FullSpan(source->Target())));
                return post ? target + op + op : op + op + target;
            }));
    }
    if (binary->Operation() == Operations::Coalesce && !CodeActionsHelper::LanguageAllows(project, 7, 4))
        return;
    result.push_back(std::make_shared<SimpleCodeAction>(
        u"Simplify with " + op + u"=", KnownCodeActions::Get(KnownAction::SimplifyWithCompoundAssign), assign.Span(),
        [source, binary, op](TokensBuffer* tokens) {
            DocumentText document(tokens, source);
            std::u16string text(document.Of(CodeActionsHelper::FullSpan(source->Target())));
            text += u' ';
            text += op;
            text += u"= ";
            // The right operand now stands directly after an assignment operator. One that binds
            // more loosely than `=`, such as `$b and $c`, needs parentheses, or the assignment
            // would take `$b` alone.
            text += CodeActionsHelper::Parenthesize(
                document.Of(CodeActionsHelper::FullSpan(binary->Right())),
                CodeActionsHelper::LevelOf(binary->Right()) < CodeActionsHelper::LevelOf(Tokens::T_EQ));
            return text;
        }));
}

} // namespace quorvale::php::refactoring::codeactions::implementation
