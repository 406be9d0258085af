// The base of the composers between the merging composer and the printer.
#pragma once

#include "formatter/IFormattingComposer.h"
#include "formatter/IWhiteSpaceService.h"
#include "formatter/visitor/TreeContext.h"

#include <string_view>

namespace quorvale::php::formatter {

/// A composer inserts a token by passing its own values on, drops one by not
/// passing it, and replaces white space by passing the new text with the
/// invalid span.
class WrapperComposer : public IFormattingComposer {
public:
    WrapperComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace)
        : context_(context), inner_(inner), whiteSpace_(whiteSpace) {}

    virtual IFormattingComposer* Composer() const noexcept { return inner_; }
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;
    std::u16string GetSourceCode() override { return Composer()->GetSourceCode(); }
    syntax::Span SourceCodeSpan() override { return Composer()->SourceCodeSpan(); }

    /// The element is a T whose span holds `span`.
    template <class T>
    static bool IsIn(const syntax::ast::LangElement* element, syntax::Span span);
    static bool IsInCallLike(const syntax::ast::LangElement* element, syntax::Span span);

protected:
    visitor::TreeContext* Context() const noexcept { return context_; }
    IWhiteSpaceService* WhiteSpace() const noexcept { return whiteSpace_; }
    syntax::Tokens LastToken() const noexcept { return lastToken_; }
    std::u16string_view LastText() const noexcept { return lastText_; }
    bool AtLineStart() const noexcept { return atLineStart_; }
    /// Passes one space, without a span, in place of a run of white space.
    void Collapse() { WrapperComposer::ConsumeToken(syntax::Tokens::T_WHITESPACE, u" ", syntax::Span::Invalid()); }

private:
    visitor::TreeContext* context_;
    IFormattingComposer* inner_;
    IWhiteSpaceService* whiteSpace_;
    std::u16string_view lastText_;
    syntax::Tokens lastToken_ = syntax::Tokens::END;
    bool atLineStart_ = true;
};

} // namespace quorvale::php::formatter
