// One blank line after the last of a run of T elements (use statements, a
// namespace declaration) when the source has none.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/helpers/SpanUtils.h"
#include "formatter/visitor/TreeContextExtensions.h"

namespace quorvale::php::formatter {

template <class T>
class EmptyLineComposer final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;

    // While a T element leads the scope, last_ follows it. The first token other than white space
    // that opens an output line outside such an element then decides about the blank line.
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override {
        if (T* element = Context()->Scope().FirstOrDefault().template As<T>()) {
            last_ = element;
        } else if (AtLineStart() && last_ && token != syntax::Tokens::T_WHITESPACE) {
            const visitor::TreeContext& context = *Context();
            if (span.IsValid() && visitor::TreeContextExtensions::GetLineFromPosition(context, span.Start()) ==
                                      visitor::TreeContextExtensions::GetLineFromPosition(
                                          context, helpers::SpanUtils::End(last_->Span())) +
                                          1)
                WrapperComposer::ConsumeToken(syntax::Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1),
                                              syntax::Span::Invalid());
            // Cleared whether or not a break was added, so each run is decided once.
            last_ = nullptr;
        }
        WrapperComposer::ConsumeToken(token, text, span);
    }

private:
    T* last_ = nullptr;
};

} // namespace quorvale::php::formatter
