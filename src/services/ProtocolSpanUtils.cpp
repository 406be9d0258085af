/*
 * Turns nodes and offsets into protocol ranges and answers small questions about syntax elements
 * and names. Lookups that find nothing mostly answer with an empty range, an invalid span, false
 * or no value, while GetLineRangeInSource throws for an incomplete unit. The way from a file's
 * root node to its text mapping leads through TryGetSourceUnit, which views one source unit object
 * from its semantic and its projection side. The one thing kept between calls is the parsed name
 * `define`.
 */
#include "services/ProtocolSpanUtils.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "syntax/QualifiedName.h"
#include "syntax/Tokens.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/TokenInfo.h"
#include "text/Exceptions.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

namespace ast = php::syntax::ast;
using php::syntax::Span;

protocol::Range ProtocolSpanUtils::ToRange(const php::nodes::INode& node) {
    const php::nodes::INodeWithSpan* withSpan = node.AsNodeWithSpan();
    std::shared_ptr<const php::nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr;
    if (!span)
        return protocol::Range();
    const php::nodes::PositionRange range = span->RangeInFile();
    // Line -1 marks an unknown place and must not reach the client as a position.
    if (range.StartLine == -1 || range.EndLine == -1)
        return protocol::Range();
    return protocol::Range(protocol::Position(range.StartLine, range.StartColumn),
                           protocol::Position(range.EndLine, range.EndColumn));
}

bool ProtocolSpanUtils::IsSingleLine(Span span, const php::syntax::ILineBreaks& lines) {
    if (span.Length() == 0)
        return true;
    if (span.Length() < 0)
        return false;
    int32_t startLine = 0;
    int32_t endLine = 0;
    return lines.TryGetLineAtPosition(span.Start(), startLine) && lines.TryGetLineAtPosition(span.End(), endLine) &&
           startLine == endLine;
}

protocol::Range ProtocolSpanUtils::GetLineRangeInSource(const SourceUnitView& unit, int32_t offset) {
    if (!unit.Projection || !unit.Unit)
        throw ArgumentNullException("projection");
    const php::syntax::ILineBreaks& lines = unit.Unit->LineBreaks();
    // An offset outside the text is pulled to the nearer end: -5 becomes 0, and one past the end
    // gives the rest of the last line.
    const int32_t clamped = std::clamp(offset, 0, lines.TextLength());
    int32_t line = 0;
    int32_t column = 0;
    php::syntax::TextUtils::GetLineColumnFromPosition(lines, clamped, line, column);
    const Span lineSpan = php::syntax::TextUtils::GetLineSpan(lines, line);
    return ToProtocol(projection::TextProjectionExtensions::MapToSourceDocumentRange(
        *unit.Projection, Span::FromBounds(clamped, lineSpan.End()), false));
}

Span ProtocolSpanUtils::ElementNameSpan(const ast::LangElement* element) {
    if (!element)
        return Span::Invalid();
    if (const auto* method = ast::NodeCast<ast::MethodDecl>(element))
        return method->NameReference().Span();
    if (const auto* function = ast::NodeCast<ast::FunctionDecl>(element))
        return function->Name().Span();
    if (const auto* hook = ast::NodeCast<ast::PropertyHookDecl>(element))
        return hook->Name().Span();
    if (const auto* type = ast::NodeCast<ast::NamedTypeDecl>(element))
        return type->Name().Span();
    return element->Span();
}

bool ProtocolSpanUtils::IsShortOpenTag(const php::codesense::parser::TokenInfo& token) noexcept {
    // The length tells it from "<?php", which is the same token kind but longer.
    return token.Token == php::syntax::Tokens::T_OPEN_TAG && token.Span.Length() == 2;
}

bool ProtocolSpanUtils::IsDefineCall(const ast::LangElement* element) {
    const auto* call = ast::NodeCast<ast::DirectFcnCall>(element);
    if (!call || call->IsMemberOf())
        return false;
    static const php::syntax::QualifiedName define = php::syntax::QualifiedName::Parse(u"define", true);
    // Inside a namespace an unqualified `define` falls back to the global one.
    const php::syntax::TranslatedQualifiedName called = call->FullName();
    // PHP function names ignore case, so `DEFINE` matches too. For `define` called inside
    // namespace App, the full name `App\define` fails on its namespace count, 1 against 0, and the
    // fallback name matches.
    return Equals(called.Name().QualifiedName(), define, true) ||
           (called.FallbackName() && Equals(*called.FallbackName(), define, true));
}

bool ProtocolSpanUtils::Equals(const php::syntax::QualifiedName& a, const php::syntax::QualifiedName& b,
                               bool ignoreCase) {
    auto same = [ignoreCase](const php::syntax::Name& x, const php::syntax::Name& y) {
        return ignoreCase ? text::EqualsIgnoreCase(x.View(), y.View()) : x.View() == y.View();
    };
    // Equal counts are settled first, so the loop's index is valid in both lists: `A\B\c` and
    // `A\c` already differ here, 2 against 1.
    if (!same(a.Name(), b.Name()) || a.Namespaces().size() != b.Namespaces().size())
        return false;
    for (std::size_t i = 0; i < a.Namespaces().size(); ++i)
        if (!same(a.Namespaces()[i], b.Namespaces()[i]))
            return false;
    return true;
}

bool ProtocolSpanUtils::TryGetSourceUnit(const php::nodes::INode* fileNode, SourceUnitView& unit) {
    // Cleared first, so a failed call leaves both pointers null instead of an earlier result.
    unit = SourceUnitView();
    // A null node also ends here, as dynamic_cast turns null into null.
    const auto* root = dynamic_cast<const php::nodes::GlobalCodeNode*>(fileNode);
    if (!root)
        return false;
    // Both casts look at the same object and both must succeed before either pointer is stored, so
    // the view is not left half filled. It borrows the pointers and owns neither.
    const auto* semantic = dynamic_cast<const php::nodes::SemanticSourceUnit*>(root->Root().SourceUnit());
    const auto* projection = dynamic_cast<const projection::ITextProjection*>(root->Root().SourceUnit());
    if (!semantic || !projection)
        return false;
    unit.Unit = semantic;
    unit.Projection = projection;
    return true;
}

std::optional<projection::TextMapping> ProtocolSpanUtils::GetTextMapping(const php::nodes::INode* fileNode) {
    SourceUnitView unit;
    if (!TryGetSourceUnit(fileNode, unit))
        return std::nullopt;
    return projection::TextMapping(*unit.Projection);
}

} // namespace quorvale::languageserver::utils
