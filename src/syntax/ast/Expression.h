// The base of expressions: an operation code and the inferred-type slot.
#pragma once

#include "syntax/ast/LangElement.h"
#include "syntax/ast/Operations.h"

#include <atomic>
#include <cstdint>

namespace quorvale::php::syntax::ast {

class Expression : public LangElement {
public:
    Expression() = default;

    virtual ast::Operations Operation() const = 0;

    using LangElement::AsExpression;
    Expression* AsExpression() noexcept final { return this; }

    /// The type mask flow analysis infers for the expression (0 until then);
    /// the tree never reads it.
    uint64_t TypeRefMask() const noexcept { return typeRefMask_.load(std::memory_order_relaxed); }
    void SetTypeRefMask(uint64_t mask) noexcept { typeRefMask_.store(mask, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> typeRefMask_{0};
};

/// An expression that stores its span.
class ExpressionEntireSpan : public Expression {
public:
    explicit ExpressionEntireSpan(syntax::Span span) noexcept : span_(span) {}
    syntax::Span Span() const final { return span_; }
    void SetSpan(syntax::Span span) final { span_ = span; }

private:
    syntax::Span span_;
};

} // namespace quorvale::php::syntax::ast
