/*
 * Finds an element's surroundings and the ends of its computed span by following links in loops,
 * not by recursion. Parent links lead up to the enclosing type and source unit, while bound
 * delegates lead to a position. Null or -1 reports that a walk found nothing.
 */
#include "syntax/ast/LangElement.h"

#include "syntax/ast/Declarations.h"

namespace quorvale::php::syntax::ast {

const TypeDecl* LangElement::ContainingType() const {
    for (const LangElement* element = ContainingElement(); element; element = element->ContainingElement()) {
        if (auto* type = dynamic_cast<const TypeDecl*>(element))
            return type;
        // The nearest file root ends the search, so a type declaration above that root is not
        // reported.
        if (dynamic_cast<const GlobalCode*>(element))
            return nullptr;
    }
    return nullptr;
}

const SourceUnit* LangElement::ContainingSourceUnit() const {
    for (const LangElement* element = this; element; element = element->ContainingElement())
        if (auto* root = dynamic_cast<const GlobalCode*>(element))
            return root->SourceUnit();
    return nullptr;
}

int32_t LangElement::ResolveStart(const LangElement* element) noexcept {
    while (element) {
        SpanBound bound = element->StartBound();
        if (!bound.Delegate)
            return bound.Position;
        // A delegate takes precedence; any Position set beside it is ignored.
        element = bound.Delegate;
    }
    return -1;
}

int32_t LangElement::ResolveEnd(const LangElement* element) noexcept {
    while (element) {
        SpanBound bound = element->EndBound();
        if (!bound.Delegate)
            return bound.Position;
        element = bound.Delegate;
    }
    return -1;
}

syntax::Span LangElement::Between(int32_t start, int32_t end) noexcept {
    // Equal ends are valid: (5, 5) gives an empty span, (5, 9) one of length 4.
    if (start < 0 || end < start)
        return syntax::Span::Invalid();
    return syntax::Span(start, end - start);
}

syntax::Span LangElement::ComputedSpan(const LangElement* element) noexcept {
    return Between(ResolveStart(element), ResolveEnd(element));
}

} // namespace quorvale::php::syntax::ast
