// Signature help: what the call around the caret invokes, which of its
// arguments the caret is in, and the signatures the editor shows for it.
#include "services/NodeUtils.h"

#include "codesense/completion/NodeResolver.h"
#include "codesense/parser/CodeSenseTokensFacts.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/ParserFactory.h"
#include "nodes/AstHelpers.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "types/LambdaTypeRef.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ProjectInterfaces.h"

#include <exception>

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::codesense::completion::BoundNode;
using php::codesense::parser::CodeSenseTokensFacts;
using php::codesense::parser::Parser;
using php::codesense::parser::TokenInfo;
using php::codesense::parser::TokensBuffer;
using php::controlflow::typeref::TypeRefContext;
using php::syntax::TokenCategory;
using php::syntax::Tokens;

bool IsSkipped(const TokenInfo& token) {
    return token.Category == TokenCategory::Comment || token.Category == TokenCategory::LineComment ||
           token.Category == TokenCategory::WhiteSpace;
}

// A name written before ":" as an argument's name. PHP takes reserved words
// there too (`array: $items`), which the lexer gives as keywords.
bool IsArgumentName(const TokenInfo& token) {
    return token.Token == Tokens::T_STRING || token.Category == TokenCategory::Keyword;
}

// Returns a copy, so the result does not depend on storage or on the view taken from the snapshot.
std::u16string TextOf(TokensBuffer& tokens, const TokenInfo& token) {
    std::u16string storage;
    const std::u16string_view text = tokens.SnapshotText(storage);
    // A span that is invalid or reaches past the text gives an empty string, which
    // ResolveSignature treats as an argument without a name.
    if (!token.Span.IsValid() || token.Span.End() > static_cast<int32_t>(text.size()))
        return {};
    return std::u16string(
        text.substr(static_cast<std::size_t>(token.Span.Start()), static_cast<std::size_t>(token.Span.Length())));
}

// The text after the parameter list, or nothing. The order of the tests matters: constructor, then
// static, then the flags that outrank a type, then the type itself, and last the flags that count
// only when no type could be printed.
std::u16string ReturnPart(const php::nodes::IFunctionNode& function, const php::syntax::NamingContext* naming,
                          const php::nodes::typeref::ICallSiteContext* callSite) {
    // `new A(` gives an A whatever the constructor says: headers leave it out too.
    if (const auto* member = function.AsTypeMember(); member && member->MemberName().IsConstructName())
        return u"";
    if (function.ReturnsStatic())
        return u": static";
    const auto flags = static_cast<int32_t>(function.NoReturnFlags());
    // These bits win over a known type, while 0x10 is looked at only in the fallback below. With
    // flags 0x10 and a type int the result is `: int`; with 0x10 and no type it is `: never`; with
    // 0x4 it is `: never` in both cases.
    if ((flags & 0xc) != 0)
        return u": never";
    // A mask has meaning only together with the table it was made in, so the type is resolved into
    // this local table and printed from it.
    TypeRefContext table;
    auto mask = function.GetReturnType(table, callSite, php::nodes::typeref::AnalysisContext{});
    // A closure gives its mask as stored, in the table of the type that holds it.
    if (const auto* closure = dynamic_cast<const php::controlflow::typeref::LambdaTypeRef*>(&function);
        closure && closure->Owner())
        mask = table.AddToContext(*closure->Owner(), mask);
    TypeRefContext::ToStringProperties props;
    props.AnonymousAsObject = true;
    props.NamingContext = naming;
    // A mask without type bits is not printed, which leaves the string empty and leads to the
    // fallback on the flags.
    const std::u16string type = mask.HasTypeBits() ? table.ToString(mask, props, 3) : std::u16string();
    if (type.empty())
        return (flags & 0x1c) != 0 ? u": never" : u"";
    return u": " + type;
}

} // namespace

// Every way to fail (no caret, file, project or tables, or a standard exception on the way) ends
// in an empty list, so callers have no error to handle.
std::vector<BoundNode>
NodeUtils::ResolveCallable(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& caret) {
    if (!caret)
        return {};
    // The cast is unchecked: the context's File has to be a GlobalCodeNode.
    const auto* file = static_cast<const php::nodes::GlobalCodeNode*>(caret->Context().File);
    if (!file)
        return {};
    try {
        const php::nodes::project::IProject* project =
            php::nodes::AstHelpers::GetProject(file->Root().ContainingSourceUnit());
        // Held in a local shared_ptr so the tables stay alive while the resolver works on them.
        std::shared_ptr<const php::nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
        if (!tables)
            return {};
        return php::codesense::completion::NodeResolver::ResolveCallable(tables, caret);
    } catch (const std::exception&) {
        // A call the resolver cannot follow offers no signature.
        return {};
    }
}

// Returns the zero-based index of the argument at endOffset by counting commas at depth 1.
// startToken must be the call's opening parenthesis, since that token raises the depth from 0 to
// 1. In `f($a, g($b, $c), ` the comma inside g is at depth 2, so the result is 2.
int32_t NodeUtils::ParameterCount(TokensBuffer& tokens, int32_t startToken, int32_t endOffset,
                                  std::u16string& argumentName) {
    argumentName.clear();
    int32_t depth = 0;
    int32_t count = 0;
    // The next significant token starts an argument and may be its name.
    bool argumentStart = false;
    for (int32_t i = startToken;; ++i) {
        const TokenInfo token = Parser::ReadToken(tokens, i);
        // A token that starts exactly at endOffset still counts. With the caret right after the
        // comma in `f($a,` endOffset is 4, the comma starts at 4, and the result is 1.
        if (token.Token == Tokens::END || !token.Span.IsValid() || token.Span.Start() > endOffset)
            break;
        if (IsSkipped(token))
            continue;
        const bool atStart = argumentStart;
        argumentStart = false;
        switch (token.Token) {
        case Tokens::T_LPAREN:
            // Only the call's own parenthesis opens an argument list here; a nested one is part of
            // the current argument.
            argumentStart = depth == 0;
            ++depth;
            continue;
        case Tokens::T_LBRACKET:
        case Tokens::T_LBRACE:
        // `${` and `{$` inside strings are closed by an ordinary `}`. Without counting them, the
        // string "{$a}" would drop the depth from 1 to 0 and later commas of the call would be
        // missed.
        case Tokens::T_DOLLAR_OPEN_CURLY_BRACES:
        case Tokens::T_CURLY_OPEN:
            ++depth;
            continue;
        case Tokens::T_RPAREN:
        case Tokens::T_RBRACKET:
        case Tokens::T_RBRACE:
            --depth;
            continue;
        case Tokens::T_COMMA:
            if (depth == 1) {
                ++count;
                // The name belongs to the argument the caret is in, so each comma of the call
                // discards the previous one.
                argumentName.clear();
                argumentStart = true;
            }
            continue;
        default:
            break;
        }
        // Only the first significant token of an argument can be its name, so the A in `f($x ? A:
        // B)` is not taken for one.
        if (atStart && depth == 1 && IsArgumentName(token) && Parser::ReadToken(tokens, i + 1).Token == Tokens::T_COLON)
            argumentName = TextOf(tokens, token);
    }
    return count;
}

// Appends to signatures and leaves its earlier entries alone. A skipIndex that matches no
// parameter gives the full list; otherwise that parameter is left out of both the label and the
// parameters.
void NodeUtils::GetSignatures(const php::nodes::IFunctionNode& function, const php::syntax::NamingContext* naming,
                              const php::nodes::typeref::ICallSiteContext* callSite,
                              std::vector<protocol::SignatureInformation>& signatures, int32_t skipIndex) {
    using php::nodes::FunctionHelpers;
    using php::nodes::TypeHintSources;
    const int32_t count = function.ParamsCount();
    std::vector<protocol::ParameterInformation> parameters;
    std::u16string label(function.Name().View());
    label += u'(';
    int32_t variadic = -1;
    int32_t last = -1;
    for (int32_t index = 0; index < count; ++index) {
        if (index == skipIndex)
            continue;
        std::u16string text;
        FunctionHelpers::ParameterString(function, text, index, TypeHintSources::TypeHint | TypeHintSources::PhpDoc,
                                         true, true, naming, 0, callSite);
        if (!parameters.empty())
            label += u", ";
        // The label gets the same text that becomes the parameter's own label, because editors
        // find the parameter to highlight by searching for it in the signature. The append must
        // come before the text is moved away.
        label += text;
        protocol::ParameterInformation parameter;
        parameter.Label = std::move(text);
        std::u16string documentation = u"__`$";
        documentation += function.GetParameterName(index).View();
        documentation += u"`__: ";
        documentation += function.GetParameterSummary(index).View();
        parameter.Documentation = protocol::MarkupContent{u"markdown", std::move(documentation)};
        parameters.push_back(std::move(parameter));
        if (function.IsParamVariadic(index))
            variadic = index;
        last = index;
    }
    label += u')';
    label += ReturnPart(function, naming, callSite);
    // `f(...$a, $b)`: a call may also leave the variadic out entirely.
    if (variadic >= 0 && variadic != last)
        GetSignatures(function, naming, callSite, signatures, variadic);
    protocol::SignatureInformation signature;
    signature.Label = std::move(label);
    signature.Documentation = function.Summary().ToU16String();
    signature.Parameters = std::move(parameters);
    signatures.push_back(std::move(signature));
}

// offset counts in the text of tokens and position is the same caret in the file; the two may
// differ.
std::optional<protocol::SignatureHelp> NodeUtils::ResolveSignature(const php::nodes::GlobalCodeNode* file,
                                                                   TokensBuffer& tokens, int32_t offset,
                                                                   int32_t position) {
    if (!file || offset <= 0 || position < 0 || offset > tokens.Snapshot()->TextLength())
        return std::nullopt;
    // The character before the caret decides, so a caret right after `(` already belongs to that
    // call.
    const int32_t s = offset - 1;
    (void)tokens.GetTokens(php::syntax::Span::FromBounds(s, offset));
    const int32_t index = tokens.FindTokenIndex(s);
    const TokenInfo at = tokens[index];
    if (!at.Span.IsValid() || at.Span.Start() > s || at.Span.End() <= s)
        return std::nullopt;
    php::syntax::ast::NodeArena arena;
    CodeSenseTokensFacts::ArgumentPlace place;
    const int32_t name = CodeSenseTokensFacts::FindSignatureStart(tokens, index, arena, place);
    if (name < 0 || place.OpenIndex < 0)
        return std::nullopt;
    // Moves the start of the called name into file coordinates by its distance from the caret:
    // with offset 20, start 12 and position 120, the node is looked up at 112.
    const int32_t start = Parser::ReadToken(tokens, name).Span.Start();
    const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo> caret = FindNodeAt(
        file, position - (offset - start), tokens, start, php::codesense::parser::RecognitionFlags::AfterElement);
    // A null caret yields no callables, so the loop below can use caret without a test of its own.
    const std::vector<BoundNode> callables = ResolveCallable(caret);

    std::u16string argumentName;
    int32_t active = ParameterCount(tokens, place.OpenIndex, s, argumentName);
    std::optional<std::size_t> activeSignature;
    std::vector<protocol::SignatureInformation> signatures;
    for (const BoundNode& bound : callables) {
        const php::nodes::IFunctionNode* function = bound.Node() ? bound.Node()->AsFunction() : nullptr;
        if (!function)
            continue;
        int32_t named = -1;
        // A named argument need not stand in its declared place, so the comma count gives way to
        // the parameter's index. For `f(b: 1` on `f($a, $b)` the count is 0 and active becomes 1.
        if (!argumentName.empty() && function->TryGetParamByName(php::syntax::VariableName(argumentName), named)) {
            active = named;
            // Taken before GetSignatures appends, so the size is the index of the first signature
            // this function adds.
            if (!activeSignature)
                activeSignature = signatures.size();
        }
        GetSignatures(*function, caret->Context().Naming, bound.Context().get(), signatures);
    }
    if (signatures.empty())
        return std::nullopt;

    // The same declaration reached twice (a method through two types) shows once.
    std::vector<protocol::SignatureInformation> unique;
    std::optional<int32_t> activeUnique;
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        std::size_t kept = 0;
        while (kept < unique.size() && !unique[kept].Equals(signatures[i]))
            ++kept;
        if (kept == unique.size())
            unique.push_back(std::move(signatures[i]));
        // Dropping duplicates shifts indexes, so the active one is translated. For signatures A,
        // B, A with index 2 active, the third matches the kept A and the result is 0.
        if (activeSignature && *activeSignature == i)
            activeUnique = static_cast<int32_t>(kept);
    }
    protocol::SignatureHelp help;
    help.Signatures = std::move(unique);
    help.ActiveParameter = active;
    help.ActiveSignature = activeUnique;
    return help;
}

} // namespace quorvale::languageserver::utils
