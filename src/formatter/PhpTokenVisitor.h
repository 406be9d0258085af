// The formatter's token visitor: every element is a scope element, the walk
// stops once the selected range is printed, and cancellation is checked once
// per element.
#pragma once

#include "formatter/IFormattingComposer.h"
#include "formatter/visitor/TokenVisitor.h"

#include <stop_token>

namespace quorvale::php::formatter {

class PhpTokenVisitor final : public visitor::TokenVisitor {
public:
    PhpTokenVisitor(visitor::TreeContext* context, IFormattingComposer* composer,
                    codesense::parser::TokensBuffer* tokens, helpers::RunTextBuffer* texts = nullptr)
        : TokenVisitor(context, composer, tokens, texts), chain_(composer) {}

    void SetSelection(syntax::Span selection) noexcept { selection_ = selection; }
    void SetCancellation(std::stop_token cancel) { cancel_ = std::move(cancel); }

    /// False for no element; with a selection, true only until the printer
    /// has closed the selected range.
    bool VisitPredicate(syntax::ast::LangElement* element);
    void VisitElement(syntax::ast::LangElement* element) override;
    /// A cancelled token fails with the cancellation error.
    void ThrowIfCancelled() const;

private:
    IFormattingComposer* chain_;
    syntax::Span selection_ = syntax::Span::Invalid();
    std::stop_token cancel_;
};

} // namespace quorvale::php::formatter
