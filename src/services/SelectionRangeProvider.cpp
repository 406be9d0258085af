/*
 * Finds the smallest selectable syntax element at an editor position and turns it and its
 * containers into a linked chain of ranges. Resolve converts the position to an offset, requires a
 * PHP region there and, for a template, maps the offset into the projection. ResolveAt then
 * searches the tree, and CreateSelectionRange builds the chain over the unit's text. Those two may
 * yield equal ranges, because Resolve maps the chain back and drops what does not nest.
 */
#include "services/SelectionRangeProvider.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRef.h"
#include "syntax/query/QueryExtensions.h"

#include <vector>

namespace quorvale::languageserver::utils {

namespace ast = php::syntax::ast;
using php::syntax::Span;
using Range = protocol::Range;

namespace {

bool Before(protocol::Position a, protocol::Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

// `outer` holds `inner` and is larger.
bool HoldsStrictly(const Range& outer, const Range& inner) noexcept {
    return !Before(inner.Start, outer.Start) && !Before(outer.End, inner.End) && !(outer == inner);
}

// Half-open, so neighbouring spans never both hold an offset: 5..8 holds 5, 6 and 7 but not 8.
bool Holds(Span span, int32_t offset) noexcept {
    return span.Start() <= offset && offset < span.End();
}

// The doc comment written for the element, as an element of the tree.
const ast::LangElement* DocCommentOf(const ast::LangElement* element) {
    // The helper's result is cast across to a tree element, and null comes back when there is no
    // doc comment, when it has no valid span, or when it is the element itself. The last case
    // keeps a doc block from being extended by its own range.
    auto* block = php::syntax::PHPDocBlockHelper::GetPHPDoc(element);
    const auto* doc = dynamic_cast<const ast::LangElement*>(block);
    return doc && doc != element && doc->Span().IsValid() ? doc : nullptr;
}

bool IsUnbracketedNamespace(const ast::LangElement* element) {
    const auto* ns = ast::NodeCast<ast::NamespaceDecl>(element);
    return ns && ns->IsUnbracketed();
}

// Decides whether the search enters an element, which is looser than being selected: the end
// offset passes here, while ResolveAt selects with the half-open test.
bool PassesDescent(const ast::LangElement* element, int32_t offset) {
    const Span span = element->Span();
    // Without a span there is nothing to compare, so only the containers of top-level code let the
    // search through to their children.
    if (!span.IsValid())
        return ast::NodeCast<ast::GlobalCode>(element) || ast::NodeCast<ast::NamespaceDecl>(element);
    if (span.Start() <= offset && offset <= span.End())
        return true;
    // A doc comment lies before the span of its element, so an offset inside it would otherwise
    // cut the search off above the comment.
    if (span.Start() > offset)
        if (const ast::LangElement* doc = DocCommentOf(element); doc && Holds(doc->Span(), offset))
            return true;
    // Such a namespace has no closing brace, so any offset from its start on is let through, even
    // past the end of its span.
    return IsUnbracketedNamespace(element) && span.Start() <= offset;
}

std::shared_ptr<SelectionRangeProvider::SelectionRange>
Link(const Range& range, std::shared_ptr<SelectionRangeProvider::SelectionRange> parent) {
    return std::make_shared<SelectionRangeProvider::SelectionRange>(range, std::move(parent));
}

} // namespace

// Namespaces are refused first, before the statement test gets a chance to accept them.
bool SelectionRangeProvider::IsAllowedSelection(const ast::LangElement* element) {
    if (!element || !element->Span().IsValid() || ast::NodeCast<ast::NamespaceDecl>(element))
        return false;
    return element->AsStatement() || php::syntax::query::QueryExtensions::IsFunctionDeclaration(element) ||
           ast::NodeCast<ast::TypeMemberDecl>(element) || ast::NodeCast<ast::ArrayEx>(element) ||
           ast::NodeCast<ast::MatchEx>(element) || ast::NodeCast<ast::MatchArm>(element) ||
           ast::NodeCast<php::syntax::PHPDocBlock>(element) || ast::NodeCast<ast::SwitchItem>(element) ||
           ast::NodeCast<ast::EncapsedExpression>(element) || ast::NodeCast<ast::ConditionalEx>(element) ||
           ast::NodeCast<ast::FormalParam>(element) || ast::NodeCast<ast::TypeRef>(element);
}

std::shared_ptr<SelectionRangeProvider::SelectionRange>
SelectionRangeProvider::CreateSelectionRange(const php::syntax::ILineBreaks& lines, const ast::LangElement* element) {
    // Built from the outside in; the chain of containers is walked without
    // recursion, since trees can be deep.
    std::vector<const ast::LangElement*> chain;
    for (const ast::LangElement* at = element; at; at = at->ContainingElement())
        chain.push_back(at);
    std::shared_ptr<SelectionRange> outer;
    // Runs from the root down to the element, so `outer` is always the finished chain of the
    // containers and becomes the parent of what is added next.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ast::LangElement* current = *it;
        const ast::LangElement* container = current->ContainingElement();
        const Span span = current->Span();
        Span signature = Span::Invalid();
        if (const auto* method = ast::NodeCast<ast::MethodDecl>(container))
            signature = method->Signature().Span;
        else if (const auto* function = ast::NodeCast<ast::FunctionDecl>(container))
            signature = function->Signature().Span;
        else if (const auto* hook = ast::NodeCast<ast::PropertyHookDecl>(container))
            signature = hook->Signature().Span;
        std::shared_ptr<SelectionRange> r = outer;
        // Only a direct child of a routine that starts inside the signature gets the signature as
        // an extra step. For a parameter the order is parameter, signature, routine.
        if (signature.IsValid() && span.IsValid() && Holds(signature, span.Start()))
            r = Link(ProtocolSpanUtils::ToRange(signature, lines), outer);
        else if (const ast::LangElement* doc = DocCommentOf(current); doc && span.IsValid())
            r = Link(ProtocolSpanUtils::ToRange(Span::FromBounds(doc->Span().Start(), span.End()), lines), outer);
        // For a method at 45..90 with a doc comment at 10..40 the chain is 45..90, then 10..90,
        // then the class. An element that is not selectable adds no range of its own, but its
        // signature or doc step stays.
        outer = IsAllowedSelection(current) ? Link(ProtocolSpanUtils::ToRange(span, lines), r) : r;
    }
    return outer;
}

std::shared_ptr<SelectionRangeProvider::SelectionRange>
SelectionRangeProvider::ResolveAt(ast::GlobalCode& root, const php::syntax::ILineBreaks& lines, int32_t offset) {
    const ast::LangElement* best = nullptr;
    std::vector<ast::LangElement*> pending{&root};
    std::vector<ast::LangElement*> children;
    php::syntax::helpers::TraverseChildrenVisitor collector;
    // Depth first, in pre-order: an element that fails the descent test is
    // skipped with everything inside it.
    while (!pending.empty()) {
        ast::LangElement* element = pending.back();
        pending.pop_back();
        if (!element || !PassesDescent(element, offset))
            continue;
        const Span span = element->Span();
        // The strict comparison keeps the element met first when lengths are equal, which in
        // pre-order is the outer one of a nested pair.
        if (IsAllowedSelection(element) && Holds(span, offset) && (!best || span.Length() < best->Span().Length()))
            best = element;
        children.clear();
        collector.CollectChildren(element, &children);
        // Children go onto the stack in reverse, so the first child is popped first and the
        // pre-order holds.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return best ? CreateSelectionRange(lines, best) : nullptr;
}

std::shared_ptr<SelectionRangeProvider::SelectionRange>
SelectionRangeProvider::Resolve(const SourceUnitView& unit, const php::syntax::ILineBreaks& source,
                                std::span<const PhpArtifact> artifacts, protocol::Position position) {
    if (!unit.Unit || !unit.Projection || !unit.Unit->Ast())
        return nullptr;
    const int32_t offset = ProtocolSpanUtils::GetPos(position, source);
    const PhpArtifact* region = nullptr;
    // The region only answers whether the offset is in PHP at all; its bounds do not limit the
    // ranges.
    for (const PhpArtifact& artifact : artifacts)
        if (Holds(artifact.outerSpan(), offset)) {
            region = &artifact;
            break;
        }
    if (!region)
        return nullptr;
    // A template is parsed as its projection: the offset goes there and the
    // ranges come back.
    const bool projected = unit.Projection->ProjectionMapping() != nullptr;
    int32_t mapped = offset;
    if (projected && !projection::TextProjectionExtensions::TryMapFromSource(*unit.Projection, offset, true, mapped))
        return nullptr;
    // From here on, offsets and line breaks belong to the parsed text, not to `source`, until the
    // ranges are mapped back.
    const php::syntax::ILineBreaks& lines = unit.Unit->LineBreaks();
    std::shared_ptr<SelectionRange> chain = ResolveAt(*unit.Unit->Ast(), lines, mapped);
    // Innermost first: each kept range must hold the one before it, else the
    // editor rejects the whole answer.
    std::vector<Range> kept;
    for (const SelectionRange* at = chain.get(); at; at = at->Parent.get()) {
        Range range = at->Range;
        if (projected) {
            int32_t start = ProtocolSpanUtils::GetPos(range.Start, lines);
            int32_t end = ProtocolSpanUtils::GetPos(range.End, lines);
            // The end is raised to at least the start, so the span passed to the mapping is never
            // reversed.
            range = ProtocolSpanUtils::ToProtocol(projection::TextProjectionExtensions::MapToSourceDocumentRange(
                *unit.Projection, Span::FromBounds(start, std::max(start, end)), true));
            if (range.IsDefault())
                continue;
        }
        // The first range must contain the position, both ends included; each later one must be
        // larger than the last kept. On one line, 4..9, 4..9 and 0..20 leave 4..9 and 0..20.
        if (kept.empty() ? Before(position, range.Start) || Before(range.End, position)
                         : !HoldsStrictly(range, kept.back()))
            continue;
        kept.push_back(range);
    }
    std::shared_ptr<SelectionRange> result;
    // Relinked from the outermost kept range inwards, since the parents in `chain` still include
    // the skipped ones.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        result = Link(*it, std::move(result));
    return result;
}

} // namespace quorvale::languageserver::utils
