/*
 * Answers questions about a syntax tree whose elements stay owned by the caller. The position and
 * span queries return a lazy walk made of a root and a filter; nothing is visited until the caller
 * iterates, and a rejected element takes its whole subtree with it. Children and
 * ContainsSameElement do their work at once, with a collector borrowed from a shared pool.
 * ScopeRoot and InScope form a pair for walks of one scope: the first steps into a routine's body,
 * the second stops at nested routines and types.
 */
#include "syntax/query/QueryExtensions.h"

#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/comparison/SemanticComparer.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax::query {

using namespace ast;

namespace {
// Returns the collector on early returns and exceptions alike. The unique_ptr member rules out
// copies, so a collector goes back only once.
struct CollectorLease {
    std::unique_ptr<helpers::TraverseChildrenVisitor> visitor = helpers::TraverseChildrenVisitor::Pool().Allocate();
    ~CollectorLease() { helpers::TraverseChildrenVisitor::Pool().Free(std::move(visitor)); }
};
} // namespace

bool QueryExtensions::Children(LangElement* element, std::vector<LangElement*>* result) {
    if (!element)
        throw ArgumentNullException("element");
    if (!result)
        throw ArgumentNullException("result");
    // The caller's vector may already hold elements, so growth is measured and not emptiness.
    std::size_t before = result->size();
    CollectorLease lease;
    lease.visitor->CollectChildren(element, result);
    return result->size() > before;
}

std::vector<LangElement*> QueryExtensions::Children(LangElement* element) {
    std::vector<LangElement*> result;
    Children(element, &result);
    return result;
}

bool QueryExtensions::ContainsSameElement(LangElement* root, const LangElement* element) {
    if (!root || !element)
        return false;
    const auto& comparer = comparison::SemanticComparer::Default();
    CollectorLease lease;
    // An explicit stack, so a deeply nested tree does not use up the call stack.
    std::vector<LangElement*> stack{root};
    std::vector<LangElement*> children;
    while (!stack.empty()) {
        LangElement* current = stack.back();
        stack.pop_back();
        if (comparer.Equals(current, element))
            return true;
        // CollectChildren appends, so without this the children of earlier elements would be
        // pushed again.
        children.clear();
        lease.visitor->CollectChildren(current, &children);
        // The first child ends on top, so the walk stays in document order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return false;
}

WhereSelectResult<LangElement> QueryExtensions::ElementsAtPosition(LangElement* root, int32_t position) {
    // With neither roots nor a filter the walk is simply empty, so callers need no special case.
    if (position < 0)
        return WhereSelectResult<LangElement>(nullptr, nullptr, {}, nullptr);
    // A null selector makes the walk fall back to a cast to LangElement, so each element that
    // passes the filter is produced.
    return WhereSelectResult<LangElement>(
        nullptr,
        [position](LangElement* e) {
            Span span = e->Span();
            // An element without a valid span cannot be ruled out by position. Rejecting it would
            // also cut off children that do have one, so it passes and appears in the result
            // itself.
            if (span.Length() < 0)
                return true;
            // The end is exclusive: a span from 5 to 8 holds positions 5 to 7.
            if (span.Start() <= position && position < span.End())
                return true;
            // A namespace is also accepted through its body's span, so a position in the body is
            // reached even when the declaration's own span does not cover it.
            if (auto* ns = dynamic_cast<NamespaceDecl*>(e); ns && ns->Body()) {
                Span body = ns->Body()->Span();
                return body.IsValid() && body.Start() <= position && position < body.End();
            }
            return false;
        },
        {}, root);
}

WhereSelectResult<LangElement> QueryExtensions::ElementsIntersectingSpan(LangElement* root, Span span) {
    if (span.Length() < 0)
        return WhereSelectResult<LangElement>(nullptr, nullptr, {}, nullptr);
    return WhereSelectResult<LangElement>(
        nullptr,
        [span](LangElement* e) {
            if (e->Span().Length() < 0)
                return true;
            Span entire = SyntaxFacts::EntireSpan(e);
            // Both comparisons include equality, so touching counts: an element from 5 to 8
            // matches a span from 8 to 10, and also an empty span at 8.
            return entire.End() >= span.Start() && span.End() >= entire.Start();
        },
        {}, root);
}

// Asked of every element a scope walk visits: remembered casts, since the
// checked ones cost a class-hierarchy walk each.
bool QueryExtensions::IsFunctionDeclaration(const LangElement* element) noexcept {
    return NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) || NodeCast<PropertyHookDecl>(element) ||
           NodeCast<LambdaFunctionExpr>(element);
}

bool QueryExtensions::InScope(LangElement* element) {
    if (!element)
        return true;
    return !IsFunctionDeclaration(element) && !NodeCast<TypeDecl>(element);
}

// InScope rejects routines, so a walk that started at the routine itself would end at once. A
// routine without a body gives null here, which the walk treats as having no root.
LangElement* QueryExtensions::ScopeRoot(LangElement* root) {
    if (auto* f = dynamic_cast<FunctionDecl*>(root))
        return f->Body();
    if (auto* m = dynamic_cast<MethodDecl*>(root))
        return m->Body();
    if (auto* h = dynamic_cast<PropertyHookDecl*>(root))
        return h->Body();
    if (auto* l = dynamic_cast<LambdaFunctionExpr*>(root))
        return l->Body();
    return root;
}

TypeMemberDecl* QueryExtensions::TypeMemberAtPosition(const TypeDecl* type, int32_t position) {
    if (!type)
        return nullptr;
    for (std::size_t i = 0; i < type->Members().size(); ++i) {
        TypeMemberDecl* member = type->Members()[i];
        if (!member)
            continue;
        Span span = member->Span();
        // With members at 10 to 20 and 20 to 30, position 20 belongs to the second.
        if (span.Start() <= position && position < span.End())
            return member;
    }
    return nullptr;
}

TypeDecl* QueryExtensions::FirstOrDefault(std::span<TypeDecl* const> types, const QualifiedName& name) {
    for (TypeDecl* type : types)
        if (type && type->QualifiedName() == name)
            return type;
    return nullptr;
}

} // namespace quorvale::php::syntax::query
