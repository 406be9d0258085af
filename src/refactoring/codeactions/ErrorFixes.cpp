/*
 * Turns one analysis error into the quick fixes that can be offered for it. GetCodeFixes chooses
 * by the kind of data the error carries and wraps each proposal in an ErrorFixCodeAction. A fix
 * holds either a finished text or a function that Apply calls later with the token buffer, for
 * texts that depend on the document. The spans are fixed when the action is built, so they must
 * still fit the buffer's text when it is applied.
 */
#include "refactoring/codeactions/ErrorFixes.h"

#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/helpers/TypeNodes.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/TokenGlue.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::refactoring::codeactions {

namespace {

namespace errors = controlflow::analysis::errors;
using syntax::Span;

// Puts `a` for `{0}` and `b` for `{1}`. The inserted text is not scanned again, so braces in a
// name stay as they are, and so does any other brace in the format.
std::u16string Formatted(std::u16string_view format, std::u16string_view a, std::u16string_view b = {}) {
    std::u16string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'{' && i + 2 < format.size() && format[i + 2] == u'}' &&
            (format[i + 1] == u'0' || format[i + 1] == u'1')) {
            text.append(format[i + 1] == u'0' ? a : b);
            // Together with the loop's own increment this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            text += format[i];
        }
    }
    return text;
}

// Works one UTF-16 unit at a time, so the length does not change.
std::u16string Lowered(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered)
        c = text::ToLowerSimple(c);
    return lowered;
}

// Characters that would run into a keyword, name or number once the parenthesis between them is
// gone.
bool IsWordChar(char16_t c) { return text::IsLetter(c) || text::IsDecimalDigit(c) || c == u'_'; }

/// The document text of `span`; empty without tokens or outside the text.
std::u16string TextOf(codesense::parser::TokensBuffer* tokens, Span span) {
    if (!tokens || !span.IsValid())
        return {};
    // Declared ahead of the view, which may refer to it; the result is therefore returned as a
    // copy.
    std::u16string storage;
    const std::u16string_view text = tokens->SnapshotText(storage);
    // Checked here because `substr` would silently shorten a span that ends past the text and
    // throw for one that starts past it.
    if (span.Start() < 0 || span.End() > static_cast<int32_t>(text.size()))
        return {};
    return std::u16string(text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
}

/// The parentheses of `span` removed: the inner text, trimmed, with a space
/// on a side where it would otherwise read as another token together with
/// its neighbour (`echo(1)`, `-(-$a)`, `$a-(-1)`).
std::optional<std::u16string> WithoutParentheses(codesense::parser::TokensBuffer* tokens, Span span) {
    if (!tokens)
        return std::nullopt;
    std::u16string storage;
    const std::u16string_view text = tokens->SnapshotText(storage);
    // Below two characters there is no pair to strip, and the length minus two would turn into a
    // huge unsigned count.
    if (span.Start() < 0 || span.End() > static_cast<int32_t>(text.size()) || span.Length() < 2)
        return std::nullopt;
    const std::u16string_view inner =
        text::TrimWhiteSpace(text.substr(static_cast<std::size_t>(span.Start() + 1),
                                         static_cast<std::size_t>(span.Length() - 2)));
    const syntax::LanguageFeatures features = tokens->Features();
    // The neighbouring tokens as the document has them.
    auto tokenText = [&](int32_t index) -> std::u16string_view {
        // The end of the file and white space give an empty text, as they already separate the
        // inner text from what lies beyond.
        const codesense::parser::TokenInfo token = (*tokens)[index];
        if (token.Token == syntax::Tokens::END || !token.Span.IsValid() || token.Token == syntax::Tokens::T_WHITESPACE)
            return {};
        return text.substr(static_cast<std::size_t>(token.Span.Start()), static_cast<std::size_t>(token.Span.Length()));
    };
    tokens->AllTokens();
    // Both parentheses are located as tokens, so that the tokens just outside them can be tested
    // for joining with the inner text.
    const int32_t open = tokens->FindTokenIndex(span.Start());
    const int32_t close = tokens->FindTokenIndex(span.End() - 1);
    const std::u16string_view before = span.Start() > 0 && open > 0 ? tokenText(open - 1) : std::u16string_view();
    const std::u16string_view after = tokenText(close + 1);
    // In `echo(1);` the `o` before the parenthesis is a word character, so the result is ` 1` and
    // the line reads `echo 1;`. In `-(-$a)` no word character is involved, but the two minus signs
    // would join into a decrement, which the token test catches.
    const bool spaceBefore = (span.Start() > 0 && IsWordChar(text[static_cast<std::size_t>(span.Start() - 1)])) ||
                             syntax::TokenGlue::WouldGlue(before, inner, features);
    // The same on the right: `(1)and` needs `1 ` to keep the number and the keyword apart.
    const bool spaceAfter = (span.End() < static_cast<int32_t>(text.size()) &&
                             IsWordChar(text[static_cast<std::size_t>(span.End())])) ||
                            syntax::TokenGlue::WouldGlue(inner, after, features);
    std::u16string result;
    if (spaceBefore)
        result += u' ';
    result.append(inner);
    if (spaceAfter)
        result += u' ';
    return result;
}

/// "?" before a single type; a union gets "|null" and an intersection is
/// bracketed first, since "?" cannot mark either.
std::optional<std::u16string> NullableType(codesense::parser::TokensBuffer* tokens, Span span) {
    const std::u16string type = TextOf(tokens, span);
    // Without a type text there is no replacement at all; otherwise a lone `?` would be written.
    if (type.empty())
        return std::nullopt;
    // Tested before `&`, so a type that mixes both is only extended: `(A&B)|C` becomes
    // `(A&B)|C|null`, while a plain `A&B` becomes `(A&B)|null` and `int` becomes `?int`.
    if (type.find(u'|') != std::u16string::npos)
        return type + u"|null";
    if (type.find(u'&') != std::u16string::npos)
        return u"(" + type + u")|null";
    return u"?" + type;
}


} // namespace

// The form with a finished text, which replaces the error's own span. `span_` is read from
// `error_`, so `error_` must stay declared before it in the class.
ErrorFixCodeAction::ErrorFixCodeAction(const CommonError* err, const std::optional<std::u16string>& title,
                                       std::optional<std::u16string> replacement)
    : error_(err ? *err : throw quorvale::ArgumentNullException("err")), span_(error_.Span()) {
    if (!title)
        throw quorvale::ArgumentNullException("title");
    title_ = *title;
    hasTitle_ = true;
    // A missing replacement counts as an empty text, so applying the fix deletes the span.
    text_ = replacement.value_or(u"");
    info_ = CodeActionInfo{u"ErrorFixCodeAction", u"php_error_fix_code_action", std::nullopt,
                           CodeActionType::QuickFix, false};
}

// The form whose text is computed on applying. Its span may differ from the error's, and the title
// may be absent.
ErrorFixCodeAction::ErrorFixCodeAction(const CommonError* err, std::optional<std::u16string> title, Span span,
                                       ReplacementFunction replacement,
                                       std::optional<::quorvale::languageserver::protocol::CodeActionInfo> info)
    : error_(err ? *err : throw quorvale::ArgumentNullException("err")), function_(std::move(replacement)), span_(span) {
    // An empty function is refused because Apply takes an empty `function_` as the sign of a
    // finished text.
    if (!function_)
        throw quorvale::ArgumentNullException("replacement");
    // Keeps a missing title distinct from an empty one, since `title_` is empty in both cases.
    hasTitle_ = title.has_value();
    title_ = title.value_or(u"");
    info_ = info ? *info
                 : CodeActionInfo{u"ErrorFixCodeAction", u"php_error_fix_code_action", std::nullopt,
                                  CodeActionType::QuickFix, false};
}

TextReplacement ErrorFixCodeAction::Apply(codesense::parser::TokensBuffer* tokens, int32_t) {
    if (!function_)
        return {text_, span_};
    // A text the function cannot compute (no tokens) must not become an
    // empty one, which would delete the span.
    if (std::optional<std::u16string> text = function_(tokens))
        return {std::move(*text), span_};
    return TextReplacement::Invalid();
}

// Offers a replacement for a deprecated `utf8_encode` call and gives null for every other
// construct.
std::shared_ptr<IErrorFixCodeAction> ErrorFixResolver::SuggestFix(const CommonError& err) {
    const auto* data = err.DataAs<errors::DeprecatedConstructError>();
    const auto* call = data ? syntax::ast::NodeCast<syntax::ast::DirectFcnCall>(data->Construct) : nullptr;
    // PHP function names ignore ASCII case, so `UTF8_Encode` matches too; a qualified name may
    // mean another function and is left alone.
    if (!call || !text::EqualsIgnoreAsciiCase(call->SimpleName().View(), u"utf8_encode") ||
        !call->FullName().Name().QualifiedName().IsSimpleName())
        return nullptr;
    const std::span<const syntax::ast::ActualParam> arguments = call->CallSignature().Parameters();
    // The rewrite copies just the argument's expression, which would lose a spread's `...` or an
    // argument's name, so those calls get no fix.
    if (arguments.size() != 1 || !arguments[0].Expression() || arguments[0].IsSpread() || arguments[0].Named())
        return nullptr;
    // The span is taken now and captured by value, so the function does not need the syntax tree
    // when it runs later.
    const Span argument = arguments[0].Expression()->Span();
    return std::make_shared<ErrorFixCodeAction>(
        &err, std::nullopt, call->Span(), [argument](codesense::parser::TokensBuffer* tokens) {
            // `utf8_encode($s)` becomes `mb_convert_encoding($s, 'UTF-8', 'ISO-8859-1')`, the same
            // conversion from Latin-1 to UTF-8.
            return std::optional<std::u16string>(u"mb_convert_encoding(" + TextOf(tokens, argument) +
                                                 u", 'UTF-8', 'ISO-8859-1')");
        });
}

// Collects similar field names from the candidate types, in the order of the types and then of
// their fields. Missing data, project or tables give an empty list.
std::vector<std::u16string> ErrorFixResolver::ResolveFieldNameSuggestions(const nodes::project::IProject* project,
                                                                          const CommonError& err) {
    std::vector<std::u16string> found;
    const auto* data = err.DataAs<errors::UnknownPropertyError>();
    if (!data || !project || data->CandidateTypes.empty())
        return found;
    const std::shared_ptr<const nodes::tables::ITables> tables = project->Tables();
    if (!tables)
        return found;
    const std::shared_ptr<controlflow::ClassRefGraph> graph = controlflow::ClassRefGraph::Get(tables);
    const std::u16string_view unknown = data->PropertyName;
    const std::u16string unknownLower = Lowered(unknown);
    for (const std::u16string& className : data->CandidateTypes) {
        controlflow::ClassRefNode& node = (*graph)[syntax::QualifiedName::Parse(className, true)];
        if (const auto type = helpers::FirstTypeNode(node.Declaration()))
            for (const auto& field : type->Fields()) {
                if (!field)
                    continue;
                // The `$` is dropped so that the comparison and the suggestion use the bare name.
                std::u16string_view name = field->Name().View();
                if (!name.empty() && name.front() == u'$')
                    name.remove_prefix(1);
                // Signed arithmetic, since a shorter field name would make an unsigned difference
                // wrap. For the unknown `nam`, `username` is five longer and is passed over.
                const auto difference = static_cast<int64_t>(name.size()) - static_cast<int64_t>(unknown.size());
                if (difference > 3 || difference < -3)
                    continue;
                // A name that differs at most in letter case is taken as the answer: it is
                // returned alone and drops the weaker matches found so far.
                if (text::EqualsIgnoreCase(name, unknown))
                    return {std::u16string(name)};
                // Either name may contain the other: `names` suggests `name` and the reverse,
                // whereas swapped letters as in `nmae` find nothing.
                const std::u16string nameLower = Lowered(name);
                if (nameLower.find(unknownLower) != std::u16string::npos ||
                    unknownLower.find(nameLower) != std::u16string::npos)
                    found.emplace_back(name);
            }
    }
    return found;
}

ErrorFixResolver::FixList ErrorFixResolver::GetCodeFixes(const nodes::project::IProject* project,
                                                         const CommonError& err) {
    FixList fixes;
    // The error's text serves as both title and replacement. This fix is independent of the kind
    // tests below and comes first in the list.
    if (err.Text())
        fixes.push_back(std::make_shared<ErrorFixCodeAction>(&err, *err.Text(), *err.Text()));
    if (const auto* data = err.DataAs<errors::PsrClassNameMissmatchError>()) {
        const std::u16string_view current = data->DeclaredName.Name().View();
        const std::u16string_view expected = data->ExpectedName.Name().View();
        // A difference in letter case alone offers no rename, nor does an empty expected name.
        if (!expected.empty() && !text::EqualsIgnoreCase(current, expected))
            fixes.push_back(std::make_shared<ErrorFixCodeAction>(
                &err, Formatted(u"Rename class '{0}' to '{1}'", current, expected), std::u16string(expected)));
    } else if (err.DataAs<errors::UnknownPropertyError>()) {
        for (const std::u16string& name : ResolveFieldNameSuggestions(project, err))
            fixes.push_back(std::make_shared<ErrorFixCodeAction>(&err, Formatted(u"Did you mean {0}?", name), name));
    } else if (err.DataAs<errors::DeprecatedConstructError>()) {
        if (std::shared_ptr<IErrorFixCodeAction> fix = SuggestFix(err))
            fixes.push_back(std::move(fix));
    } else if (const auto* surplus = err.DataAs<errors::TooManyArgsError>()) {
        // The function returns an empty text and not an absent one: Apply turns the first into a
        // deletion and the second into an invalid replacement.
        fixes.push_back(std::make_shared<ErrorFixCodeAction>(
            &err, u"Remove unnecessary arguments", surplus->SurplusSpan,
            [](codesense::parser::TokensBuffer*) { return std::optional<std::u16string>(u""); }));
    } else if (err.DataAs<errors::ImplicitlyNullableParameterError>()) {
        const Span type = err.Span();
        // A negative start raises an error to the caller, so no list is returned in that case, not
        // even the fix added above.
        if (type.Start() < 0)
            throw quorvale::ArgumentOutOfRangeException("start");
        fixes.push_back(std::make_shared<ErrorFixCodeAction>(
            &err, u"The explicit nullable type must be used.", type,
            [type](codesense::parser::TokensBuffer* tokens) { return NullableType(tokens, type); }));
    } else if (const auto* parentheses = err.DataAs<errors::UnnecessaryParenthesesError>()) {
        const Span span = parentheses->ExpressionSpan;
        // The fix is offered when the error begins exactly at the expression's span and there is
        // room for both parentheses. It carries its own registered action info in place of the
        // general error fix info.
        if (span.IsValid() && span.Start() == err.Span().Start() && span.Length() >= 2)
            fixes.push_back(std::make_shared<ErrorFixCodeAction>(
                &err, u"Remove unnecessary parentheses", span,
                [span](codesense::parser::TokensBuffer* tokens) { return WithoutParentheses(tokens, span); },
                KnownCodeActions::Get(KnownAction::RemoveParentheses)));
    }
    return fixes;
}

} // namespace quorvale::php::refactoring::codeactions
