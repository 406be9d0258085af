/*
 * Answers small questions about PHP syntax nodes without changing them. Calls to `define`,
 * `defined` and `constant` go through one shared filter, after which the string argument is split
 * at "::" into a constant part and a type part, each with its own source span. Other helpers look
 * up parameters of functions, methods, lambdas and property hooks, read literal text without
 * copying where possible, and tell a written `echo` from its short tag. Not finding something is
 * an ordinary result (nullopt, -1, an empty span), while a null call throws.
 */
#include "refactoring/helpers/AstUtils.h"

#include "parser/CodeSourceUnit.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"

namespace quorvale::php::refactoring::helpers {

using namespace syntax::ast;
using ::quorvale::languageserver::protocol::NodeKind;

namespace {

/// `define`, `defined` or `constant` called by its plain name with a
/// non-empty string as first argument: the literal and its value.
const StringLiteral* DynamicLiteral(const DirectFcnCall& call, std::u16string& value) {
    if (call.IsMemberOf())
        return nullptr;
    // The simple name first: the full name is built on each request.
    const syntax::Name& name = call.SimpleName();
    if (!(name == std::u16string_view(u"define")) && !(name == std::u16string_view(u"defined")) &&
        !(name == std::u16string_view(u"constant")))
        return nullptr;
    const syntax::TranslatedQualifiedName full = call.FullName();
    if (!full.UntranslatedName().IsSimpleName())
        return nullptr;
    auto arguments = call.CallSignature().Parameters();
    if (arguments.empty())
        return nullptr;
    auto* literal = NodeCast<StringLiteral>(arguments.front().Expression());
    if (!literal)
        return nullptr;
    // The value has its escapes resolved, so its length can differ from the source text. It is
    // filled in even when it is empty and the result is null.
    value = literal->ToString();
    return value.empty() ? nullptr : literal;
}

// Shortens the literal's span by `lead` characters in front and `cut` at the end. For `'ABC'`,
// five characters long, 1 and 1 leave the three letters. Cutting more than there is yields an
// invalid span, not a negative length.
syntax::Span Inside(const StringLiteral& literal, int32_t lead, int32_t cut) {
    const syntax::Span span = literal.Span();
    const int32_t length = span.Length() - lead - cut;
    if (!span.IsValid() || length < 0)
        return syntax::Span::Invalid();
    return syntax::Span(span.Start() + lead, length);
}

} // namespace

std::optional<DynamicConstInfo> AstUtils::GetConstInfo(const DirectFcnCall* call) {
    if (!call)
        throw ArgumentNullException("DirectFcnCall");
    std::u16string value;
    const StringLiteral* literal = DynamicLiteral(*call, value);
    if (!literal)
        return std::nullopt;
    DynamicConstInfo info;
    info.Literal = literal;
    // The first "::" decides: text without one is a global constant, otherwise all that follows it
    // is the constant's name.
    const std::size_t separator = value.find(u"::");
    if (separator == std::u16string::npos) {
        info.Kind = NodeKind::Constant;
        info.Name = value;
        info.Span = Inside(*literal, 1, 1);
    } else {
        info.Kind = NodeKind::ClassConstant;
        // In `'A::X'` the literal has 6 characters and the name 1, so the lead is 6 - 1 - 1 = 4
        // and the span covers just the X.
        info.Name = value.substr(separator + 2);
        // Counted from the closing quote: an escape before "::" (`'\\A::X'`)
        // makes the source longer than the value.
        info.Span = Inside(*literal, literal->Span().Length() - 1 - static_cast<int32_t>(info.Name.size()), 1);
        info.TypeNames.push_back(syntax::QualifiedName::Parse(std::u16string_view(value).substr(0, separator), true));
    }
    return info;
}

// The counterpart of GetConstInfo for the part before "::". A bare `'FOO'` has constant info but
// no type info.
std::optional<DynamicTypeInfo> AstUtils::GetTypeInfo(const DirectFcnCall* call) {
    if (!call)
        throw ArgumentNullException("DirectFcnCall");
    std::u16string value;
    const StringLiteral* literal = DynamicLiteral(*call, value);
    if (!literal)
        return std::nullopt;
    const std::size_t separator = value.find(u"::");
    if (separator == std::u16string::npos)
        return std::nullopt;
    DynamicTypeInfo info;
    info.Literal = literal;
    info.Kind = NodeKind::Type;
    info.Name = syntax::QualifiedName::Parse(std::u16string_view(value).substr(0, separator), true);
    // The cut is the "::", the constant name and the closing quote: 4 - 1 + 1 = 4 for `'A::X'`,
    // leaving the A. Since the type's own length is not used, an escaped backslash in it stays
    // inside the span.
    info.Span = Inside(*literal, 1, static_cast<int32_t>(value.size() - separator) + 1);
    return info;
}

// The visibility bits are compared as a group after masking, so other flags on the parameter do
// not affect the answer.
bool AstUtils::IsPrivateParameter(const FormalParam& parameter) noexcept {
    return (parameter.ParamFlags() & FormalParam::VisibilityMask) == FormalParam::VisibilityPrivate;
}

bool AstUtils::IsFunctionLike(const LangElement* element) {
    return NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) || NodeCast<LambdaFunctionExpr>(element) ||
           NodeCast<PropertyHookDecl>(element);
}

// Covers the same four node kinds as IsFunctionLike, so the two should change together. Any other
// node, or a routine without parameters, gives an empty span. The span owns nothing.
std::span<FormalParam* const> AstUtils::ParametersOf(const LangElement* routine) {
    if (auto* function = NodeCast<FunctionDecl>(routine))
        return function->Signature().Parameters;
    if (auto* method = NodeCast<MethodDecl>(routine))
        return method->Signature().Parameters;
    if (auto* lambda = NodeCast<LambdaFunctionExpr>(routine))
        return lambda->Signature().Parameters;
    if (auto* hook = NodeCast<PropertyHookDecl>(routine))
        return hook->Signature().Parameters;
    return {};
}

int32_t AstUtils::IndexOfConstructorProperty(const LangElement* routine, std::u16string_view name) {
    if (!routine || name.empty())
        return -1;
    auto* method = NodeCast<MethodDecl>(routine);
    if (!method || !method->Name().IsConstructName())
        return -1;
    auto parameters = method->Signature().Parameters;
    // Null entries are skipped but still counted, so the result is the position in the full
    // parameter list. Ordinary constructor parameters do not match, even under the right name.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] && parameters[i]->IsConstructorProperty() && parameters[i]->Name().View() == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t AstUtils::FindIndexOfParameter(std::span<FormalParam* const> parameters, std::u16string_view name) noexcept {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] && parameters[i]->Name().View() == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The view points either into the literal or into `holder`, so both must outlive it, and `holder`
// must not be reused while the view is needed. It is written only when the text has to be built.
std::u16string_view AstUtils::TextOf(const StringLiteral& literal, std::u16string& holder) {
    // Searches read every literal of every file: most keep their text as is.
    if (auto* simple = dynamic_cast<const StringLiteral::Utf8SimpleStringLiteral*>(&literal))
        return simple->Value();
    if (auto* plain = dynamic_cast<const StringLiteral::Utf8StringLiteral*>(&literal))
        return plain->Value();
    holder = literal.ToString();
    return holder;
}

bool AstUtils::IsEchoKeyword(const EchoStmt& x, const GlobalCode* root) {
    if (NodeCast<EchoStmt::HtmlCode>(&x))
        return false;
    auto parameters = x.Parameters();
    if (parameters.Count() == 0 || !parameters[0])
        return false;
    const int32_t start = x.Span().Start();
    // The keyword takes 4 characters, so the first argument cannot begin sooner: `echo"x"` gives
    // exactly 4, while `<?=$a` gives 3 and is ruled out without reading the source.
    if (LangElement::ResolveStart(parameters[0]) - start < 4)
        return false;
    // The short echo tag `<?=` stands where the keyword would.
    if (const auto* unit =
            dynamic_cast<const syntax::CodeSourceUnit*>(root ? root->ContainingSourceUnit() : nullptr)) {
        // `<?= $a` also gives 4, so only the source text can tell it apart. The shared pointer
        // keeps that text alive during the comparison, which ignores case as PHP does for
        // keywords.
        std::shared_ptr<const std::u16string> code = unit->CodeText();
        if (code && start >= 0 && static_cast<std::size_t>(start) + 4 <= code->size())
            return NameUtils::EqualsIgnoringCase(std::u16string_view(*code).substr(static_cast<std::size_t>(start), 4),
                                                 u"echo");
    }
    // With no root or no source text at hand, the distance test alone decides.
    return true;
}

} // namespace quorvale::php::refactoring::helpers
