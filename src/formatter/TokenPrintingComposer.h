// The printer of a range run: collects the text of the tokens that start in
// the selection, with the white space in front of the first one.
#pragma once

#include "formatter/PrintingComposer.h"

namespace quorvale::php::formatter {

class TokenPrintingComposer final : public PrintingComposer {
public:
    explicit TokenPrintingComposer(syntax::Span selection) : selection_(selection) {}
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;
    /// From the end of the token before the range to the end of its last token.
    syntax::Span SourceCodeSpan() override;

private:
    std::u16string pending_;
    int64_t outputStart_ = -1;
    int64_t outputEnd_ = -1;
    bool printing_ = false;
    syntax::Span selection_;
    syntax::Span previous_ = syntax::Span::Invalid();
};

} // namespace quorvale::php::formatter
