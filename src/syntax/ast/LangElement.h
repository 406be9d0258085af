// The base of language elements: parent link, span and visitor dispatch.
#pragma once

#include "syntax/ast/AstNode.h"
#include "syntax/ast/ITreeNode.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::syntax::ast {

class Expression;
class Statement;
class TypeDecl;

/// A child list: a span into the tree's arena (empty for none).
template <class T>
using NodeArray = std::span<T* const>;

/// One end of a span as the element knows it: either an element whose same
/// end is this element's end (`Delegate`), or a position (`Position`, negative
/// when there is none). Spans computed from parts follow delegates in a loop,
/// so a 100,000-deep chain of operators costs no stack.
struct SpanBound {
    const class LangElement* Delegate = nullptr;
    int32_t Position = -1;
};

class LangElement : public AstNode, public ITreeNode {
public:
    LangElement() = default;

    /// Null for the root and until parent links are set.
    LangElement* ContainingElement() const noexcept { return containingElement_.load(std::memory_order_acquire); }
    /// Set while the tree is built: by the factory when it makes the parent,
    /// and by the doc-comment attach.
    void SetContainingElement(LangElement* element) noexcept {
        containingElement_.store(element, std::memory_order_release);
    }

    /// The nearest type declaration strictly above this element, or null.
    virtual const TypeDecl* ContainingType() const;
    /// The source unit of the nearest file root at or above this element, or null.
    virtual const SourceUnit* ContainingSourceUnit() const;

    /// This element as an expression (a statement), or null when it is none:
    /// the answer of `dynamic_cast` for one virtual call. The factory asks it
    /// of nearly every child it is given.
    virtual Expression* AsExpression() noexcept { return nullptr; }
    const Expression* AsExpression() const noexcept { return const_cast<LangElement*>(this)->AsExpression(); }
    virtual Statement* AsStatement() noexcept { return nullptr; }
    const Statement* AsStatement() const noexcept { return const_cast<LangElement*>(this)->AsStatement(); }

    syntax::Span Span() const override = 0;
    virtual void SetSpan(syntax::Span span) = 0;

    /// The bounds used by computed spans; by default the ends of `Span`.
    virtual SpanBound StartBound() const {
        syntax::Span span = Span();
        return {nullptr, span.IsValid() ? span.Start() : -1};
    }
    virtual SpanBound EndBound() const {
        syntax::Span span = Span();
        return {nullptr, span.IsValid() ? span.End() : -1};
    }

    /// Follows start (end) delegates to a position; -1 when there is none.
    static int32_t ResolveStart(const LangElement* element) noexcept;
    static int32_t ResolveEnd(const LangElement* element) noexcept;
    /// The span from the resolved start to the resolved end; invalid when either
    /// is missing or they are out of order.
    static syntax::Span ComputedSpan(const LangElement* element) noexcept;
    static syntax::Span Between(int32_t start, int32_t end) noexcept;

private:
    std::atomic<LangElement*> containingElement_{nullptr};
};

/// An element that stores its span.
class LangElementEntireSpan : public LangElement {
public:
    explicit LangElementEntireSpan(syntax::Span span) noexcept : span_(span) {}
    syntax::Span Span() const final { return span_; }
    void SetSpan(syntax::Span span) final { span_ = span; }

private:
    syntax::Span span_;
};

/// Walks from `element` up the parent links to the first that is a T (the
/// element itself is tested first); null when none is.
template <class T>
const T* LookupContainingElement(const LangElement* element) {
    for (; element; element = element->ContainingElement())
        if (auto* found = dynamic_cast<const T*>(element))
            return found;
    return nullptr;
}

} // namespace quorvale::php::syntax::ast
